/*
 * Checks the growable containers by pinning their exact capacities, so a change to any growth rule
 * shows up here. GrowBlock is the raw step: it reallocates a block to the smallest multiple of a
 * step that holds a wanted index, keeping the old contents, and GrowArray and GrowArrayOf store
 * records by value on top of that rule. StringList copies strings into one character pool reached
 * through an offset table, StringBuffer holds one growing terminated string, and ByteBuffer holds
 * raw bytes. TextPool hands out text addresses that stay valid while it grows and can share equal
 * texts. Throughout, count and capacity are kept apart: Truncate lowers only the count, Free and
 * Clear release storage, and lookups outside the count answer null or empty text.
 */
#include "util/containers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// A fixed-size record with an inline array, used to show that records are copied whole by value.
struct Record {
    int id;
    char tag[12];
};

// Growth rule: capacity after making room for each index in turn.
TEST(GrowBlock, CapacityAfterEachStep)
{
    struct Step {
        int index;
        int capacity;
    };
    // Capacity becomes the smallest multiple of the step that is above the index: 0 gives 32, 31
    // stays 32, 32 gives 64, 200 gives 224 (7 × 32), and a smaller index later, 5, never shrinks
    // the block.
    const Step steps[] = {{0, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}, {200, 224}, {5, 224}};
    void* block = nullptr;
    int capacity = 0;
    for (const Step& s : steps) {
        // Arguments are the block, its capacity in records, the step, the index that must fit and
        // the record size in bytes; nonzero means success.
        ASSERT_NE(GrowBlock(&block, &capacity, 32, s.index, 4), 0) << s.index;
        EXPECT_EQ(capacity, s.capacity) << "after index " << s.index;
    }
    free(block);
}

TEST(GrowBlock, FirstStoreAtLargeIndexAllocatesSeveralSteps)
{
    void* block = nullptr;
    int capacity = 0;
    // Index 25 with step 10 needs room above 25, so a single call goes straight to 30, three steps
    // at once.
    ASSERT_NE(GrowBlock(&block, &capacity, 10, 25, 1), 0);
    EXPECT_EQ(capacity, 30);
    free(block);
}

TEST(GrowBlock, CopiesTheWholeOldBlockNotJustTheUsedPart)
{
    void* block = nullptr;
    int capacity = 0;
    ASSERT_NE(GrowBlock(&block, &capacity, 4, 0, sizeof(int)), 0);
    int* values = static_cast<int*>(block);
    for (int i = 0; i < 4; ++i)
        values[i] = 100 + i;
    void* old = block;
    // Index 4 forces a new block here, and all four values stored before must be found in it.
    ASSERT_NE(GrowBlock(&block, &capacity, 4, 4, sizeof(int)), 0);
    EXPECT_NE(block, old);
    EXPECT_EQ(capacity, 8);
    values = static_cast<int*>(block);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(values[i], 100 + i);
    free(block);
}

TEST(GrowBlock, RefusesNegativeIndexAndSurvivesZeroStep)
{
    void* block = nullptr;
    int capacity = 0;
    // A negative index fails and allocates nothing.
    EXPECT_EQ(GrowBlock(&block, &capacity, 8, -1, 4), 0);
    EXPECT_EQ(block, nullptr);
    // Even a zero step must give room for index 3 rather than fail.
    ASSERT_NE(GrowBlock(&block, &capacity, 0, 3, 4), 0);
    EXPECT_GT(capacity, 3);
    free(block);
}

