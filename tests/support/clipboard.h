// The session's one clipboard, read the way a pasting user would.
#pragma once

#include <string>

// The clipboard's CF_UNICODETEXT, and whether it had any. Another program
// of the session may hold the clipboard for a moment: opening it is retried.
bool ClipboardText(std::wstring* text);
