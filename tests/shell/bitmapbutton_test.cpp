// Picture buttons: the cells each class cuts from its strip, the face each
// state shows, the one report of a missing strip, the shared picture cache
// and the buttons drawn over a background or straight from a shared picture.
#include "framework/app.h"
#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/settings.h"
#include "game/data/datapath.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/imagebuttons.h"
#include "game/shell/sharedbitmaps.h"
#include "tests/shell/testgame.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tests/support/testmessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bundled strips of the program folder.
class ProgramBitmaps : public testing::Test {
protected:
    // Held as a member, so it is built before each test body and destroyed after it; the strips
    // that the test's buttons and Strip objects load are looked up in between.
    ScopedProgramDataFolder data_;
};

// A face drawn into a memory picture of the button's size, as the owner's
// WM_DRAWITEM would have it drawn.
class Canvas {
public:
    // The bitmap is made compatible with the screen, not with the memory DC: a new memory DC holds
    // a one-by-one monochrome bitmap, and a bitmap compatible with that would lose the colours the
    // tests compare.
    Canvas(int width, int height) : dc_(nullptr), width_(width), height_(height)
    {
        HDC screen = GetDC(nullptr);
        bitmap_.createCompatible(screen, width, height);
        ReleaseDC(nullptr, screen);
        dc_.select(bitmap_.handle());
        // This near-black colour marks pixels that nothing has drawn on. Tests look for it to
        // prove that a button left the canvas alone.
        clear(RGB(1, 2, 3));
    }
    // Takes the last column and row, not the size: a canvas of 80 x 24 is filled from (0, 0) to
    // (79, 23).
    void clear(COLORREF colour) { dc_.fillRect(0, 0, width_ - 1, height_ - 1, colour); }
    // Calls the handler directly, without a parent window or a paint cycle. The item state is
    // exactly what the test passes, so a button can be drawn as disabled or focused while its
    // window is neither.
    void draw(ktCWindow& control, UINT state)
    {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.hwndItem = control.hwnd;
        item.itemState = state;
        item.hDC = dc_.hdc;
        item.rcItem = {0, 0, width_, height_};
        control.onDrawItem(&item);
    }
    COLORREF at(int x, int y) { return GetPixel(dc_.hdc, x, y); }
    HDC hdc() { return dc_.hdc; }
    // Every pixel equals the strip's cell at (cellX, cellY).
    bool showsCell(HDC strip, int cellX, int cellY)
    {
        // Compares exact colours and stops at the first difference. A cell that reaches beyond the
        // strip reads as CLR_INVALID, which no pixel inside the canvas equals, so a wrong cell
        // position fails instead of matching by chance.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != GetPixel(strip, cellX + x, cellY + y)) return false;
        return true;
    }

private:
    ktCMemoryDC dc_;
    ktCBitmap bitmap_;
    int width_, height_;
};

// A strip loaded whole, to compare faces with.
class Strip {
public:
    // The path is worked out here, at construction, so the data folder must already be in place
    // when a Strip is made.
    explicit Strip(const char* name) : dc_(nullptr)
    {
        bitmap_.loadFile(dataPath(name, DataFolderBitmap).c_str());
        dc_.select(bitmap_.handle());
    }
    HDC dc() { return dc_.hdc; }

private:
    ktCMemoryDC dc_;
    ktCBitmap bitmap_;
};

// Compares a class's whole face description with the expected one. Cells are the top left corners
// within the strip; the width and height apply to each look alike.
void expectFaces(const ButtonFaces& f, const char* strip, int w, int h, ButtonCell normal, ButtonCell pressed,
                 ButtonCell disabled, ButtonCell focus, bool keep, bool hover)
{
    EXPECT_STREQ(f.strip, strip);
    EXPECT_EQ(f.width, w);
    EXPECT_EQ(f.height, h);
    EXPECT_EQ(f.normal.x, normal.x);
    EXPECT_EQ(f.normal.y, normal.y);
    EXPECT_EQ(f.pressed.x, pressed.x);
    EXPECT_EQ(f.pressed.y, pressed.y);
    EXPECT_EQ(f.disabled.x, disabled.x);
    EXPECT_EQ(f.disabled.y, disabled.y);
    EXPECT_EQ(f.focus.x, focus.x);
    // A negative x means the class has no focus face. Its y then carries no meaning and is not
    // compared.
    if (focus.x >= 0) {
        EXPECT_EQ(f.focus.y, focus.y);
    }
    EXPECT_EQ(f.keepPressedLook, keep);
    EXPECT_EQ(f.focusOnHover, hover);
}

// Stands for "no focus face" in the expectations below; only the negative x counts.
constexpr ButtonCell kNone{-1, 0};

}  // namespace

