/*
 * Checks how an owner-drawn button picks and paints its face bitmaps. The fixture writes two small
 * pictures to a temporary folder and creates a button under a host window; the tests load faces
 * from those files when they need them. Most tests then pass the button a hand-filled
 * DRAWITEMSTRUCT aimed at an off-screen bitmap and compare single pixels, which works because each
 * face has its own colour. One test goes through the real window and its parent instead. Message
 * boxes are intercepted, so failed loads can be counted without blocking the run.
 */
#include "framework/bitmap.h"
#include "framework/button.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/host.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFrameGrey = RGB(64, 64, 64);
constexpr int kSize = 24;

// Faces side by side: normal red (with a black column at x 10), pushed
// green, disabled blue.
std::vector<uint8_t> facesPicture()
{
    // The picture is 72 by 24. The black column makes a sideways shift of the otherwise plain
    // normal face visible: moved one pixel, it turns up at x 11.
    return makeBmp({24, 3 * kSize, kSize, {}, [](int x, int) {
                        if (x < kSize) return x == 10 ? kBlack : kRed;
                        return x < 2 * kSize ? kGreen : kBlue;
                    }});
}

std::vector<uint8_t> focusPicture()
{
    return makeBmp({24, kSize, kSize, {}, [](int, int) { return kYellow; }});
}

// Right and bottom are exclusive, so the pushed face covers columns 24 to 47 and the three
// neighbours do not overlap.
const RECT kNormalRect{0, 0, kSize, kSize};
const RECT kPushedRect{kSize, 0, 2 * kSize, kSize};
const RECT kDisabledRect{2 * kSize, 0, 3 * kSize, kSize};

// Draws the button into a white 24-bit picture and reads it back.
class Canvas {
public:
    Canvas()
    {
        BITMAPINFO info{};
        // A 32-bit DIB keeps colours exact whatever the screen's depth, so pixels can be compared
        // with ==. The negative height makes the rows run top-down.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The DC's first bitmap is kept because it has to be selected back before ours can be
        // deleted.
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, kSize, kSize};
        // White marks untouched pixels: none of the faces contains it.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    void draw(ktCButton& button, UINT state)
    {
        // Calling onDrawItem directly with a made-up state allows combinations such as disabled
        // and focused without having to bring a real window into them.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(button.id);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = button.hwnd;
        item.hDC = dc_;
        item.rcItem = {0, 0, kSize, kSize};
        button.onDrawItem(&item);
        // GDI may batch drawing calls, so they are completed before pixels are read.
        GdiFlush();
    }
    COLORREF at(int px, int py) const { return GetPixel(dc_, px, py); }
    int count(COLORREF colour) const
    {
        int n = 0;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) n += at(px, py) == colour;
        return n;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

class ButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        facesFile = folder.write("faces.bmp", facesPicture());
        focusFile = folder.write("focus.bmp", focusPicture());
        // There is no matching delete: the button deletes itself together with its window.
        button = new ktCButton(&host, 30, BS_OWNERDRAW);
        ASSERT_TRUE(button->createWithText("", {10, 10, kSize, kSize}));
    }
    void loadFaces(bool withFocus)
    {
        button->setFaces(facesFile.c_str(), kNormalRect, kPushedRect, kDisabledRect);
        if (withFocus) button->setFocusFace(focusFile.c_str(), {0, 0, kSize, kSize});
    }
    // Only a normal face, as the pushed-in drawing needs.
    void keepOnlyNormalFace()
    {
        // A full load comes first, so normalFace and faceRect are set the usual way before the
        // other two faces are dropped.
        loadFaces(false);
        button->pushedFace.reset();
        button->disabledFace.reset();
    }

    MessageBoxInterceptor boxes;
    TempDir folder;
    std::string facesFile;
    std::string focusFile;
    TestHostWindow host;
    ktCButton* button = nullptr;
};

TEST_F(ButtonTest, FacesComeFromTheirRectangles)
{
    loadFaces(true);
    ASSERT_NE(button->normalFace, nullptr);
    ASSERT_NE(button->pushedFace, nullptr);
    ASSERT_NE(button->disabledFace, nullptr);
    ASSERT_NE(button->focusFace, nullptr);
    // The face rectangle has the size of one face, 24 by 24, not that of the 72 pixel wide
    // picture.
    EXPECT_EQ(button->faceRect.right, kSize);
    EXPECT_EQ(button->faceRect.bottom, kSize);
    EXPECT_TRUE(boxes.boxes().empty());
}

