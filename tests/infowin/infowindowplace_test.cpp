// The shared steps of the information windows that need no window.
#include <windows.h>

#include <gtest/gtest.h>

#include "game/infowin/infowindowplace.h"

namespace {

TEST(InfoWindowSteps, TheListsRowHeightAnswersOnlyItsOwnListsMeasure)
{
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = 1000;
    measure.itemHeight = 13;
    WindowMessage m{WM_MEASUREITEM, 1000, reinterpret_cast<LPARAM>(&measure), 0};
    EXPECT_TRUE(answerListRowHeight(m, 1000, 18));
    EXPECT_EQ(measure.itemHeight, 18u);
    EXPECT_EQ(m.result, TRUE);

    // Another control's measure is left to the window.
    measure.CtlID = 1003;
    measure.itemHeight = 13;
    WindowMessage other{WM_MEASUREITEM, 1003, reinterpret_cast<LPARAM>(&measure), 0};
    EXPECT_FALSE(answerListRowHeight(other, 1000, 18));
    EXPECT_EQ(measure.itemHeight, 13u);
    EXPECT_EQ(other.result, 0);

    // Another message, or a measure without its record, is not one.
    measure.CtlID = 1000;
    WindowMessage size{WM_SIZE, 0, reinterpret_cast<LPARAM>(&measure), 0};
    EXPECT_FALSE(answerListRowHeight(size, 1000, 18));
    EXPECT_EQ(measure.itemHeight, 13u);
    WindowMessage empty{WM_MEASUREITEM, 1000, 0, 0};
    EXPECT_FALSE(answerListRowHeight(empty, 1000, 18));
}

}  // namespace
