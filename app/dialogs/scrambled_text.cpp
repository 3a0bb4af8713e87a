/*
 * Holds the scrambled bytes of the status-bar link's caption and address, and turns stored bytes
 * back into wide text. Unscramble undoes Scramble one position at a time with the same mask.
 */
#include "app/dialogs/scrambled_text.h"

#include "util/product.h"

namespace {

constexpr auto kLinkCaption = Scramble("Tallowmere on the Web");
constexpr auto kLinkAddress = Scramble(PRODUCT_WEB_ADDRESS);
static_assert(HasNoEarlyZero(kLinkCaption), "a zero byte would cut the text");
static_assert(HasNoEarlyZero(kLinkAddress), "a zero byte would cut the text");

} // namespace

// Stops at the first zero byte or at size - 1 units and always terminates out; a null stored gives
// an empty string.
void Unscramble(wchar_t* out, int size, const unsigned char* stored)
{
    if (!out || size < 1)
        return;
    int i = 0;
    for (; stored && stored[i] != 0 && i < size - 1; ++i) {
        // Scramble masks with & 0xFF while this uses & 0xFFFF; both give the same value because N
        // is at most kScrambleBase.
        const unsigned int mask = (kScrambleBase - static_cast<unsigned int>(i)) & 0xFFFF;
        out[i] = static_cast<wchar_t>((stored[i] ^ kScrambleByteMask ^ mask) & 0xFFFF);
    }
    out[i] = L'\0';
}

const unsigned char* LinkCaptionBytes()
{
    return kLinkCaption.bytes;
}

const unsigned char* LinkAddressBytes()
{
    return kLinkAddress.bytes;
}