// One drawing situation and what it must show. With focusFace false the focus bitmap is not
// loaded, and ODS_FOCUS then shows as a grey frame over the face that the other state bits choose.
struct FaceCase {
    const char* name;
    bool focusFace;
    UINT state;
    BYTE alwaysPushed;
    BYTE ignoreDisabled;
    COLORREF centre;  // at (5, 12)
    bool frame;       // the grey focus frame at (3, 3) .. (20, 20)
};

class ButtonFaceTest : public ButtonTest, public testing::WithParamInterface<FaceCase> {};

TEST_P(ButtonFaceTest, StateChoosesTheFace)
{
    const FaceCase& c = GetParam();
    loadFaces(c.focusFace);
    button->alwaysPushed = c.alwaysPushed;
    button->ignoreDisabled = c.ignoreDisabled;
    Canvas canvas;
    canvas.draw(*button, c.state);
    // The point (5, 12) lies clear of the black column at 10 and of the frame lines at 3 and 20,
    // so it shows the plain face colour.
    EXPECT_EQ(canvas.at(5, 12), c.centre);
    EXPECT_EQ(canvas.at(3, 3) == kFrameGrey, c.frame);
    EXPECT_EQ(canvas.at(20, 20) == kFrameGrey, c.frame);
    // The frame keeps 3 pixels from each side, so its last row and column is 24 - 3 - 1 = 20 and
    // (21, 21) is outside it in every case.
    EXPECT_EQ(canvas.at(21, 21) == kFrameGrey, false);
    // Three faces: no edge is drawn, the corners are the face's.
    EXPECT_NE(canvas.at(0, 0), kWhite);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonFaceTest,
    testing::Values(FaceCase{"Released", true, 0, 0, 0, kRed, false},
                    FaceCase{"Selected", true, ODS_SELECTED, 0, 0, kGreen, false},
                    FaceCase{"AlwaysPushed", true, 0, 1, 0, kGreen, false},
                    FaceCase{"Disabled", true, ODS_DISABLED, 0, 0, kBlue, false},
                    FaceCase{"DisabledIgnored", true, ODS_DISABLED, 0, 1, kRed, false},
                    FaceCase{"FocusFace", true, ODS_FOCUS, 0, 0, kYellow, false},
                    FaceCase{"FocusFrame", false, ODS_FOCUS, 0, 0, kRed, true},
                    FaceCase{"DisabledFocused", false, ODS_FOCUS | ODS_DISABLED, 0, 0, kBlue, true},
                    FaceCase{"SelectedFocused", false, ODS_FOCUS | ODS_SELECTED, 0, 0, kGreen, true}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, OnlyANormalFaceIsShiftedWhilePressed)
{
    keepOnlyNormalFace();
    Canvas released;
    released.draw(*button, 0);
    EXPECT_EQ(released.at(10, 12), kBlack);
    EXPECT_EQ(released.at(11, 12), kRed);
    // A raised edge: light outside top-left, dark outside bottom-right.
    EXPECT_EQ(released.at(0, 12), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(released.at(23, 12), GetSysColor(COLOR_3DDKSHADOW));

    Canvas pressed;
    pressed.draw(*button, ODS_SELECTED);
    // The face has moved one pixel to the right: the black column is now at 11 and red has taken
    // its place at 10. As the column looks the same in every row, a vertical shift would not show
    // here.
    EXPECT_EQ(pressed.at(10, 12), kRed);
    EXPECT_EQ(pressed.at(11, 12), kBlack);
    // A sunken edge: dark top-left.
    EXPECT_EQ(pressed.at(0, 12), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(pressed.at(23, 12), GetSysColor(COLOR_3DHILIGHT));

    Canvas disabled;
    disabled.draw(*button, ODS_DISABLED);
    // With no disabled face left, the normal one is drawn instead, reaching to the outermost
    // columns.
    EXPECT_EQ(disabled.at(0, 12), kRed);  // no edge
    EXPECT_EQ(disabled.at(23, 12), kRed);
}

TEST_F(ButtonTest, WithoutFacesOnlyEdgesAndFrameAreDrawn)
{
    Canvas canvas;
    canvas.draw(*button, 0);
    // No faces were loaded, so the middle keeps the canvas white while the raised edge is still
    // drawn.
    EXPECT_EQ(canvas.at(12, 12), kWhite);
    EXPECT_EQ(canvas.at(23, 12), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(ButtonTest, TransparentFacesLeaveOutTheKeyColour)
{
    loadFaces(false);
    button->transparent = 1;
    // Red is the background of the normal face, so only its black column remains to be drawn.
    button->keyColour = kRed;
    Canvas canvas;
    canvas.draw(*button, 0);
    EXPECT_EQ(canvas.at(5, 12), kWhite);
    EXPECT_EQ(canvas.at(10, 12), kBlack);
}

TEST_F(ButtonTest, CaptionIsDrawnInWhite)
{
    loadFaces(false);
    // A solid square is used because, once centred, it covers the middle pixel, which the strokes
    // of an ordinary letter might miss.
    SetWindowTextA(button->hwnd, "■");
    Canvas plain;
    plain.draw(*button, 0);
    // The window already has its text here, so a count of zero shows that showCaption decides, not
    // the presence of a caption.
    EXPECT_EQ(plain.count(kWhite), 0);
    button->showCaption = 1;
    Canvas captioned;
    captioned.draw(*button, 0);
    EXPECT_GT(captioned.count(kWhite), 4);
    // Centred: the middle of the button is covered.
    EXPECT_EQ(captioned.at(12, 12), kWhite);
}

TEST_F(ButtonTest, LoadErrorsAreShownAndTheOldFacesStay)
{
    loadFaces(true);
    // The addresses are kept to show that a failed load leaves the very same objects in place, not
    // equal replacements.
    ktCBitmap* normal = button->normalFace.get();
    ktCBitmap* focus = button->focusFace.get();
    button->setFaces(folder.file("missing.bmp").c_str(), kNormalRect, kPushedRect, kDisabledRect);
    // Five bytes with the right signature but too short for a bitmap file header: the file opens,
    // and the failure comes from its content.
    std::string broken = folder.write("broken.bmp", {'B', 'M', 1, 2, 3});
    button->setFaces(broken.c_str(), kNormalRect, kPushedRect, kDisabledRect);
    button->setFocusFace(broken.c_str(), {0, 0, kSize, kSize});
    EXPECT_EQ(button->normalFace.get(), normal);
    EXPECT_EQ(button->focusFace.get(), focus);
    // Three failed calls, one box each: the missing file, then the broken one as faces and as
    // focus face.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_NE(boxes.boxes()[0].caption.find("missing.bmp"), std::string::npos);
    for (const CapturedBox& box : boxes.boxes()) EXPECT_FALSE(box.text.empty());
}

TEST_F(ButtonTest, ParentDrawsTheButtonThroughItsDrawItem)
{
    loadFaces(false);
    InvalidateRect(button->hwnd, nullptr, TRUE);
    // UpdateWindow has the pending paint handled before it returns, so the pixel can be read at
    // once without pumping messages.
    UpdateWindow(button->hwnd);
    HDC dc = GetDC(button->hwnd);
    EXPECT_EQ(GetPixel(dc, 5, 12), kRed);
    // BM_SETSTATE shows the button as pressed without a click, which brings the pushed face in
    // through the normal paint path.
    SendMessageA(button->hwnd, BM_SETSTATE, TRUE, 0);
    UpdateWindow(button->hwnd);
    EXPECT_EQ(GetPixel(dc, 5, 12), kGreen);
    ReleaseDC(button->hwnd, dc);
}

TEST_F(ButtonTest, FacesGoWithTheButton)
{
    loadFaces(true);
    // The raw handles are copied out because the button and its bitmap objects are gone after
    // DestroyWindow; GDI can still be asked about the handles and reports type 0 for a deleted
    // object.
    HGDIOBJ normal = button->normalFace->handle();
    HGDIOBJ focus = button->focusFace->handle();
    ASSERT_NE(GetObjectType(normal), 0u);
    DestroyWindow(button->hwnd);  // the button deletes itself with its window
    EXPECT_EQ(GetObjectType(normal), 0u);
    EXPECT_EQ(GetObjectType(focus), 0u);
}

}  // namespace
