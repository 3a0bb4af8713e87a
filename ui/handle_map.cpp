/*
 * Keeps an unsorted, growable array of object–handle pairs, with two process-wide instances for
 * windows and dialogs. Add binds an object and clears stale pairs in one pass. Remove only empties
 * pairs. Find and Used scan every slot, and a pair with a null object counts as free.
 */
#include "ui/handle_map.h"

#include <stdlib.h>

#include "util/containers.h"

HandleMap::~HandleMap()
{
    // Left consistent: an object destroyed later at exit may still call Remove.
    free(entries_);
    entries_ = nullptr;
    slots_ = 0;
}

int HandleMap::Add(void* object, HWND handle)
{
    if (!object)
        return 0;
    Entry* own = nullptr;
    Entry* freeEntry = nullptr;
    // One pass keeps the first pair of object and empties any later duplicate of it. It also
    // empties any other object's pair that holds this handle, and notes the first free pair, which
    // may be one just emptied: with [A,h1][B,h2], Add(C,h2) empties B's pair and C takes it.
    for (int i = 0; i < slots_; ++i) {
        Entry& entry = entries_[i];
        if (entry.object == object) {
            if (!own)
                own = &entry;
            else
                entry = Entry{};
        } else if (entry.object && entry.handle == handle) {
            entry = Entry{};
        }
        if (!entry.object && !freeEntry)
            freeEntry = &entry;
    }
    if (own) {
        own->handle = handle;
        return 1;
    }
    if (!freeEntry) {
        // The old slot count is the index of the first pair that GrowBlock adds.
        const int index = slots_;
        void* block = entries_;
        if (!GrowBlock(&block, &slots_, step_, index, static_cast<int>(sizeof(Entry))))
            return 0;
        entries_ = static_cast<Entry*>(block);
        freeEntry = &entries_[index];
    }
    freeEntry->object = object;
    freeEntry->handle = handle;
    return 1;
}

void HandleMap::Remove(void* object)
{
    if (!object)
        return;
    for (int i = 0; i < slots_; ++i) {
        if (entries_[i].object == object)
            entries_[i] = Entry{};
    }
}

void* HandleMap::Find(HWND handle) const
{
    if (!handle)
        return nullptr;
    for (int i = 0; i < slots_; ++i) {
        if (entries_[i].object && entries_[i].handle == handle)
            return entries_[i].object;
    }
    return nullptr;
}

int HandleMap::Used() const
{
    int used = 0;
    for (int i = 0; i < slots_; ++i) {
        if (entries_[i].object)
            ++used;
    }
    return used;
}

HandleMap& WindowMap()
{
    static HandleMap map;
    return map;
}

HandleMap& DialogMap()
{
    static HandleMap map;
    return map;
}
