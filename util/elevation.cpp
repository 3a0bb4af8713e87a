#include "util/elevation.h"

#include <windows.h>

#include "util/handles.h"

namespace {

ElevationForTesting g_answer = ElevationForTesting::AskToken;
int g_tokenElevated = -1;  // -1 until the token was asked

bool TokenIsElevated()
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return true;
    UniqueHandle<FileHandleTraits> token(raw);
    TOKEN_ELEVATION elevation = {};
    DWORD length = 0;
    // A system without UAC has no limited administrator either.
    if (!GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &length))
        return true;
    return elevation.TokenIsElevated != 0;
}

}  // namespace

bool ProcessIsElevated()
{
    if (g_answer != ElevationForTesting::AskToken)
        return g_answer == ElevationForTesting::Elevated;
    // The token's elevation does not change while the process runs.
    if (g_tokenElevated < 0)
        g_tokenElevated = TokenIsElevated() ? 1 : 0;
    return g_tokenElevated == 1;
}

void SetElevationForTesting(ElevationForTesting answer)
{
    g_answer = answer;
}
