// The product's name and web address: the window class, titles and box
// captions name the one; the status-bar link, the About box and the credit
// line of HTML exports the other.
#pragma once

// The product name: window class, title and message-box caption.
inline constexpr wchar_t kProductName[] = L"Tallowmere";

// A narrow literal, so it can be scrambled at compile time and joined to wide
// literals (L"" PRODUCT_WEB_ADDRESS) alike.
#define PRODUCT_WEB_ADDRESS "https://tallowmere.example.org/"
