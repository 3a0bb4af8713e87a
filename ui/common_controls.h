#pragma once

// Registers the common control classes; on failure tells the user and
// returns false, and the program ends with exit code 1.
bool InitCommonControlClasses();
