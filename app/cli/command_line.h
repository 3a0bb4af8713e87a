// The program's command-line arguments.
#pragma once

#include "util/containers.h"

class CommandLine {
public:
    CommandLine() = default;
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Splits the text after the program name into arguments; returns their
    // number. Only spaces separate; a double quote toggles quoting anywhere in
    // an argument and is dropped; spaces leading a quoted part are dropped.
    // A quoted empty argument counts wherever it stands, the end included.
    int Parse(const wchar_t* text);

    // The argument at index, or "" when index is out of range. Valid until
    // the next Parse.
    const wchar_t* Argument(int index) const;

    int Count() const { return count_; }

private:
    StringList arguments_;
    int count_ = 0;
};