TEST(GrowBlock, RefusesBlocksBeyondIntRange)
{
    void* block = nullptr;
    int capacity = 0;
    // An index near the int maximum times 16-byte records would pass int range in bytes, so the
    // call fails and leaves block and capacity as they were.
    EXPECT_EQ(GrowBlock(&block, &capacity, 32, 0x7FFFFFF0, 16), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(capacity, 0);
}

TEST(GrowArray, SetAtFiveOnEmptyArray)
{
    // Step 32; nothing is allocated until the first store.
    GrowArrayOf<Record> array(32);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
    Record r = {5, "five"};
    // SetAt past the count raises it to index plus one, here 6; the earlier slots 0 to 4 become
    // part of the array although never set.
    ASSERT_NE(array.SetAt(5, r), 0);
    EXPECT_EQ(array.Count(), 6);
    EXPECT_EQ(array.Capacity(), 32);
    ASSERT_NE(array.At(5), nullptr);
    EXPECT_EQ(array.At(5)->id, 5);
    EXPECT_STREQ(array.At(5)->tag, "five");
    EXPECT_NE(array.At(0), nullptr);
    // At answers null below zero and at or past Count, even where the block has room.
    EXPECT_EQ(array.At(6), nullptr);
    EXPECT_EQ(array.At(-1), nullptr);
}

TEST(GrowArray, AppendCopiesRecordsByValueAcrossGrowth)
{
    GrowArrayOf<Record> array(3);
    for (int i = 0; i < 10; ++i) {
        Record r = {i, {}};
        r.tag[0] = static_cast<char>('a' + i);
        ASSERT_NE(array.Append(r), 0);
        // Changing the caller's record after Append must not change the stored copy.
        r.id = -1; // the stored copy must not follow the caller's record
    }
    EXPECT_EQ(array.Count(), 10);
    // With step 3, ten records need capacity 12, the smallest multiple of 3 that holds index 9.
    EXPECT_EQ(array.Capacity(), 12);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(array.At(i)->id, i);
        EXPECT_EQ(array.At(i)->tag[0], 'a' + i);
    }
}

TEST(GrowArray, SetAtBelowCountKeepsCount)
{
    GrowArrayOf<int> array(4);
    for (int i = 0; i < 6; ++i)
        array.Append(i);
    ASSERT_NE(array.SetAt(2, 42), 0);
    EXPECT_EQ(array.Count(), 6);
    EXPECT_EQ(*array.At(2), 42);
    // A negative index fails and leaves the count unchanged.
    EXPECT_EQ(array.SetAt(-1, 1), 0);
    EXPECT_EQ(array.Count(), 6);
}

TEST(GrowArray, RuntimeRecordSize)
{
    // Records are 3 bytes with step 2: each "xx" with its terminator fills one record, three
    // records need capacity 4, and record 2 starts 6 bytes into the block.
    GrowArray array(3, 2);
    EXPECT_EQ(array.RecordSize(), 3);
    ASSERT_NE(array.Append("ab"), 0);
    ASSERT_NE(array.Append("cd"), 0);
    ASSERT_NE(array.Append("ef"), 0);
    EXPECT_EQ(array.Capacity(), 4);
    EXPECT_STREQ(static_cast<const char*>(array.At(1)), "cd");
    EXPECT_EQ(static_cast<const char*>(array.At(2)) - static_cast<const char*>(array.Data()), 6);
    // The record size is fixed once a block exists.
    EXPECT_EQ(array.SetRecordSize(8), 0);
}

TEST(GrowArray, FreeIsIdempotentAndKeepsStep)
{
    GrowArrayOf<int> array(7);
    array.Append(1);
    // Free releases the block and the count but keeps the step, so a second Free does nothing and
    // the next Append allocates one step of 7.
    array.Free();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.Step(), 7);
    array.Free();
    EXPECT_EQ(array.Capacity(), 0);
    ASSERT_NE(array.Append(9), 0);
    EXPECT_EQ(array.Capacity(), 7);
    EXPECT_EQ(*array.At(0), 9);
}

TEST(GrowArray, TruncateEmptiesButKeepsBlock)
{
    GrowArrayOf<int> array(4);
    for (int i = 0; i < 5; ++i)
        array.Append(i);
    // Truncate lowers only the count: the block sized for five records at step 4 keeps capacity 8.
    array.Truncate(0);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 8);
    EXPECT_EQ(array.At(0), nullptr);
    array.Truncate(3); // never raises the count
    EXPECT_EQ(array.Count(), 0);
}