// The cell tables are static functions that answer without a window or a loaded picture, so this
// test needs neither. The indices are picked where the position does not simply follow from index
// times width, or where the size changes with the index.
TEST(ButtonCells, TheIrregularClassesFindTheirCellsByIndex)
{
    SCOPED_TRACE("two columns in bands");
    // The pressed look lies beside the normal one here, two button widths to the right: 592 + 2 *
    // 32 = 656, in the same row. The disabled look reuses the normal cell.
    expectFaces(VNQCPanelButton32x20::facesFor(3), "panel_btn.bmp", 32, 20, {592, 36}, {656, 36}, {592, 36}, kNone,
                false, false);
    SCOPED_TRACE("tool buttons");
    expectFaces(VNQCToolButton80x22::facesFor(1), "tool_btn.bmp", 80, 22, {80, 0}, {80, 22}, {80, 44}, kNone, false,
                false);
    // Index 2 does not follow at 2 * 80 = 160. The 160-wide button of index 0 begins at 280 and
    // ends at 440, and this cell starts right after it.
    expectFaces(VNQCToolButton80x22::facesFor(2), "tool_btn.bmp", 80, 22, {440, 0}, {440, 22}, {440, 44}, kNone,
                true, false);
    expectFaces(VNQCToolButton160x22::facesFor(0), "tool_btn.bmp", 160, 22, {280, 0}, {280, 22}, {280, 44}, kNone,
                false, false);
    // The second wide button is not next to the first, which would put it at 440; that place
    // belongs to the 80-wide button checked above.
    expectFaces(VNQCToolButton160x22::facesFor(1), "tool_btn.bmp", 160, 22, {1240, 0}, {1240, 22}, {1240, 44}, kNone,
                false, false);
    SCOPED_TRACE("weapon list");
    // 3 * 48 would be 144, yet the cell is at 360: the position cannot be computed from this
    // button's own width.
    expectFaces(VNQCWeaponListButton::facesFor(3), "list_weap.bmp", 48, 24, {360, 0}, {360, 24}, {360, 24}, kNone,
                false, false);
    SCOPED_TRACE("edit buttons");
    // The looks are 32 rows apart although the button is only 24 high, so the row step must not be
    // taken from the height.
    expectFaces(VNQCEditButton::facesFor(4), "Q3-edit_btn.bmp", 48, 24, {192, 0}, {192, 32}, {192, 32}, kNone, true,
                false);
    // The same class changes size with its index. Normal, focus and pressed follow each other by
    // the height of 32 (180, 212, 244), but the disabled look sits apart at 480.
    expectFaces(VNQCEditButton::facesFor(8), "Q3-edit_btn.bmp", 96, 32, {192, 180}, {192, 244}, {192, 480},
                {192, 212}, false, true);
    expectFaces(VNQCEditButton::facesFor(14), "Q3-edit_btn.bmp", 200, 20, {118, 104}, {118, 124}, {118, 124}, kNone,
                false, false);
    SCOPED_TRACE("auto-move and merge");
    expectFaces(VNQCAutoMoveButton::facesFor(2), "automove_sub.bmp", 64, 24, {128, 0}, {128, 24}, {128, 0}, kNone,
                true, false);
    // The first widths give 2 * 64 = 128 for index 2; index 4 is 88 wide and has its own start at
    // 280.
    expectFaces(VNQCAutoMoveButton::facesFor(4), "automove_sub.bmp", 88, 24, {280, 0}, {280, 24}, {280, 0}, kNone,
                true, false);
    expectFaces(VNQCMergeButton::facesFor(1), "btn_merge.bmp", 20, 20, {20, 0}, {20, 20}, {20, 0}, kNone, false,
                false);
    expectFaces(VNQCMergeButton::facesFor(3), "btn_merge.bmp", 88, 24, {128, 0}, {128, 24}, {128, 0}, kNone, false,
                false);
    SCOPED_TRACE("stored-troop registration");
    expectFaces(VNQCMyTroopButton::facesFor(5), "Q3-edit_btn.bmp", 44, 24, {220, 340}, {220, 364}, {220, 364},
                kNone, true, false);
    // In this band the four looks are consecutive: 340 normal, 372 focus, 404 pressed, 436
    // disabled.
    expectFaces(VNQCMyTroopButton::facesFor(7), "Q3-edit_btn.bmp", 96, 32, {404, 340}, {404, 404}, {404, 436},
                {404, 372}, false, true);
    // Shares the rows of the edit button of index 8, including the distant disabled look at 480,
    // one 96-pixel column further right: 192 + 96 = 288.
    expectFaces(VNQCMyTroopButton::facesFor(9), "Q3-edit_btn.bmp", 96, 32, {288, 180}, {288, 244}, {288, 480},
                {288, 212}, false, true);
    expectFaces(VNQCMyTroopButton::facesFor(16), "Q3-edit_btn.bmp", 200, 20, {64, 388}, {64, 408}, {64, 408}, kNone,
                false, false);
    SCOPED_TRACE("the index picks the strip");
    // The pressed look is two heights below the normal one: 176 + 2 * 28 = 232. Index 5 keeps that
    // distance but reads another file, so the strip name has to be taken from the result and not
    // assumed per class.
    expectFaces(VNQCPanelButton64x28::facesFor(0), "panel_btn.bmp", 64, 28, {600, 176}, {600, 232}, {600, 176},
                kNone, true, false);
    expectFaces(VNQCPanelButton64x28::facesFor(5), "Q3-stra_w.bmp", 64, 28, {216, 0}, {216, 56}, {216, 0}, kNone,
                true, false);
}

