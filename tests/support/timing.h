// The clock of the benchmark drivers and of the tests that record how long
// something took.
#pragma once

// Milliseconds on the performance counter, from an arbitrary start.
double Now();