TEST(StringList, NewListHasNoEntries)
{
    StringList list;
    EXPECT_EQ(list.Count(), 0);
    // Get answers null for any index outside the list, negative ones included.
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
}

TEST(StringList, EmptyStringIsAnEntry)
{
    StringList list;
    // Add returns the new entry's index; an empty string is a real entry, and null is added as an
    // empty entry too.
    EXPECT_EQ(list.Add(L""), 0);
    EXPECT_EQ(list.Count(), 1);
    ASSERT_NE(list.Get(0), nullptr);
    EXPECT_STREQ(list.Get(0), L"");
    EXPECT_EQ(list.Get(1), nullptr);
    EXPECT_EQ(list.Add(nullptr), 1);
    EXPECT_STREQ(list.Get(1), L"");
}

TEST(StringList, OffsetTableGrowsAt257thAddAndAllStaysReadable)
{
    StringList list;
    wchar_t text[32];
    for (int i = 0; i < 300; ++i) {
        swprintf(text, 32, L"entry %d", i);
        // The offset table starts with 256 entries and doubles to 512 on the 257th add, when i is
        // 256.
        ASSERT_EQ(list.Add(text), i);
        if (i == 0 || i == 255) {
            EXPECT_EQ(list.OffsetCapacity(), 256) << i;
        }
        if (i == 256) {
            EXPECT_EQ(list.OffsetCapacity(), 512);
        }
    }
    text[0] = L'\0'; // the list keeps its own copies
    ASSERT_EQ(list.Count(), 300);
    for (int i = 0; i < 300; ++i) {
        swprintf(text, 32, L"entry %d", i);
        ASSERT_NE(list.Get(i), nullptr);
        EXPECT_STREQ(list.Get(i), text) << i;
    }
    EXPECT_EQ(list.Get(300), nullptr);
}

TEST(StringList, PoolGrowsInSteps)
{
    StringList list;
    // 1022 characters plus terminator: 1023 used, capacity must exceed 1023.
    list.Add(std::wstring(1022, L'a').c_str());
    EXPECT_EQ(list.CharsUsed(), 1023);
    EXPECT_EQ(list.CharCapacity(), 1024);
    // The empty entry's terminator brings use to exactly 1024, and the pool must stay above its
    // use, so it grows to 2048; 3001 more characters give 4025 used, rounded up to 4096, the next
    // multiple of 1024.
    list.Add(L"");
    EXPECT_EQ(list.CharsUsed(), 1024);
    EXPECT_EQ(list.CharCapacity(), 2048);
    list.Add(std::wstring(3000, L'b').c_str());
    EXPECT_EQ(list.CharsUsed(), 4025);
    EXPECT_EQ(list.CharCapacity(), 4096);
    EXPECT_EQ(std::wstring(list.Get(0)), std::wstring(1022, L'a'));
    EXPECT_STREQ(list.Get(1), L"");
    EXPECT_EQ(std::wstring(list.Get(2)), std::wstring(3000, L'b'));
}

TEST(StringList, AddingItsOwnEntrySurvivesPoolMove)
{
    StringList list;
    list.Add(std::wstring(1000, L'z').c_str());
    // The source text lies inside the pool, and adding its 1001 characters to the 1001 already
    // used forces the pool to grow, so Add must still copy the right text although its source
    // moved.
    const int index = list.Add(list.Get(0));
    ASSERT_EQ(index, 1);
    EXPECT_GT(list.CharCapacity(), 1024);
    EXPECT_EQ(std::wstring(list.Get(1)), std::wstring(1000, L'z'));
}