TEST(ButtonCells, ClassesWithOneFixedCellIgnoreTheirIndex)
{
    // The name is only for the failure message; the function pointer works because facesFor is
    // static and has the same signature in these classes.
    struct Case {
        const char* name;
        ButtonFaces (*faces)(int);
    };
    const Case cases[] = {{"env 160", VNQCEnvButton160x24::facesFor},     {"info 56 B", VNQCInfoButton56x24B::facesFor},
                          {"panel 240", VNQCPanelButton240x24::facesFor}, {"edit 96", VNQCEditButton96x24::facesFor},
                          {"income", VNQCIncomeButton::facesFor},         {"backed", VNQCEventBackedButton88x24::facesFor},
                          {"entry", VNQCCountryEntryButton::facesFor}};
    for (const Case& c : cases) {
        // Two indices far apart: a class that multiplied its index by the width would move by
        // seven columns between them.
        ButtonFaces a = c.faces(0), b = c.faces(7);
        EXPECT_EQ(a.normal.x, b.normal.x) << c.name;
        EXPECT_EQ(a.pressed.x, b.pressed.x) << c.name;
    }
    // A non-zero index still gives the one fixed cell. The rows are 36 apart: 480 normal, 516
    // focus, 552 pressed.
    expectFaces(VNQCCountryEntryButton::facesFor(3), "country.bmp", 104, 36, {216, 480}, {216, 552}, {216, 480},
                {216, 516}, false, true);
    expectFaces(VNQCEventBackedButton88x24::facesFor(2), "event.bmp", 88, 24, {768, 0}, {768, 48}, {768, 0},
                {768, 24}, false, true);
}

TEST_F(ProgramBitmaps, EachStateShowsItsFaceInOrderOfSelectionLatchDisabledAndFocus)
{
    TestHostWindow host;
    // Set up before the button, because the constructor loads the strip and would report a missing
    // one at once. The check at the end relies on this.
    MessageBoxInterceptor boxes;
    auto* button = new VNQCInfoButton80x24(&host, 2, 1001, 10, 10);
    ASSERT_TRUE(button->normalFace && button->pushedFace && button->disabledFace && button->focusFace);
    Strip strip("info_btn.bmp");
    Canvas canvas(80, 24);
    // Index 2 of 80-pixel columns: 2 * 80 = 160. The four looks are 24 rows apart, from 264 to
    // 336.
    const int x = 160;
    struct Case {
        const char* what;
        bool latched;
        UINT state;
        int y;
    };
    // The combined states settle the order: disabled wins over focus (336, not 288), and the latch
    // wins over disabled (312, not 336).
    const Case cases[] = {
        {"normal", false, 0, 264},
        {"selected", false, ODS_SELECTED, 312},
        {"disabled", false, ODS_DISABLED, 336},
        {"focused", false, ODS_FOCUS, 288},
        {"disabled and focused", false, ODS_DISABLED | ODS_FOCUS, 336},
        {"latched and disabled", true, ODS_DISABLED, 312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->setLatched(c.latched);
        // Wiped before each case, so a drawing that did nothing cannot pass on the face left by
        // the case before.
        canvas.clear(RGB(1, 2, 3));
        canvas.draw(*button, c.state);
        EXPECT_TRUE(canvas.showsCell(strip.dc(), x, c.y));
    }
    // The latch must go first, since a latched button shows its pressed face even when disabled.
    // After that the same disabled state gives row 264 instead of 336.
    button->setLatched(false);
    button->setKeepNormalWhenDisabled(true);
    canvas.draw(*button, ODS_DISABLED);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), x, 264));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ProgramBitmaps, AKeptPressedLookSkipsOneDrawAfterTheReleaseButNeverTheFirst)
{
    TestHostWindow host;
    auto* button = new VNQCPanelButton64x20(&host, 1, 1002, 10, 10);
    ASSERT_TRUE(button->keepPressedLook);
    Strip strip("panel_btn.bmp");
    Canvas canvas(64, 20);
    // A release before anything was drawn: the first drawing happens anyway.
    SendMessageA(button->hwnd, WM_LBUTTONUP, 0, 0);
    // Nothing has been drawn yet, so there is no pressed look to keep. Skipping this drawing would
    // leave the button blank.
    canvas.draw(*button, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 64, 0));
    canvas.draw(*button, ODS_SELECTED);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 64, 20));
    // Released (even outside the button): the next drawing leaves the pressed face.
    SendMessageA(button->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    // The canvas is deliberately not cleared: the drawing is skipped, and the check finds the
    // pressed pixels of the drawing before it. The skip is used up by this one call, so the next
    // drawing shows the normal face.
    canvas.draw(*button, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 64, 20));
    canvas.draw(*button, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 64, 0));
    // lastFace is a plain pointer to one of the button's own faces, so it can be compared by
    // address. The erase handling reads it too.
    EXPECT_EQ(button->lastFace, button->normalFace.get());
}

