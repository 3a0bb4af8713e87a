set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(TALLOWMERE_ARCH x86)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-w64-mingw32-common.cmake)