TEST(StringList, ClearIsIdempotentAndListIsReusable)
{
    StringList list;
    list.Add(L"one");
    // Clear frees both tables and the pool; a later Add starts again at 256 offsets and 1024
    // characters.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CharsUsed(), 0);
    EXPECT_EQ(list.CharCapacity(), 0);
    EXPECT_EQ(list.OffsetCapacity(), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    list.Clear();
    EXPECT_EQ(list.Add(L"two"), 0);
    EXPECT_STREQ(list.Get(0), L"two");
    EXPECT_EQ(list.OffsetCapacity(), 256);
    EXPECT_EQ(list.CharCapacity(), 1024);
}

TEST(StringBuffer, NeverAssignedReadsEmpty)
{
    StringBuffer buffer;
    // Value is never null, even before any storage exists.
    ASSERT_NE(buffer.Value(), nullptr);
    EXPECT_STREQ(buffer.Value(), L"");
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Capacity(), 0);
}

TEST(StringBuffer, AppendToNewBufferWorksLikeAssign)
{
    StringBuffer buffer;
    ASSERT_NE(buffer.Append(L"abc"), 0);
    EXPECT_STREQ(buffer.Value(), L"abc");
    EXPECT_EQ(buffer.Length(), 3);
    // The first Append allocates the initial 256 characters just as Assign would.
    EXPECT_EQ(buffer.Capacity(), 256);
}

TEST(StringBuffer, AssignAndAppendWithCounts)
{
    StringBuffer buffer;
    buffer.Assign(L"hello world", 5);
    EXPECT_STREQ(buffer.Value(), L"hello");
    EXPECT_EQ(buffer.Length(), 5);
    // A count limits how many characters are taken, so only the comma is appended here.
    buffer.Append(L", there", 1);
    EXPECT_STREQ(buffer.Value(), L"hello,");
    buffer.Append(L" you");
    EXPECT_STREQ(buffer.Value(), L"hello, you");
    EXPECT_EQ(buffer.Length(), 10);
    buffer.AppendChar(L'!');
    EXPECT_STREQ(buffer.Value(), L"hello, you!");
    buffer.Assign(L"x");
    EXPECT_STREQ(buffer.Value(), L"x");
    EXPECT_EQ(buffer.Length(), 1);
    // A count past the text's end stops at its terminator.
    buffer.Assign(L"ab", 50);
    EXPECT_STREQ(buffer.Value(), L"ab");
    EXPECT_EQ(buffer.Length(), 2);
}

TEST(StringBuffer, NullTextChangesNothing)
{
    StringBuffer buffer;
    // Assigning null answers 0 and allocates nothing; later null Assign and Append leave the text
    // as it was.
    EXPECT_EQ(buffer.Assign(nullptr), 0);
    EXPECT_EQ(buffer.Capacity(), 0);
    buffer.Assign(L"keep");
    buffer.Assign(nullptr);
    buffer.Append(nullptr);
    EXPECT_STREQ(buffer.Value(), L"keep");
}

TEST(StringBuffer, GrowsByStepKeepingTextAndRoomForTerminator)
{
    StringBuffer buffer;
    std::wstring expected;
    for (int i = 0; i < 300; ++i) {
        buffer.AppendChar(static_cast<wchar_t>(L'a' + i % 26));
        expected += static_cast<wchar_t>(L'a' + i % 26);
        if (i == 254) {
            EXPECT_EQ(buffer.Capacity(), 256); // 255 characters + terminator
        }
        if (i == 255) {
            EXPECT_EQ(buffer.Capacity(), 512); // 256 characters need index 256
        }
    }
    EXPECT_EQ(std::wstring(buffer.Value()), expected);
    EXPECT_EQ(buffer.Length(), 300);
    // Assign of exactly 256 characters needs index 256 for the terminator.
    StringBuffer exact;
    exact.Assign(std::wstring(256, L'q').c_str());
    EXPECT_EQ(exact.Capacity(), 512);
}