TEST_F(ProgramBitmaps, TheCountOverlayAndThePressedRecordOfTheToolButton)
{
    TestHostWindow host;
    auto* command = new VNQCCommandButton24x24(&host, 0, 1003, 10, 10);
    Strip strip("Q3-com_btn.bmp");
    Canvas canvas(24, 24);
    canvas.draw(*command, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 0, 0));
    // The flag and the number are separate: without the flag the drawing above shows the bare
    // face.
    command->showCount = 1;
    command->count = 7;
    canvas.draw(*command, 0);
    // One digit: 7 pixels wide, centred, the white inside (8, 5, 15, 19)
    // and its black outline around it.
    int white = 0, black = 0, whiteOutside = 0;
    // The box follows from centring a digit of 7 x 14 in 24 x 24: (24 - 7) / 2 = 8 and (24 - 14) /
    // 2 = 5, with right and bottom edges 15 and 19 exclusive. The zero count outside also needs a
    // face without pure white of its own.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            COLORREF p = canvas.at(x, y);
            if (p == RGB(255, 255, 255)) {
                ++white;
                if (x < 8 || x >= 15 || y < 5 || y >= 19) ++whiteOutside;
            }
            black += p == RGB(0, 0, 0);
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
    EXPECT_EQ(whiteOutside, 0);

    auto* tool = new VNQCToolButton80x22(&host, 0, 1004, 10, 40);
    // The canvas is smaller than this button, which does not matter: only the pressedSeen record
    // is checked here, not the pixels. A drawing with the selected state sets it, a normal one
    // leaves it at 0.
    canvas.draw(*tool, 0);
    EXPECT_EQ(tool->pressedSeen, 0);
    canvas.draw(*tool, ODS_SELECTED);
    EXPECT_EQ(tool->pressedSeen, 1);
}

TEST(ButtonStrips, AMissingStripIsReportedOnceForAllItsButtons)
{
    TempDir dir;
    // The new temporary folder has no strips, so the loads must fail. It has to be set before the
    // buttons are made, because they load in their constructors.
    setDataFolderOverride(dir.path());
    TestHostWindow host;
    MessageBoxInterceptor boxes;
    std::vector<VNQCButton24x20*> buttons;
    for (int i = 0; i < 4; ++i) buttons.push_back(new VNQCButton24x20(&host, i, 1100 + i, 30 * i, 0));
    auto* other = new VNQCButton28x20(&host, 0, 1200, 0, 40);
    // Done before the ASSERT below, which returns from the test when it fails and would skip this
    // call.
    setDataFolderOverride("");
    // Five buttons but two strips: the report is made once per file, not once per button.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes()[0].caption.find("btn24x20.bmp"), std::string::npos) << boxes.boxes()[0].caption;
    EXPECT_NE(boxes.boxes()[1].caption.find("btn28x20.bmp"), std::string::npos);
    // Faceless buttons still exist, draw nothing and still click.
    Canvas canvas(24, 20);
    // Without a face the drawing returns with the fill untouched, so (5, 5) keeps the marker
    // colour.
    canvas.draw(*buttons[2], 0);
    EXPECT_EQ(canvas.at(5, 5), RGB(1, 2, 3));
    EXPECT_TRUE(IsWindow(buttons[2]->hwnd));
    EXPECT_FALSE(other->normalFace);
}

