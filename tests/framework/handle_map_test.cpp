// Binding objects to window handles: slot reuse, growth, and the maps the
// real dialogs go through.
#include "ui/handle_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "gui_support.h"
#include "test_dialogs.h"

namespace {

HWND FakeHandle(int n)
{
    // Distinct, non-null values 4 apart that are never real windows. The map only stores and
    // compares them.
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + n * 4));
}

// Growth happens in steps of 8. Objects 1 to 8 fit in 8 slots, the ninth raises that to 16 and the
// seventeenth to 24.
TEST(HandleMap, StartsEmptyAndGrowsByEightPairs)
{
    HandleMap map;
    EXPECT_EQ(map.Slots(), 0);
    EXPECT_EQ(map.Step(), 8);
    int objects[17];
    const int expectedSlots[17] = {8, 8, 8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 24};
    for (int i = 0; i < 17; ++i) {
        ASSERT_TRUE(map.Add(&objects[i], FakeHandle(i)));
        EXPECT_EQ(map.Slots(), expectedSlots[i]) << "after " << i + 1 << " objects";
    }
    // The copy into the bigger block kept every earlier pair.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(map.Find(FakeHandle(i)), &objects[i]);
}

TEST(HandleMap, FreedPairIsReusedBeforeGrowing)
{
    HandleMap map;
    int objects[9];
    for (int i = 0; i < 8; ++i)
        map.Add(&objects[i], FakeHandle(i));
    // Removing object 3 frees its pair, so the ninth Add fills that pair and Slots stays 8.
    map.Remove(&objects[3]);
    EXPECT_EQ(map.Find(FakeHandle(3)), nullptr);
    EXPECT_EQ(map.Used(), 7);

    map.Add(&objects[8], FakeHandle(8));
    EXPECT_EQ(map.Slots(), 8);
    EXPECT_EQ(map.Find(FakeHandle(8)), &objects[8]);
    EXPECT_EQ(map.Used(), 8);
}

// Nine adds grow the map to 16 slots. Removing all nine brings Used to 0 but leaves 16.
TEST(HandleMap, RemoveNeverShrinks)
{
    HandleMap map;
    int objects[9];
    for (int i = 0; i < 9; ++i)
        map.Add(&objects[i], FakeHandle(i));
    for (int i = 0; i < 9; ++i)
        map.Remove(&objects[i]);
    EXPECT_EQ(map.Slots(), 16);
    EXPECT_EQ(map.Used(), 0);
}

TEST(HandleMap, RebindingAnObjectReplacesItsHandle)
{
    HandleMap map;
    int object = 0;
    map.Add(&object, FakeHandle(1));
    // Adding an already bound object replaces its handle instead of adding a second pair.
    map.Add(&object, FakeHandle(2));
    EXPECT_EQ(map.Used(), 1);
    EXPECT_EQ(map.Find(FakeHandle(1)), nullptr);
    EXPECT_EQ(map.Find(FakeHandle(2)), &object);
    map.Remove(&object);
    EXPECT_EQ(map.Find(FakeHandle(2)), nullptr);
}

TEST(HandleMap, AReusedHandleReachesOnlyItsNewObject)
{
    HandleMap map;
    int oldObject = 0;
    int newObject = 0;
    map.Add(&oldObject, FakeHandle(5));
    // A second object on the same handle takes over the pair, so the old object is no longer
    // found.
    map.Add(&newObject, FakeHandle(5));
    EXPECT_EQ(map.Find(FakeHandle(5)), &newObject);
    EXPECT_EQ(map.Used(), 1);
}

TEST(HandleMap, NullsAreNeverFound)
{
    HandleMap map;
    int object = 0;
    // A null object is refused. Find and Remove with null leave the one real pair untouched.
    EXPECT_FALSE(map.Add(nullptr, FakeHandle(1)));
    map.Add(&object, FakeHandle(1));
    EXPECT_EQ(map.Find(nullptr), nullptr);
    map.Remove(nullptr);
    EXPECT_EQ(map.Used(), 1);
}

TEST(DialogMapSlots, TwentyModalDialogsOneAfterAnotherKeepEightSlots)
{
    // DialogMap is shared by every dialog in the process and may already have grown, so the check
    // compares against the earlier counts.
    const int before = DialogMap().Slots();
    const int usedBefore = DialogMap().Used();
    for (int i = 0; i < 20; ++i) {
        FormDialog dialog;
        HWND seen = nullptr;
        RunModal(dialog, nullptr, [&](HWND handle) {
            seen = handle;
            EXPECT_EQ(DialogMap().Find(handle), &dialog);
            Click(handle, IDCANCEL);
        });
        ASSERT_NE(seen, nullptr);
        // Closed: the handle no longer leads to the object.
        EXPECT_EQ(DialogMap().Find(seen), nullptr);
        EXPECT_EQ(dialog.Handle(), nullptr);
    }
    EXPECT_EQ(DialogMap().Slots(), std::max(before, 8));
    EXPECT_EQ(DialogMap().Used(), usedBefore);
}

TEST(DialogMapSlots, NineLiveDialogsGrowTheMapToSixteen)
{
    // No dialog from an earlier test may still be bound, so the nine below make Used exactly 9 and
    // need a second block of 8.
    ASSERT_LE(DialogMap().Used(), 0);
    std::unique_ptr<FormDialog> dialogs[9];
    for (auto& dialog : dialogs) {
        dialog.reset(new FormDialog);
        ASSERT_TRUE(dialog->Create(nullptr));
    }
    EXPECT_EQ(DialogMap().Slots(), 16);
    EXPECT_EQ(DialogMap().Used(), 9);
    for (auto& dialog : dialogs)
        EXPECT_EQ(DialogMap().Find(dialog->Handle()), dialog.get());

    // Destroying an object unbinds it even while its window still exists.
    HWND orphan = dialogs[4]->Handle();
    // Resetting the pointer destroys the object while its window stays open.
    dialogs[4].reset();
    EXPECT_EQ(DialogMap().Find(orphan), nullptr);
    SendMessageW(orphan, WM_COMMAND, IDOK, 0);  // must not reach the destroyed object
    DestroyWindow(orphan);

    for (auto& dialog : dialogs) {
        if (dialog)
            DestroyWindow(dialog->Handle());
    }
    // Once the other eight windows are destroyed no pair is in use, yet the 16 slots remain.
    EXPECT_EQ(DialogMap().Used(), 0);
    EXPECT_EQ(DialogMap().Slots(), 16);
}

}  // namespace