TEST(StringBuffer, AppendOfItsOwnTextSurvivesGrowth)
{
    StringBuffer buffer;
    buffer.Assign(std::wstring(200, L'm').c_str());
    // The buffer holds 200 characters in 256, so appending its own text needs 512 and the source
    // moves during the call; the result must still be 400 copies of m.
    buffer.Append(buffer.Value());
    EXPECT_EQ(buffer.Length(), 400);
    EXPECT_EQ(std::wstring(buffer.Value()), std::wstring(400, L'm'));
}

TEST(StringBuffer, FreeIsIdempotent)
{
    StringBuffer buffer;
    buffer.Assign(L"abc");
    // After Free, Value reads empty again and the buffer can be used as new.
    buffer.Free();
    EXPECT_STREQ(buffer.Value(), L"");
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Capacity(), 0);
    buffer.Free();
    buffer.Append(L"d");
    EXPECT_STREQ(buffer.Value(), L"d");
}

TEST(ByteBuffer, EnsureMinimumFromEmpty)
{
    struct Case {
        int step;
        int size;
    };
    // From empty, the size becomes the smallest multiple of the step above 4096: 4096 gives 8192,
    // 1024 gives 5120, 3000 gives 6000, 1 gives 4097, and a step already above 4096 is used as it
    // is.
    const Case cases[] = {{4096, 8192}, {1024, 5120}, {4097, 4097}, {5000, 5000}, {3000, 6000}, {1, 4097}};
    for (const Case& c : cases) {
        ByteBuffer buffer(c.step);
        ASSERT_NE(buffer.EnsureMinimum(), 0);
        EXPECT_EQ(buffer.Size(), c.size) << "step " << c.step;
        EXPECT_NE(buffer.Data(), nullptr);
    }
}

TEST(ByteBuffer, EnsureMinimumKeepsContentsAndStopsAbove4096)
{
    ByteBuffer buffer(1000);
    // EnsureSize gives exactly 2000 bytes; EnsureMinimum then grows to 5000, the first multiple of
    // 1000 above 4096, keeping the bytes, and a second call changes neither size nor address.
    ASSERT_NE(buffer.EnsureSize(2000), 0);
    EXPECT_EQ(buffer.Size(), 2000);
    memset(buffer.Data(), 0x5A, 2000);
    ASSERT_NE(buffer.EnsureMinimum(), 0);
    EXPECT_EQ(buffer.Size(), 5000);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer.Data());
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << i;
    const void* data = buffer.Data();
    ASSERT_NE(buffer.EnsureMinimum(), 0);
    EXPECT_EQ(buffer.Size(), 5000);
    EXPECT_EQ(buffer.Data(), data);
}

TEST(ByteBuffer, FreeIsIdempotent)
{
    ByteBuffer buffer(4096);
    buffer.EnsureMinimum();
    buffer.Free();
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Data(), nullptr);
    buffer.Free();
    buffer.EnsureMinimum();
    // After Free the next EnsureMinimum allocates afresh, 8192 bytes for step 4096.
    EXPECT_EQ(buffer.Size(), 8192);
}

// ---- TextPool ------------------------------------------------------------------

TEST(TextPool, TextsKeepTheirAddressWhileManyBlocksFillUp)
{
    TextPool pool;
    std::vector<const wchar_t*> kept;
    std::vector<std::wstring> wanted;
    // Five thousand texts of varied length fill many blocks; each address handed out must still
    // read its own text at the end.
    for (int i = 0; i < 5000; ++i) {
        wanted.push_back(std::wstring(static_cast<size_t>(1 + i % 40), static_cast<wchar_t>(L'a' + i % 26)) +
                         std::to_wstring(i));
        kept.push_back(pool.Add(wanted.back().c_str()));
        ASSERT_NE(kept.back(), nullptr);
    }
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(std::wstring(kept[i]), wanted[i]) << i;
}