TEST(SharedBitmaps, UsersShareOneLoadAndTheLastOneFreesIt)
{
    TempDir dir;
    setDataFolderOverride(dir.path());
    // The shared pictures are looked up in this subfolder. It must exist before the picture is
    // written into it further down.
    CreateDirectoryA(dir.file("zqbmp").c_str(), nullptr);
    MessageBoxInterceptor boxes;
    // Missing: one report however many windows ask.
    EXPECT_EQ(acquireSharedBitmap(SharedOccupation), nullptr);
    EXPECT_EQ(acquireSharedBitmap(SharedOccupation), nullptr);
    // A failed load is not counted as a use, so a caller that got null has nothing to give back.
    EXPECT_EQ(sharedBitmapUses(SharedOccupation), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].caption.find("occupation.bmp"), std::string::npos);

    BmpSpec picture;
    picture.bits = 24;
    picture.width = 8;
    picture.height = 4;
    dir.write("zqbmp\\occupation.bmp", makeBmp(picture));
    // The earlier failure does not stick: once the file is there, the same slot loads normally.
    ktCBitmap* first = acquireSharedBitmap(SharedOccupation);
    ASSERT_NE(first, nullptr);
    // The second request answers the same object and only raises the count to 2; two releases are
    // then needed to free it.
    EXPECT_EQ(acquireSharedBitmap(SharedOccupation), first);
    EXPECT_EQ(sharedBitmapUses(SharedOccupation), 2);
    releaseSharedBitmap(SharedOccupation);
    EXPECT_EQ(peekSharedBitmap(SharedOccupation), first);
    releaseSharedBitmap(SharedOccupation);
    // Peeking does not load: the file is still on disk, yet the answer is null once the last user
    // has gone.
    EXPECT_EQ(peekSharedBitmap(SharedOccupation), nullptr);
    EXPECT_EQ(sharedBitmapUses(SharedOccupation), 0);
    // A give-back of a slot nobody holds, and slots outside the table.
    releaseSharedBitmap(SharedOccupation);
    // The extra release leaves the count at 0. A count of -1 would make the next user's picture
    // look unused.
    EXPECT_EQ(sharedBitmapUses(SharedOccupation), 0);
    // The slot count is itself one past the last valid slot. Bad slots answer null quietly, and
    // the box count below stays at 1.
    EXPECT_EQ(acquireSharedBitmap(kSharedBitmapSlots), nullptr);
    EXPECT_EQ(acquireSharedBitmap(-1), nullptr);
    EXPECT_EQ(boxes.boxes().size(), 1u);

    // Notices on the phase thread take and give back while the user
    // interface does the same.
    std::atomic<int> nulls{0};
    // Four threads make 200 balanced pairs each. The count can drop to 0 between them, so loading
    // and freeing are exercised under contention as well as counting.
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([&] {
            for (int n = 0; n < 200; ++n) {
                // Failures are tallied in an atomic and judged after the join, when no thread is
                // running any more.
                if (!acquireSharedBitmap(SharedOccupation)) ++nulls;
                peekSharedBitmap(SharedOccupation);
                releaseSharedBitmap(SharedOccupation);
            }
        });
    }
    for (std::thread& t : users) t.join();
    EXPECT_EQ(nulls.load(), 0);
    EXPECT_EQ(sharedBitmapUses(SharedOccupation), 0);
    EXPECT_EQ(peekSharedBitmap(SharedOccupation), nullptr);
    setDataFolderOverride("");
}

TEST_F(ProgramBitmaps, TheChangeButtonDrawsFromTheSharedPictureWhileItLives)
{
    TestHostWindow host;
    auto* change = new VNQCChangeButton(&host, 1, 1300, 10, 10);
    ASSERT_NE(change->bitmap, nullptr);
    // The constructor takes one use of the shared picture, and the second button adds another to
    // the same load.
    EXPECT_EQ(sharedBitmapUses(SharedChangeBtn), 1);
    auto* second = new VNQCChangeButton(&host, 2, 1301, 90, 10);
    EXPECT_EQ(second->bitmap, change->bitmap);
    Strip strip("change_btn.bmp");
    Canvas canvas(72, 24);
    struct Case {
        bool latched;
        UINT state;
        int y;
    };
    // Rows are 24 apart from 304. The last case repeats the order of the other buttons: latched
    // and disabled shows the pressed row 352, not 376.
    const Case cases[] = {{false, 0, 304}, {false, ODS_FOCUS, 328}, {false, ODS_SELECTED, 352},
                          {false, ODS_DISABLED, 376}, {true, ODS_DISABLED, 352}};
    for (const Case& c : cases) {
        change->latched = c.latched;
        canvas.draw(*change, c.state);
        EXPECT_TRUE(canvas.showsCell(strip.dc(), 616 + 72, c.y)) << c.y;
    }
    // Offsets are in pixels and add up on top of the index: 616 + 72 + 72 + 72 = 616 + 3 * 72 =
    // 832.
    change->offsetColumns(72);
    change->offsetColumns(72);
    // The last case left the latch set, which would show row 352 instead of 304.
    change->latched = false;
    canvas.draw(*change, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 616 + 3 * 72, 304));
    // Destroying the window is what gives the use back; the test never deletes the button object.
    // The picture stays for the second button until its window goes too.
    DestroyWindow(change->hwnd);
    EXPECT_EQ(sharedBitmapUses(SharedChangeBtn), 1);
    DestroyWindow(second->hwnd);
    EXPECT_EQ(sharedBitmapUses(SharedChangeBtn), 0);
}

TEST_F(ProgramBitmaps, TheBackedButtonShowsTheOwnersBackgroundThroughItsMagentaParts)
{
    TestHostWindow host;
    HDC screen = GetDC(nullptr);
    ktCBitmap background(screen, 200, 100);
    ReleaseDC(nullptr, screen);
    {
        // The inner block ends the DC before the background is used: a bitmap can be selected into
        // only one DC at a time, and the button has to read from it when drawing.
        ktCMemoryDC dc(nullptr);
        dc.select(background.handle());
        dc.fillRect(0, 0, 199, 99, RGB(0, 128, 0));
    }
    // The background is passed by address, so it has to live while the button is drawn. At (20,
    // 30) the 88 x 24 button lies wholly inside the 200 x 100 picture.
    auto* button = new VNQCEventBackedButton88x24(&host, 0, 1400, 20, 30, &background);
    ASSERT_TRUE(button->normalFace);
    Canvas canvas(88, 24);
    canvas.draw(*button, 0);
    // The corner of the face is magenta in the strip: the background shows.
    EXPECT_EQ(canvas.at(0, 0), RGB(0, 128, 0));
    Strip strip("event.bmp");
    // The middle of the face is opaque and keeps the strip's own colour at x 768 + 44 = 812. The
    // next check rules out that this colour is just the background's.
    EXPECT_EQ(canvas.at(44, 12), GetPixel(strip.dc(), 768 + 44, 12));
    EXPECT_NE(canvas.at(44, 12), RGB(0, 128, 0));
}

