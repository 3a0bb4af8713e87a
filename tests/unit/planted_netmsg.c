/* Resource-only stand-in for netmsg.dll; the message table is all it carries. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) { return TRUE; }
