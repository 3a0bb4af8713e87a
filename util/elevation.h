// Whether this process may change the Event Log service's configuration on
// this computer: under UAC an administrator's program runs with a limited
// token unless started elevated, and the service refuses it with
// ERROR_ACCESS_DENIED.
#pragma once

// True when the process token is elevated, or when the system has no UAC
// (no TokenElevation to ask). Asked once per process.
bool ProcessIsElevated();

// What ProcessIsElevated answers from now on: Wine gives every process a
// full token, so tests reach the limited case through this. Not used by
// the program, and not while another thread asks.
enum class ElevationForTesting { AskToken, Limited, Elevated };
void SetElevationForTesting(ElevationForTesting answer);
