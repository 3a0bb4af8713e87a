// The tables that tie window and dialog objects to their window handles.
#pragma once

#include <windows.h>

class HandleMap {
public:
    struct Entry {
        void* object;
        HWND handle;
    };

    HandleMap() = default;
    ~HandleMap();
    HandleMap(const HandleMap&) = delete;
    HandleMap& operator=(const HandleMap&) = delete;

    // Binds object to handle. An object already in the map only gets its
    // handle replaced, and a pair still holding that handle for another
    // (stale) object is cleared, so a reused handle never reaches an old
    // object. Otherwise the first free pair is reused, or the block grows by
    // Step() pairs. Returns 0 when memory runs out.
    int Add(void* object, HWND handle);

    // Clears every pair holding object; the block never shrinks.
    void Remove(void* object);

    // The object of the first pair with handle, or null; a linear search.
    void* Find(HWND handle) const;

    int Slots() const { return slots_; }
    int Step() const { return step_; }
    // Pairs that hold an object.
    int Used() const;

private:
    Entry* entries_ = nullptr;
    int slots_ = 0;
    int step_ = 8;
};

// The two maps of the program: windows registered by it, and dialogs.
HandleMap& WindowMap();
HandleMap& DialogMap();
