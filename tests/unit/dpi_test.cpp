/*
 * Checks the DPI helpers: ScaleToDpi turns a value meant for 96 DPI into pixels at a given DPI,
 * ScaleFromDpi turns pixels back, and RescaleForDpi moves a value between two DPIs.
 * ColumnPixelsFromStored and QuickFilterPaneHeight from the main window rules apply these to
 * stored column widths and to the filter pane. Rounding is half away from zero, a zero or missing
 * DPI leaves values unchanged, and converting back keeps nonzero values nonzero. SystemDpi,
 * WindowDpi and SystemFontForDpi read the running system, so their test checks relations between
 * answers rather than fixed numbers.
 */
#include "util/dpi.h"

#include <gtest/gtest.h>

#include "app/window/main_window_rules.h"

namespace {

TEST(ScaleToDpi, Table)
{
    struct Case {
        int value;
        int dpi;
        int scaled;
    };
    // The result is value × dpi / 96, rounded half away from zero: 150 at 120 gives 187.5, which
    // becomes 188.
    const Case cases[] = {
        {150, 96, 150},
        {150, 144, 225},
        {150, 192, 300},
        {150, 120, 188},  // 187.5 rounds up
        {23, 144, 35},    // 34.5 rounds up
        {-11, 144, -17},  // font heights: 16.5 away from zero
        {-12, 144, -18},
        {0, 144, 0},
        {1, 72, 1},       // 0.75
        {1, 47, 0},       // 0.49
        {2000, 480, 10000},
        {350, 0, 350},    // no DPI known: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

TEST(ScaleFromDpi, TableAndRoundTrip)
{
    struct Case {
        int pixels;
        int dpi;
        int stored;
    };
    // Pixels × 96 / dpi, rounded: 226 at 144 gives 150.67, stored as 151, while 1 at 192 gives 0.5
    // and stays 1.
    const Case cases[] = {
        {225, 144, 150},
        {226, 144, 151},  // 150.67
        {300, 192, 150},
        {188, 120, 150},  // 150.4
        {1, 144, 1},      // a shown column stays shown
        {1, 192, 1},
        {-1, 192, -1},
        {0, 192, 0},      // a hidden one stays hidden
        {-18, 144, -12},
        {77, 96, 77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleFromDpi(c.pixels, c.dpi), c.stored) << c.pixels << " at " << c.dpi;

    // Stored, shown at another DPI and stored again: the same number.
    for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
        for (int stored = 0; stored < kMaxStoredColumnWidth; ++stored) {
            const int pixels = ColumnPixelsFromStored(stored, dpi);
            ASSERT_EQ(ScaleFromDpi(pixels, dpi), stored) << stored << " at " << dpi;
        }
    }
}

TEST(RescaleForDpi, Table)
{
    struct Case {
        int value;
        int from;
        int to;
        int rescaled;
    };
    // The result is value × to / from: 225 from 144 to 192 gives 300, and 1 from 192 to 96 gives
    // 0.5, kept at 1; a zero or negative DPI on either side leaves the value as it is.
    const Case cases[] = {
        {225, 144, 96, 150},
        {150, 96, 144, 225},
        {225, 144, 192, 300},
        {300, 192, 144, 225},
        {1, 192, 96, 1},  // never hidden by scaling
        {0, 96, 192, 0},
        {40, 144, 144, 40},
        {40, 0, 144, 40},
        {40, 144, -1, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RescaleForDpi(c.value, c.from, c.to), c.rescaled) << c.value << " " << c.from << "->" << c.to;
}

TEST(ColumnPixelsFromStored, OutOfRangeValuesStayOutOfRange)
{
    struct Case {
        int stored;
        int dpi;
        int pixels;
    };
    // Widths below 2000 are scaled, 2000 and above become kUnusedColumnWidth at any DPI, and zero
    // and negative values pass through unscaled.
    const Case cases[] = {
        {100, 96, 100},
        {100, 144, 150},
        {1999, 96, 1999},
        {1999, 192, 3998},            // shown wider than any stored width may be
        {2000, 96, kUnusedColumnWidth},
        {2000, 48, kUnusedColumnWidth},
        {32767, 144, kUnusedColumnWidth},
        {0, 144, 0},
        {-5, 144, -5},                // negative: hidden in exports, never applied
        {-32768, 192, -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnPixelsFromStored(c.stored, c.dpi), c.pixels) << c.stored << " at " << c.dpi;
}

TEST(NearestImageSize, Table)
{
    // Each wanted size picks the closest strip, and a tie goes to the larger one; sizes below 16
    // or above 32 pick the end strips, and with no strips the wanted size comes back unchanged.
    const int strips[] = {16, 24, 32};
    struct Case {
        int wanted;
        int nearest;
    };
    const Case cases[] = {
        {16, 16}, {18, 16}, {20, 24},  // halfway: the larger
        {24, 24}, {27, 24}, {28, 32}, {30, 32}, {40, 32}, {64, 32}, {8, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestImageSize(c.wanted, strips, 3), c.nearest) << c.wanted;
    EXPECT_EQ(NearestImageSize(20, strips, 0), 20);
    // The strip for each usual scaling of a 16-pixel image.
    const int dpis[] = {96, 120, 144, 168, 192, 240};
    const int expected[] = {16, 24, 24, 32, 32, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(NearestImageSize(ScaleToDpi(16, dpis[i]), strips, 3), expected[i]) << dpis[i];
}

TEST(SystemDpi, AnswersAPositiveDpi)
{
    // The system's own DPI varies by machine, so only a lower bound is checked.
    const int system = SystemDpi();
    EXPECT_GE(system, 72);
    // A window that does not exist: the system's DPI.
    EXPECT_EQ(WindowDpi(nullptr), system);
    LOGFONTW icon = {};
    ASSERT_TRUE(SystemFontForDpi(SystemFontKind::IconTitle, system, &icon));
    LOGFONTW larger = {};
    ASSERT_TRUE(SystemFontForDpi(SystemFontKind::IconTitle, system * 2, &larger));
    // Doubling the DPI must about double the font height; one unit of slack allows for rounding.
    EXPECT_NEAR(larger.lfHeight, 2 * icon.lfHeight, 1);
    LOGFONTW status = {};
    EXPECT_TRUE(SystemFontForDpi(SystemFontKind::Status, system, &status));
    EXPECT_NE(status.lfHeight, 0);
}

TEST(QuickFilterPaneHeight, MarginsScaleWithTheDpi)
{
    struct Case {
        bool pane;
        int groupBottom;
        int dpi;
        int height;
    };
    // With the pane, each height is groupBottom plus a margin of 6 at 96 DPI scaled to the DPI: 44
    // + 6, 57 + 9, 80 + 12; without it, 220 at 96 DPI scales to 330 at 144.
    const Case cases[] = {
        {true, 44, 96, 50},
        {true, 57, 144, 66},
        {true, 80, 192, 92},
        {false, 0, 96, 220},
        {false, 0, 144, 330},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickFilterPaneHeight(true, c.pane, c.groupBottom, c.dpi), c.height) << c.dpi;
    // When the first argument is false the height is 0, whatever the others are.
    EXPECT_EQ(QuickFilterPaneHeight(false, true, 80, 192), 0);
}

}  // namespace