TEST(TextPool, ALongTextGetsABlockOfItsOwnAndTheOthersGoOn)
{
    TextPool pool;
    const wchar_t* before = pool.Add(L"before");
    const std::wstring longText(40000, L'x');
    // The long text gets a block of its own, so "after" goes on right behind "before" (7
    // characters with its terminator), and CharsUsed counts all three texts with their
    // terminators.
    const wchar_t* big = pool.Add(longText.c_str());
    const wchar_t* after = pool.Add(L"after");
    ASSERT_NE(big, nullptr);
    EXPECT_STREQ(before, L"before");
    EXPECT_EQ(std::wstring(big), longText);
    EXPECT_STREQ(after, L"after");
    EXPECT_EQ(after, before + 7) << "the short texts share their block";
    EXPECT_EQ(pool.CharsUsed(), 7 + 40001 + 6);
}

TEST(TextPool, EmptyAndNullTextsTakeNoRoom)
{
    TextPool pool;
    // Empty and null texts both give "" and use no room.
    EXPECT_STREQ(pool.Add(L""), L"");
    EXPECT_STREQ(pool.Add(nullptr), L"");
    EXPECT_STREQ(pool.Share(nullptr), L"");
    EXPECT_EQ(pool.CharsUsed(), 0);
}

TEST(TextPool, ShareKeepsEqualTextsOnceAndAddDoesNot)
{
    TextPool pool;
    std::wstring text = L"O:BAG:SYD:(A;;0xf0007;;;SY)";
    // Share answers the address kept for equal text; changing one character gives a different
    // text, restoring it finds the first address again, and Add always makes a new copy.
    const wchar_t* first = pool.Share(text.c_str());
    text[0] = L'X';
    const wchar_t* other = pool.Share(text.c_str());
    text[0] = L'O';
    EXPECT_EQ(pool.Share(text.c_str()), first);
    EXPECT_NE(other, first);
    EXPECT_NE(pool.Add(text.c_str()), first);
    EXPECT_STREQ(first, L"O:BAG:SYD:(A;;0xf0007;;;SY)");
    // Past the first table size, every shared text is still found.
    std::vector<const wchar_t*> shared;
    for (int i = 0; i < 500; ++i)
        shared.push_back(pool.Share(std::to_wstring(i).c_str()));
    // Each of the 500 texts shared above must be found again at the address first given for it.
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(pool.Share(std::to_wstring(i).c_str()), shared[static_cast<size_t>(i)]) << i;
}

TEST(TextPool, TakeFromKeepsBothPoolsTextsWhereTheyAre)
{
    TextPool pool;
    const wchar_t* own = pool.Add(L"own");
    const wchar_t* taken;
    {
        TextPool other;
        for (int i = 0; i < 20000; ++i)
            other.Add(L"filler text");
        taken = other.Share(L"taken");
        // TakeFrom moves the other pool's blocks into this one, so the address taken from the
        // other pool stays valid after it is destroyed, while the other pool is left empty and
        // still usable.
        pool.TakeFrom(other);
        EXPECT_EQ(other.CharsUsed(), 0);
        EXPECT_STREQ(other.Share(L"taken"), L"taken");
    }
    EXPECT_STREQ(own, L"own");
    EXPECT_STREQ(taken, L"taken");
    // 4 for "own", 20000 × 12 for each "filler text" with its terminator, and 6 for "taken".
    EXPECT_EQ(pool.CharsUsed(), 4 + 20000 * 12 + 6);
    const wchar_t* next = pool.Add(L"next");
    EXPECT_EQ(next, own + 4) << "new texts go on in the pool's own block";
}

TEST(TextPool, ClearFreesAndThePoolIsReusable)
{
    TextPool pool;
    pool.Share(L"one");
    // Clearing twice is harmless, and sharing afterwards still keeps equal texts once.
    pool.Clear();
    pool.Clear();
    EXPECT_EQ(pool.CharsUsed(), 0);
    const wchar_t* two = pool.Share(L"one");
    EXPECT_STREQ(two, L"one");
    EXPECT_EQ(pool.Share(L"one"), two);
}

} // namespace
