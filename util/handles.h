// Small owning wrappers for Win32 handles: non-copyable, movable, and closed
// when they go out of scope, so an early return leaks nothing.
#pragma once

#include <windows.h>

// Traits give the handle type, its empty value, a validity test and Close.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Close(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Detach()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Attach(other.Detach());
        return *this;
    }

    Handle Get() const { return handle_; }
    bool IsValid() const { return Traits::IsValid(handle_); }
    explicit operator bool() const { return IsValid(); }

    // Takes ownership of handle, closing the one held before.
    void Attach(Handle handle)
    {
        if (handle == handle_)
            return;
        Close();
        handle_ = handle;
    }

    // Gives up ownership without closing.
    Handle Detach()
    {
        Handle handle = handle_;
        handle_ = Traits::Empty();
        return handle;
    }

    void Close()
    {
        if (Traits::IsValid(handle_))
            Traits::Close(handle_);
        handle_ = Traits::Empty();
    }

private:
    Handle handle_ = Traits::Empty();
};

// CreateFileW gives INVALID_HANDLE_VALUE on failure, other kernel calls null;
// both count as empty.
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(Handle h) { FindClose(h); }
};

struct ModuleHandleTraits {
    using Handle = HMODULE;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { FreeLibrary(h); }
};

template <typename GdiHandle>
struct GdiObjectTraits {
    using Handle = GdiHandle;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};

struct MenuHandleTraits {
    using Handle = HMENU;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DestroyMenu(h); }
};

struct IconHandleTraits {
    using Handle = HICON;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DestroyIcon(h); }
};

using FileHandle = UniqueHandle<FileHandleTraits>;     // CloseHandle
using FindHandle = UniqueHandle<FindHandleTraits>;     // FindClose
using ModuleHandle = UniqueHandle<ModuleHandleTraits>; // FreeLibrary
using MenuHandle = UniqueHandle<MenuHandleTraits>;     // DestroyMenu
using IconHandle = UniqueHandle<IconHandleTraits>;     // DestroyIcon (created icons only)
using FontHandle = UniqueHandle<GdiObjectTraits<HFONT>>;     // DeleteObject
using BitmapHandle = UniqueHandle<GdiObjectTraits<HBITMAP>>; // DeleteObject
using BrushHandle = UniqueHandle<GdiObjectTraits<HBRUSH>>;   // DeleteObject
using PenHandle = UniqueHandle<GdiObjectTraits<HPEN>>;       // DeleteObject
