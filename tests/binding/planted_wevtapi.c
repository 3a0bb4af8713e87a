/* A stranger's wevtapi.dll dropped beside the program: the binding must never load it. */
#include <windows.h>

__declspec(dllexport) int PlantedMarker(void) { return 1; }
__declspec(dllexport) HANDLE WINAPI EvtOpenChannelEnum(HANDLE session, DWORD flags) { return (HANDLE)1; }
