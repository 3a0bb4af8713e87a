// Whether a translated printf format reads the arguments the program passes
// to the built-in one.
#pragma once

// Whether translated, used as a printf format with the arguments meant for
// builtIn, reads exactly those arguments: same conversions in the same
// order with the same argument types (flags, width and precision may
// differ; "%%" is no conversion). A text with "%n", positional or unknown
// conversions never matches.
bool SameFormatConversions(const wchar_t* builtIn, const wchar_t* translated);
