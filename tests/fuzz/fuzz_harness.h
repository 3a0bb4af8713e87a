// The shared part of the fuzz drivers: a seed corpus read from a folder,
// deterministic mutations from a seed, each input placed at the very end of
// a readable page followed by a no-access page, and the program's crash
// guard around every run. One driver per input parser links it.
//
//   fuzz_TARGET.exe CORPUS_FOLDER [--iterations N] [--seconds S] [--seed N]
//                   [--findings FOLDER]
//
// Every corpus file runs once as it is, then mutated inputs follow until the
// iterations or seconds are used up. A fault (a processor exception caught by
// the guard, or a check of the driver that fails) writes the input to
// FINDINGS/TARGET-SEED-N.bin, prints the report and ends with exit code 1.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A small generator of its own, so that a seed means the same inputs on
// every platform and C library.
class FuzzRandom {
public:
    explicit FuzzRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // 0 <= result < bound (bound > 0).
    size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }
    bool OneIn(size_t n) { return Below(n) == 0; }

private:
    uint64_t state_;
};

// One mutated input from base: byte flips, truncation, splices with other,
// long runs, encoding switches (UTF-16 with and without byte-order mark,
// UTF-8 with mark) and lone surrogates; one to four of them in a row.
Bytes Mutate(FuzzRandom& random, const Bytes& base, const Bytes& other);

// The input as wide text the way the program's file readers see it: UTF-16
// after FF FE (or when most odd bytes are zero), else UTF-8 (a leading mark
// dropped, invalid bytes as U+FFFD). Lone surrogates stay.
std::wstring InputAsText(const Bytes& input);

// Memory for one input with a no-access page right after it: a read one
// byte past the end faults at once.
class GuardedBuffer {
public:
    GuardedBuffer() = default;
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // The bytes, ending at the guard page. Valid until the next Place.
    const unsigned char* Place(const Bytes& bytes);
    // The text and its terminator, ending at the guard page.
    const wchar_t* PlaceText(const std::wstring& text);

private:
    unsigned char* Reserve(size_t size);
    unsigned char* base_ = nullptr;
    size_t readable_ = 0;
};

// What a driver gets for each input.
struct FuzzInput {
    const Bytes& bytes;
    GuardedBuffer& guarded;
    const std::wstring& workFolder;  // a folder of the driver's own for files
    // A check that failed: describe it here (the run then counts as a fault).
    std::string problem;
};

using FuzzTarget = void (*)(FuzzInput& input);

// The driver's main: parses the arguments above and runs target on every
// input. Returns the process exit code (0: no fault, 1: fault, 2: usage).
int RunFuzzer(int argc, wchar_t** argv, const wchar_t* targetName, FuzzTarget target);

// Writes bytes to a file; false when it cannot.
bool WriteBytesToFile(const std::wstring& path, const Bytes& bytes);
