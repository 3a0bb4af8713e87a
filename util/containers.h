// Growable containers shared by the whole program.
//
// Every container grows by the same rule (GrowBlock): the capacity rises in
// whole steps until it is strictly greater than the highest index asked for,
// and the whole old block is copied into the new one. Containers start empty
// with no block; they are never copied as a whole, and Free may be called any
// number of times. Functions returning int give non-zero for success.
#pragma once

#include <stdint.h>

#include <type_traits>

// Makes room for element `index` in `block`: when index >= capacity the
// capacity grows by `step` until it exceeds index, a new zeroed block is
// allocated, the whole old block (old capacity * elementSize bytes) is copied
// and the old block freed. On failure the old block and capacity stay.
int GrowBlock(void** block, int* capacity, int step, int index, int elementSize);

// An array of fixed-size records copied in and out bitwise. The record size
// is chosen at run time so that reports can store items of any size.
class GrowArray {
public:
    explicit GrowArray(int recordSize = 0, int step = 32);
    ~GrowArray();
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    // Sets the record size; only allowed while the array holds no block.
    int SetRecordSize(int recordSize);
    void SetStep(int step) { step_ = step; }

    // Copies `record` (RecordSize() bytes) into slot index, growing as needed
    // and raising the count to index + 1. Negative indices are refused.
    int SetAt(int index, const void* record);
    int Append(const void* record) { return SetAt(count_, record); }

    // The record at index, or null when index is outside [0, count).
    void* At(int index);
    const void* At(int index) const;

    // Lowers the count (records stay allocated); a full reload uses 0.
    void Truncate(int count);
    void Free();
    // Exchanges the records with other's, whose record size must be the
    // same (else nothing happens and the result is 0); steps stay.
    int Swap(GrowArray& other);

    void* Data() { return items_; }
    const void* Data() const { return items_; }
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int Step() const { return step_; }
    int RecordSize() const { return recordSize_; }

private:
    void* items_ = nullptr;
    int capacity_ = 0;
    int step_ = 32;
    int count_ = 0;
    int recordSize_ = 0;
};

// Typed view of GrowArray for plain records.
template <typename T>
class GrowArrayOf {
    static_assert(std::is_trivially_copyable<T>::value, "records are copied bitwise");

public:
    explicit GrowArrayOf(int step = 32) : array_(static_cast<int>(sizeof(T)), step) {}

    int SetAt(int index, const T& record) { return array_.SetAt(index, &record); }
    int Append(const T& record) { return array_.Append(&record); }
    T* At(int index) { return static_cast<T*>(array_.At(index)); }
    const T* At(int index) const { return static_cast<const T*>(array_.At(index)); }
    T* Data() { return static_cast<T*>(array_.Data()); }
    const T* Data() const { return static_cast<const T*>(array_.Data()); }
    void Truncate(int count) { array_.Truncate(count); }
    void Free() { array_.Free(); }
    GrowArray& Array() { return array_; }
    void SetStep(int step) { array_.SetStep(step); }
    int Count() const { return array_.Count(); }
    int Capacity() const { return array_.Capacity(); }
    int Step() const { return array_.Step(); }

private:
    GrowArray array_;
};

// An ordered list of wide strings kept in one character pool plus a table of
// starting offsets. Add copies the text, so the caller's buffer may be reused.
class StringList {
public:
    StringList() = default;
    ~StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    // Appends a copy of text (null counts as empty); returns its index, or -1
    // when memory runs out.
    int Add(const wchar_t* text);

    // The string at index, or null when index is outside [0, count). The
    // pointer stays valid only until the next Add (the pool may move).
    const wchar_t* Get(int index) const;

    // Frees pool and table; the growth steps stay.
    void Clear();
    // Room for count strings of chars characters in all (their ends
    // included), so that a list whose size is known is not grown step by
    // step. False when memory runs out.
    bool Reserve(int chars, int count);

    int Count() const { return count_; }
    int CharCapacity() const { return charCapacity_; }
    int CharsUsed() const { return charsUsed_; }
    int OffsetCapacity() const { return offsetCapacity_; }

private:
    int charCapacity_ = 0;
    int charsUsed_ = 0;
    int offsetCapacity_ = 0;
    int* offsets_ = nullptr;
    wchar_t* chars_ = nullptr;
    int charStep_ = 1024;
    int offsetStep_ = 256;
    int count_ = 0;
};

// Wide strings that keep their address until the pool is cleared: texts are
// appended to blocks that never move, so records copied bitwise may point at
// them for as long as the pool that holds them lives.
class TextPool {
public:
    TextPool() = default;
    ~TextPool();
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // A copy of text (null counts as empty), or null when memory runs out.
    // An empty text takes no room: it is a shared empty string.
    const wchar_t* Add(const wchar_t* text);
    // As Add, but a text equal to one Share returned before is that one:
    // for texts that many records repeat, such as a publisher.
    const wchar_t* Share(const wchar_t* text);

    // Frees every block; each text handed out is gone.
    void Clear();
    // Takes over other's texts, which keep their addresses; other is left
    // empty. Texts shared before stay apart from those shared later.
    void TakeFrom(TextPool& other);

    // Characters stored, terminators included.
    int64_t CharsUsed() const { return charsUsed_; }

private:
    struct Block;
    wchar_t* Store(const wchar_t* text, int length);
    bool GrowShared();

    Block* first_ = nullptr;   // the block Add stores into comes first
    Block* last_ = nullptr;
    int64_t charsUsed_ = 0;
    const wchar_t** shared_ = nullptr;  // open addressing; null: free slot
    int sharedCapacity_ = 0;
    int sharedCount_ = 0;
};

// One growable wide string.
class StringBuffer {
public:
    explicit StringBuffer(int step = 256) : step_(step) {}
    ~StringBuffer();
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    // Makes room for character index n; a new buffer starts as "".
    int Reserve(int n);

    // Replaces the text with the first `count` characters of text (-1: all of
    // it; never past its terminator). A null text leaves the buffer as it is.
    int Assign(const wchar_t* text, int count = -1);

    // Appends the first `count` characters of text (-1: all of it) after the
    // current text, measured up to its terminator.
    int Append(const wchar_t* text, int count = -1);
    int AppendChar(wchar_t ch);

    // The text, or a static empty string when there is no buffer yet.
    const wchar_t* Value() const;
    int Length() const { return length_; }
    int Capacity() const { return capacity_; }
    int Step() const { return step_; }
    void Free();

private:
    wchar_t* buffer_ = nullptr;
    int capacity_ = 0;
    int length_ = 0;
    int step_ = 256;
};

// A block of bytes kept at a minimum size for fixed-size API reads.
class ByteBuffer {
public:
    explicit ByteBuffer(int step = 4096) : step_(step) {}
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Grows to at least 4097 bytes when the size is 4096 or less (adding the
    // step to the current size), so a 4096-byte read always fits.
    int EnsureMinimum();

    // Grows, in whole steps from the current size, to at least `bytes`,
    // keeping the current contents; nothing happens when already that big.
    int EnsureSize(int bytes);

    void* Data() { return data_; }
    const void* Data() const { return data_; }
    int Size() const { return size_; }
    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }
    void Free();

private:
    void* data_ = nullptr;
    int size_ = 0;
    int step_ = 4096;
};
