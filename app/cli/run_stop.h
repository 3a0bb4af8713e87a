// The request to stop a command-line run, one per process: any thread (a
// console's Ctrl+C handler among them) may make it, and every computer's
// reading asks for it before each service call.
#pragma once

// Any thread. From then on no further service call starts; what was read is
// still written.
void RequestRunStop();
bool RunStopRequested();