TEST(ButtonMessages, ShowingAButtonDropsTheThreadsQueuedClicks)
{
    TestHostWindow host;
    TestHostWindow other;
    auto* button = new VNQCBitmapButton(&host, 1500, 0, 0, 20, 20);
    // Hidden first, because ShowWindow sends WM_SHOWWINDOW only when the visibility changes;
    // showing a visible button would not trigger the clean-up.
    ShowWindow(button->hwnd, SW_HIDE);
    // Posted to a different window of the same thread, to prove that the clicks are dropped for
    // the whole thread and not just for the button.
    PostMessageA(other.hwnd, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(other.hwnd, WM_LBUTTONUP, 0, 0);
    PostMessageA(other.hwnd, WMUS_TEST_QUEUED, 0, 0);
    ShowWindow(button->hwnd, SW_SHOW);
    // The two posted clicks are gone. The pointer's own moves are not looked
    // at: the display reports the pointer over a newly mapped window when it
    // gets to it, on a loaded machine after the button has been shown.
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, other.hwnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, other.hwnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE));
    // The marker is not a mouse message and must survive: emptying the entire queue would be
    // wrong.
    EXPECT_TRUE(PeekMessageA(&msg, other.hwnd, WMUS_TEST_QUEUED, WMUS_TEST_QUEUED, PM_NOREMOVE));
    pumpFor(20);
}

