/*
 * Implements growable containers on calloc and malloc blocks, all capped at kMaxBlockBytes so that
 * sizes and counts stay within int. GrowBlock is the growth rule behind GrowArray, StringList and
 * StringBuffer. It moves the data into a fresh zeroed block and copies the old one, so pointers
 * into the old block die when it grows. ByteBuffer rounds up in steps by its own rule. TextPool
 * instead chains blocks that never move, and can reuse equal texts through an open-addressing
 * table of pointers into those blocks; each destructor releases memory through Free or Clear.
 */
#include "util/containers.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// Blocks larger than this are refused so that sizes always fit an int.
constexpr int64_t kMaxBlockBytes = 0x7FFFFFFF;

int TextLength(const wchar_t* text, int count)
{
    // A negative count means the whole text, bounded only by the size cap. Otherwise reading stops
    // at the terminator or after count characters, so TextLength(L"abc", 10) is 3.
    if (count < 0)
        return static_cast<int>(wcsnlen(text, static_cast<size_t>(kMaxBlockBytes / sizeof(wchar_t))));
    return static_cast<int>(wcsnlen(text, static_cast<size_t>(count)));
}

} // namespace

int GrowBlock(void** block, int* capacity, int step, int index, int elementSize)
{
    // Refused input leaves block and capacity untouched.
    if (index < 0 || elementSize <= 0)
        return 0;
    // When the capacity is already beyond the index, the block does not move and pointers into it
    // stay valid.
    if (index < *capacity)
        return 1;
    // A zero step would never reach the index.
    const int64_t grow = step > 0 ? step : 1;
    const int64_t oldCapacity = *capacity > 0 ? *capacity : 0;
    // Rounds up to the first whole step past the index. With capacity 32, step 32 and index 70
    // this gives 32 + (38 / 32 + 1) * 32 = 96, and an empty block with index 0 gets one step, 32.
    // A negative capacity counts as 0.
    const int64_t newCapacity = oldCapacity + ((index - oldCapacity) / grow + 1) * grow;
    const int64_t newBytes = newCapacity * elementSize;
    if (newCapacity > kMaxBlockBytes || newBytes > kMaxBlockBytes)
        return 0;
    // Zeroed, so slots never written read as zero bytes.
    void* fresh = calloc(static_cast<size_t>(newBytes), 1);
    if (!fresh)
        return 0;
    // Only the old capacity's bytes are copied; the rest of the new block stays zero.
    if (oldCapacity > 0 && *block) {
        memcpy(fresh, *block, static_cast<size_t>(oldCapacity * elementSize));
        free(*block);
    }
    *block = fresh;
    *capacity = static_cast<int>(newCapacity);
    return 1;
}

// GrowArray

GrowArray::GrowArray(int recordSize, int step) : step_(step), recordSize_(recordSize) {}

GrowArray::~GrowArray()
{
    Free();
}

int GrowArray::SetRecordSize(int recordSize)
{
    // Records are laid out at recordSize_ intervals, so the size may change only while no block
    // exists. With a record size of 0, SetAt fails because GrowBlock refuses an element size of 0.
    if (items_ || recordSize <= 0)
        return 0;
    recordSize_ = recordSize;
    return 1;
}

int GrowArray::SetAt(int index, const void* record)
{
    if (!record || !GrowBlock(&items_, &capacity_, step_, index, recordSize_))
        return 0;
    // The count only rises. Slots skipped over hold zeros if never written, or whatever records
    // Truncate left behind.
    if (count_ < index + 1)
        count_ = index + 1;
    memcpy(static_cast<char*>(items_) + static_cast<size_t>(index) * recordSize_, record,
           static_cast<size_t>(recordSize_));
    return 1;
}

void* GrowArray::At(int index)
{
    if (index < 0 || index >= count_)
        return nullptr;
    // The pointer stays valid only until a later SetAt grows the block.
    return static_cast<char*>(items_) + static_cast<size_t>(index) * recordSize_;
}

const void* GrowArray::At(int index) const
{
    // Reuses the non-const bounds check; nothing is modified.
    return const_cast<GrowArray*>(this)->At(index);
}

void GrowArray::Truncate(int count)
{
    // Only lowers the count; larger or negative values are ignored.
    if (count >= 0 && count < count_)
        count_ = count;
}

