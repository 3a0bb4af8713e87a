// Texts kept out of the program file's plain strings: the status-bar link
// and the About box's product line and web address. Scramble runs at
// compile time, so only the scrambled bytes reach the binary.
#pragma once

#include <stddef.h>

constexpr unsigned char kScrambleByteMask = 0x5A;
constexpr unsigned int kScrambleBase = 0xC3;

// Up to the first zero byte: unit i is byte i ^ kScrambleByteMask ^
// (kScrambleBase - i), as 16 bits. out holds size units; the result is cut
// to size - 1 units.
void Unscramble(wchar_t* out, int size, const unsigned char* stored);

template <size_t N>
struct ScrambledText {
    unsigned char bytes[N];
};

// ASCII text of at most kScrambleBase characters.
template <size_t N>
constexpr ScrambledText<N> Scramble(const char (&text)[N])
{
    static_assert(N <= kScrambleBase, "the 16-bit mask must keep its high byte zero");
    ScrambledText<N> result{};
    for (size_t i = 0; i + 1 < N; ++i)
        result.bytes[i] = static_cast<unsigned char>(
            static_cast<unsigned char>(text[i]) ^ kScrambleByteMask ^ ((kScrambleBase - i) & 0xFF));
    result.bytes[N - 1] = 0;
    return result;
}

// True when no byte but the last is zero, so Unscramble reads the whole text.
template <size_t N>
constexpr bool HasNoEarlyZero(const ScrambledText<N>& text)
{
    for (size_t i = 0; i + 1 < N; ++i)
        if (text.bytes[i] == 0)
            return false;
    return true;
}

// The stored bytes of the status-bar link's caption and address.
const unsigned char* LinkCaptionBytes();
const unsigned char* LinkAddressBytes();