// Shows a window of buttons of every kind; with VNQ_BUTTON_GALLERY set it
// stays up that many seconds, for a look at the screen.
TEST_F(ProgramBitmaps, AGalleryOfButtonsComesUpWithoutAnyReport)
{
    MessageBoxInterceptor boxes;
    TestHostWindow host(760, 330);
    SetWindowTextA(host.hwnd, "buttons");
    HDC screen = GetDC(nullptr);
    ktCBitmap background(screen, 760, 300);
    ReleaseDC(nullptr, screen);
    {
        ktCMemoryDC dc(nullptr);
        dc.select(background.handle());
        dc.fillRect(0, 0, 759, 299, RGB(60, 40, 30));
    }
    int id = 2000;
    for (int i = 0; i < 6; ++i) new VNQCButton24x20(&host, i, id++, 10 + 28 * i, 10);
    for (int i = 0; i < 4; ++i) new VNQCCommandButton24x24(&host, i, id++, 10 + 28 * i, 40);
    for (int i = 0; i < 3; ++i) new VNQCCommandButton72x24(&host, i, id++, 130 + 76 * i, 40);
    for (int i = 0; i < 2; ++i) new VNQCEnvButton80x24(&host, i, id++, 10 + 84 * i, 70);
    new VNQCEnvButton160x24(&host, 0, id++, 180, 70);
    for (int i = 0; i < 3; ++i) new VNQCEventButton120x32(&host, 0, id++, 10 + 124 * i, 100);
    // Four buttons over three indices: the last one wraps round to index 0.
    for (int i = 0; i < 4; ++i) new VNQCToolButton40x22(&host, i % 3, id++, 10 + 44 * i, 140);
    for (int i = 0; i < 3; ++i) new VNQCToolButton80x22(&host, i, id++, 190 + 84 * i, 140);
    // The weapon list buttons differ in width by index, so their positions are listed instead of
    // computed.
    const int listX[5] = {10, 134, 338, 382, 434};
    for (int i = 0; i < 5; ++i) new VNQCWeaponListButton(&host, i, id++, listX[i], 170);
    for (int i = 0; i < 3; ++i) new VNQCFillButton104x28(&host, i, id++, 10 + 108 * i, 200);
    for (int i = 0; i < 8; ++i) new VNQCCountryMarkButton(&host, i, id++, 350 + 20 * i, 200);
    new VNQCIncomeButton(&host, 0, id++, 10, 240);
    new VNQCCountryEntryButton(&host, 0, id++, 130, 240);
    new VNQCEventBackedButton88x24(&host, 0, id++, 250, 244, &background);
    auto* change = new VNQCChangeButton(&host, 0, id++, 350, 244);
    auto* disabled = new VNQCButton96x20(&host, 1, id++, 430, 244);
    // Here the states come from real windows: disabled by Windows, latched by the button and
    // focused by SetFocus, all painted through the host's message loop.
    EnableWindow(disabled->hwnd, FALSE);
    auto* latched = new VNQCButton96x20(&host, 2, id++, 530, 244);
    latched->setLatched(true);
    SetFocus(change->hwnd);
    InvalidateRect(host.hwnd, nullptr, TRUE);
    pumpFor(200);
    // atoi answers 0 for text that is not a number, so such a value adds no waiting time.
    if (const char* seconds = std::getenv("VNQ_BUTTON_GALLERY")) pumpFor(1000 * std::atoi(seconds));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ProgramBitmaps, TheTileImageShowsTheHexItWasMadeFor)
{
    // Starts from no profile and writes the mode before the game is made, so settings left by an
    // earlier run cannot change the outcome.
    DeleteFileA(profilePath().c_str());
    ktCProfile(kEnvironmentSection, "SimpleMode").writeInt(PlayStrategic);
    ScopedTestGame game;
    game->init([] {});
    ASSERT_TRUE(game->loadMapFile(dataPath("strait.dm3", DataFolderMap).c_str()));
    TestHostWindow host;
    // Two hexes of different terrain, one with a facility if the map has one.
    int facilityCol = -1, facilityRow = -1;
    // Takes the first facility only. On a map with none, both positions stay -1 and the last part
    // of the test is left out.
    for (int n = 0; n < static_cast<int>(game->facilities().size()); ++n) {
        facilityCol = game->facility(n).col;
        facilityRow = game->facility(n).row;
        break;
    }
    int otherCol = 0, otherRow = 0;
    // There is no early exit, so the last matching hex is used. Hexes with a facility are passed
    // over so that the difference seen later comes from the terrain. Without a match (0, 0)
    // remains, and the two tiles would not differ.
    for (int row = 0; row < game->mapHeight(); ++row)
        for (int col = 0; col < game->mapWidth(); ++col)
            if (game->hexCell(col, row).terrainType != game->hexCell(0, 0).terrainType && !game->facilityAt(col, row)) {
                otherCol = col;
                otherRow = row;
            }
    auto* first = new VNQCTileImage32(&host, 1600, 0, 0, 0, 0);
    auto* second = new VNQCTileImage32(&host, 1601, 40, 0, otherCol, otherRow);
    // Columns run from 0 to the width less one, so this one is just off the map.
    auto* outside = new VNQCTileImage32(&host, 1602, 80, 0, game->mapWidth(), 0);
    // The tile is a picture, not something to press: it is disabled from the start, which is why
    // the drawings below pass the disabled state.
    EXPECT_FALSE(IsWindowEnabled(first->hwnd));
    Canvas a(32, 32), b(32, 32), off(32, 32);
    a.draw(*first, ODS_DISABLED);
    b.draw(*second, ODS_DISABLED);
    off.draw(*outside, ODS_DISABLED);
    int differing = 0, lit = 0, offLit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            differing += a.at(x, y) != b.at(x, y);
            lit += a.at(x, y) != RGB(0, 0, 0);
            offLit += off.at(x, y) != RGB(0, 0, 0);
        }
    EXPECT_GT(lit, 200);
    EXPECT_GT(differing, 50);
    // The canvas starts as (1, 2, 3), which is not black, so zero here means that the tile painted
    // all 1024 pixels black rather than nothing.
    EXPECT_EQ(offLit, 0);
    if (facilityCol >= 0) {
        auto* facility = new VNQCTileImage32(&host, 1603, 120, 0, facilityCol, facilityRow);
        Canvas f(32, 32);
        f.draw(*facility, ODS_DISABLED);
        int litFacility = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) litFacility += f.at(x, y) != RGB(0, 0, 0);
        EXPECT_GT(litFacility, 200);
    }
    // Removes the mode written above so that it does not reach later tests.
    DeleteFileA(profilePath().c_str());
}

TEST_F(ProgramBitmaps, ErasingPaintsTheLastFaceOnlyWhenThereIsOneAndSomethingToRepaint)
{
    TestHostWindow host;
    auto* button = new VNQCButton48x20(&host, 1, 1700, 10, 10);
    pumpFor(50);
    Strip strip("btn48x20.bmp");
    Canvas canvas(48, 20);
    // Sends the erase message with the canvas as its target, so the result can be read from there
    // instead of from the screen. The wipe keeps an earlier face from being taken for a new one.
    auto erase = [&] {
        canvas.clear(RGB(1, 2, 3));
        return SendMessageA(button->hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.hdc()), 0);
    };
    // Nothing drawn yet: the standard handling, not a face.
    button->lastFace = nullptr;
    // Gives the button something to repaint, so the missing last face is the only reason for the
    // standard handling.
    InvalidateRect(button->hwnd, nullptr, FALSE);
    erase();
    EXPECT_FALSE(canvas.showsCell(strip.dc(), 48, 0));
    canvas.draw(*button, 0);
    ASSERT_EQ(button->lastFace, button->normalFace.get());
    // A repaint: the last face instead of the background, and the
    // owner-draw still to follow.
    ValidateRect(button->hwnd, nullptr);
    InvalidateRect(button->hwnd, nullptr, FALSE);
    // The answer 1 tells Windows that the background is done, so no plain background flashes
    // before the owner-draw.
    EXPECT_EQ(erase(), 1);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 48, 0));
    RECT update{};
    // Erasing must not validate the window: the update region has to stay, or the real drawing in
    // the current state would never come.
    EXPECT_TRUE(GetUpdateRect(button->hwnd, &update, FALSE));
    // Nothing to repaint: the standard handling again.
    ValidateRect(button->hwnd, nullptr);
    // lastFace is still set, so only the empty update region makes the difference this time.
    erase();
    EXPECT_FALSE(canvas.showsCell(strip.dc(), 48, 0));
}