void GrowArray::Free()
{
    // Record size and step survive, so SetRecordSize works again afterwards.
    free(items_);
    items_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

int GrowArray::Swap(GrowArray& other)
{
    // Each array reads its records by its own record size, so arrays of different sizes cannot
    // exchange blocks; steps are not exchanged.
    if (other.recordSize_ != recordSize_)
        return 0;
    void* items = items_;
    const int capacity = capacity_;
    const int count = count_;
    items_ = other.items_;
    capacity_ = other.capacity_;
    count_ = other.count_;
    other.items_ = items;
    other.capacity_ = capacity;
    other.count_ = count;
    return 1;
}

// StringList

StringList::~StringList()
{
    Clear();
}

bool StringList::Reserve(int chars, int count)
{
    void* pool = chars_;
    void* table = offsets_;
    // A step equal to the request makes an empty list grow to exactly that size: Reserve(5000,
    // 100) gives 5000 characters and 100 offsets. A list already larger is left as it is, and the
    // offset table is not touched if the pool fails.
    const bool grown = (chars <= 0 || GrowBlock(&pool, &charCapacity_, chars, chars - 1, sizeof(wchar_t))) &&
                       (count <= 0 || GrowBlock(&table, &offsetCapacity_, count, count - 1, sizeof(int)));
    // GrowBlock leaves the locals unchanged on failure, so writing them back in every case keeps
    // the members as they were.
    chars_ = static_cast<wchar_t*>(pool);
    offsets_ = static_cast<int*>(table);
    return grown;
}

int StringList::Add(const wchar_t* text)
{
    if (!text)
        text = L"";
    const int length = TextLength(text, -1);
    const int start = charsUsed_;
    // used is the pool size after this entry, terminator included. Adding L"abc" to an empty list
    // gives start 0, used 4, a 1024-character pool, offset 0 and index 0.
    const int64_t used = static_cast<int64_t>(start) + length + 1;
    if (used > kMaxBlockBytes)
        return -1;
    // Adding an entry of this very list: keep its place across a pool move.
    const bool inside = chars_ && text >= chars_ && text < chars_ + charCapacity_;
    const ptrdiff_t offset = inside ? text - chars_ : 0;
    void* pool = chars_;
    // Asks for room at index used, so the capacity ends up above used.
    if (!GrowBlock(&pool, &charCapacity_, charStep_, static_cast<int>(used), sizeof(wchar_t)))
        return -1;
    chars_ = static_cast<wchar_t*>(pool);
    if (inside)
        text = chars_ + offset;
    void* table = offsets_;
    // Room for the new offset at index count_.
    if (!GrowBlock(&table, &offsetCapacity_, offsetStep_, count_, sizeof(int)))
        return -1;
    offsets_ = static_cast<int*>(table);

    memcpy(chars_ + start, text, static_cast<size_t>(length) * sizeof(wchar_t));
    chars_[start + length] = L'\0';
    charsUsed_ = static_cast<int>(used);
    offsets_[count_] = start;
    return count_++;
}

const wchar_t* StringList::Get(int index) const
{
    if (index < 0 || index >= count_)
        return nullptr;
    return chars_ + offsets_[index];
}

void StringList::Clear()
{
    free(chars_);
    free(offsets_);
    chars_ = nullptr;
    offsets_ = nullptr;
    charCapacity_ = 0;
    charsUsed_ = 0;
    offsetCapacity_ = 0;
    count_ = 0;
}

// TextPool

namespace {

// Characters of a block; a longer text gets a block of its own.
constexpr int kTextBlockChars = 16384;
// Static storage, so empty texts take no room and stay valid across Clear.
const wchar_t kNoText[1] = L"";

// Mixes each character in by xor and multiply. Only the low bits survive the table mask, so the
// table size must be a power of two.
unsigned HashText(const wchar_t* text)
{
    unsigned hash = 2166136261u;
    for (; *text; ++text) {
        hash ^= static_cast<unsigned>(*text);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

// chars is sized at allocation to offsetof(Block, chars) plus capacity characters; capacity and
// used count characters, terminators included.
struct TextPool::Block {
    Block* next;
    int capacity;
    int used;
    wchar_t chars[1];
};

TextPool::~TextPool()
{
    Clear();
}

wchar_t* TextPool::Store(const wchar_t* text, int length)
{
    const int needed = length + 1;
    Block* current = first_;
    // Fast path: the text fits in the room left in the first block.
    if (current && current->capacity - current->used >= needed) {
        wchar_t* copy = current->chars + current->used;
        memcpy(copy, text, static_cast<size_t>(length) * sizeof(wchar_t));
        copy[length] = L'\0';
        current->used += needed;
        charsUsed_ += needed;
        return copy;
    }
    // Ordinary texts get a standard block; a longer one gets a block of exactly its size.
    const int capacity = needed > kTextBlockChars ? needed : kTextBlockChars;
    // Keeps the block, plus room for its header, within the cap.
    if (static_cast<int64_t>(capacity) * static_cast<int64_t>(sizeof(wchar_t)) > kMaxBlockBytes - 64)
        return nullptr;
    Block* fresh = static_cast<Block*>(malloc(offsetof(Block, chars) + static_cast<size_t>(capacity) * sizeof(wchar_t)));
    if (!fresh)
        return nullptr;
    fresh->capacity = capacity;
    fresh->used = 0;
    // Suppose the first block has room for 100 more characters. A 200-character text starts a new
    // standard block in front, and the old block's leftover room is never used. A 20000-character
    // text goes into its own block second in the chain, and the first block keeps taking the next
    // short texts.
    if (current && capacity > kTextBlockChars) {
        // A long text fills its own block; the current one takes the next texts.
        fresh->next = current->next;
        current->next = fresh;
        if (last_ == current)
            last_ = fresh;
    } else {
        fresh->next = current;
        first_ = fresh;
        if (!last_)
            last_ = fresh;
    }
    wchar_t* copy = fresh->chars;
    memcpy(copy, text, static_cast<size_t>(length) * sizeof(wchar_t));
    copy[length] = L'\0';
    fresh->used = needed;
    charsUsed_ += needed;
    return copy;
}

const wchar_t* TextPool::Add(const wchar_t* text)
{
    if (!text || !*text)
        return kNoText;
    return Store(text, TextLength(text, -1));
}

bool TextPool::GrowShared()
{
    // Starts at 64 and doubles, so the capacity is always a power of two and capacity - 1 works as
    // a mask.
    const int capacity = sharedCapacity_ > 0 ? sharedCapacity_ * 2 : 64;
    if (static_cast<int64_t>(capacity) * static_cast<int64_t>(sizeof(const wchar_t*)) > kMaxBlockBytes)
        return false;
    const wchar_t** fresh = static_cast<const wchar_t**>(calloc(static_cast<size_t>(capacity), sizeof(const wchar_t*)));
    if (!fresh)
        return false;
    const unsigned mask = static_cast<unsigned>(capacity - 1);
    // Slots depend on the mask, so every entry is placed again by hash and linear probing.
    for (int i = 0; i < sharedCapacity_; ++i) {
        const wchar_t* text = shared_[i];
        if (!text)
            continue;
        unsigned slot = HashText(text) & mask;
        while (fresh[slot])
            slot = (slot + 1) & mask;
        fresh[slot] = text;
    }
    free(shared_);
    shared_ = fresh;
    sharedCapacity_ = capacity;
    return true;
}

const wchar_t* TextPool::Share(const wchar_t* text)
{
    if (!text || !*text)
        return kNoText;
    // Without room in the table the text is still kept, only not shared.
    if ((sharedCount_ + 1) * 2 > sharedCapacity_ && !GrowShared())
        return Add(text);
    // The growth check just above keeps the table at most half full: 64 slots hold 32 texts, and
    // the 33rd new text grows it to 128. That rule also ensures the probe below finds an empty
    // slot.
    const unsigned mask = static_cast<unsigned>(sharedCapacity_ - 1);
    unsigned slot = HashText(text) & mask;
    // Linear probing: an equal text returns the earlier copy; otherwise probing stops at the empty
    // slot where the new copy goes.
    for (; shared_[slot]; slot = (slot + 1) & mask)
        if (wcscmp(shared_[slot], text) == 0)
            return shared_[slot];
    const wchar_t* copy = Add(text);
    // When Add fails, the slot stays empty and null is returned.
    if (copy) {
        shared_[slot] = copy;
        ++sharedCount_;
    }
    return copy;
}

void TextPool::Clear()
{
    // Every pointer Add or Share handed out, except the shared empty string, becomes invalid.
    while (first_) {
        Block* next = first_->next;
        free(first_);
        first_ = next;
    }
    last_ = nullptr;
    charsUsed_ = 0;
    free(shared_);
    shared_ = nullptr;
    sharedCapacity_ = 0;
    sharedCount_ = 0;
}

void TextPool::TakeFrom(TextPool& other)
{
    if (&other == this || !other.first_)
        return;
    // Other's chain is hung after this pool's tail, so first_, the block new texts go into, does
    // not change.
    if (last_)
        last_->next = other.first_;
    else
        first_ = other.first_;
    last_ = other.last_;
    charsUsed_ += other.charsUsed_;
    // Detaching the chain first means Clear frees only other's share table, not the blocks now
    // owned here.
    other.first_ = nullptr;
    other.last_ = nullptr;
    other.Clear();
}

// StringBuffer

StringBuffer::~StringBuffer()
{
    Free();
}

int StringBuffer::Reserve(int n)
{
    const bool fresh = buffer_ == nullptr;
    void* block = buffer_;
    // Room for index n means n characters plus a terminator.
    if (!GrowBlock(&block, &capacity_, step_, n, sizeof(wchar_t)))
        return 0;
    buffer_ = static_cast<wchar_t*>(block);
    if (fresh)
        buffer_[0] = L'\0';
    return 1;
}

int StringBuffer::Assign(const wchar_t* text, int count)
{
    if (!text)
        return 0;
    count = TextLength(text, count);
    // When text lies inside this buffer, its length is below the capacity, so Reserve does not
    // move the block and the pointer stays usable. Assign(L"hello", 3) leaves "hel" with length 3.
    if (!Reserve(count))
        return 0;
    // memmove: text may point into this buffer.
    memmove(buffer_, text, static_cast<size_t>(count) * sizeof(wchar_t));
    buffer_[count] = L'\0';
    length_ = count;
    return 1;
}

int StringBuffer::Append(const wchar_t* text, int count)
{
    if (!text)
        return 0;
    const int start = buffer_ ? TextLength(buffer_, -1) : 0;
    count = TextLength(text, count);
    const int64_t end = static_cast<int64_t>(start) + count;
    // Reserve(end) needs end + 1 characters, so an end at the cap is refused.
    if (end >= kMaxBlockBytes)
        return 0;
    // Text inside this buffer would move with a reallocation.
    const bool inside = buffer_ && text >= buffer_ && text < buffer_ + capacity_;
    const ptrdiff_t offset = inside ? text - buffer_ : 0;
    if (!Reserve(static_cast<int>(end)))
        return 0;
    if (inside)
        text = buffer_ + offset;
    // The source may overlap the destination when text is inside this buffer.
    memmove(buffer_ + start, text, static_cast<size_t>(count) * sizeof(wchar_t));
    buffer_[end] = L'\0';
    length_ = static_cast<int>(end);
    return 1;
}

int StringBuffer::AppendChar(wchar_t ch)
{
    // AppendChar(L'\0') appends nothing, since the length stops at the terminator.
    const wchar_t text[2] = {ch, L'\0'};
    return Append(text, 1);
}

const wchar_t* StringBuffer::Value() const
{
    return buffer_ ? buffer_ : L"";
}

void StringBuffer::Free()
{
    free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

// ByteBuffer

ByteBuffer::~ByteBuffer()
{
    Free();
}

int ByteBuffer::EnsureMinimum()
{
    return EnsureSize(4097);
}

int ByteBuffer::EnsureSize(int bytes)
{
    if (bytes <= size_)
        return 1;
    const int64_t grow = step_ > 0 ? step_ : 1;
    // Rounds the shortfall up to whole steps: from size 0 with step 4096, EnsureSize(4097) gives
    // (4097 + 4095) / 4096 = 2 steps, 8192 bytes.
    const int64_t newSize = size_ + ((bytes - size_ + grow - 1) / grow) * grow;
    if (newSize > kMaxBlockBytes)
        return 0;
    // New bytes are zero and the old contents are copied in front of them.
    void* fresh = calloc(static_cast<size_t>(newSize), 1);
    if (!fresh)
        return 0;
    if (data_) {
        memcpy(fresh, data_, static_cast<size_t>(size_));
        free(data_);
    }
    data_ = fresh;
    size_ = static_cast<int>(newSize);
    return 1;
}

void ByteBuffer::Free()
{
    free(data_);
    data_ = nullptr;
    size_ = 0;
}
