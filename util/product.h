// The product's web address: the status-bar link, the About box and the
// credit line of HTML exports all name this one.
#pragma once

// A narrow literal, so it can be scrambled at compile time and joined to wide
// literals (L"" PRODUCT_WEB_ADDRESS) alike.
#define PRODUCT_WEB_ADDRESS "https://tallowmere.example.org/"