// The panel strip's plain faces carry no lettering: a caption is written
// over the face, white in the middle with a dark outline, grey while
// disabled, and a button without one shows its bare face.
// The dialogs that write their buttons' names need faces without a glyph:
// inside its one-pixel bevel a cell's every look is a single colour.
TEST_F(ProgramBitmaps, TheFacesTheDialogsNameArePlain)
{
    const ButtonFaces faces[] = {
        VNQCPanelButton240x24::facesFor(0), VNQCPanelButton80x24::facesFor(0), VNQCPanelButton80x24::facesFor(1),
        VNQCFillButton72x24::facesFor(0),   VNQCFillButton72x24::facesFor(1),  VNQCFillButton96x24::facesFor(0),
        VNQCFillButton104x28::facesFor(0),  VNQCFillButton104x28::facesFor(1), VNQCSupplyButton72x24::facesFor(0),
        VNQCSupplyButton72x24::facesFor(1), VNQCSupplyButton96x24::facesFor(0), VNQCSupplyButton104x28::facesFor(0),
        VNQCSupplyButton104x28::facesFor(1), VNQCIncomeButton::facesFor(0),    VNQCEventButton120x32::facesFor(0),
    };
    for (const ButtonFaces& f : faces) {
        Strip strip(f.strip);
        // The focus cell is left out because its x may be negative. A disabled look that reuses
        // the normal cell is merely checked twice.
        for (ButtonCell cell : {f.normal, f.pressed, f.disabled}) {
            // The sample and the loops both keep two pixels off the edges, clear of the bevel. Any
            // lettering inside would show as pixels unlike the sample.
            const COLORREF fill = GetPixel(strip.dc(), cell.x + 2, cell.y + 2);
            int other = 0;
            for (int y = 2; y < f.height - 2; ++y)
                for (int x = 2; x < f.width - 2; ++x)
                    if (GetPixel(strip.dc(), cell.x + x, cell.y + y) != fill) ++other;
            EXPECT_EQ(other, 0) << f.strip << " cell " << cell.x << "," << cell.y;
        }
    }
}

TEST_F(ProgramBitmaps, ACaptionIsWrittenOverThePlainFaceInTheMiddle)
{
    TestHostWindow host;
    auto* go = new VNQCPanelButton80x24(&host, 0, 1000, 10, 10);
    Strip strip("panel_btn.bmp");
    Canvas canvas(80, 24);
    canvas.draw(*go, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 320, 72)) << "no caption: the bare face";
    go->setCaption("攻撃");
    // Answers the number of pixels of one colour and sets outsideMiddle afresh on each call, so
    // the caller must read that value before counting another colour.
    auto count = [&](COLORREF colour, int& outsideMiddle) {
        int n = 0;
        outsideMiddle = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                if (canvas.at(x, y) == colour) {
                    ++n;
                    // Two 14-pixel characters stand within the middle 40 x 20.
                    if (x < 20 || x >= 60 || y < 2 || y >= 22) ++outsideMiddle;
                }
        return n;
    };
    canvas.draw(*go, 0);
    int outside = 0;
    // Two characters of 14 pixels are 28 wide; centred in 80 they run from about 26 to 54, well
    // within the columns 20 to 59 allowed.
    EXPECT_GT(count(RGB(255, 255, 255), outside), 20);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(count(RGB(0, 0, 0), outside), 20);
    EXPECT_FALSE(canvas.showsCell(strip.dc(), 320, 72));
    // Latched (a current choice): the caption yellow, no white.
    go->setLatched(true);
    // The canvas is not wiped in between, so the zero count of white also shows that the face is
    // repainted under the caption and the old letters are gone.
    canvas.draw(*go, 0);
    EXPECT_EQ(count(RGB(255, 255, 255), outside), 0);
    EXPECT_GT(count(RGB(255, 255, 0), outside), 20);
    EXPECT_EQ(outside, 0);
    // Needed before the disabled drawing: the latch would win and the pressed face would show.
    go->setLatched(false);
    // Disabled: the face of that state, the caption grey, no white.
    canvas.draw(*go, ODS_DISABLED);
    EXPECT_EQ(count(RGB(255, 255, 255), outside), 0);
    EXPECT_GT(count(RGB(150, 150, 150), outside), 20);
    go->setCaption("");
    canvas.draw(*go, 0);
    EXPECT_TRUE(canvas.showsCell(strip.dc(), 320, 72));
}
