// The battle panels: their places on the desktop, the masks that cut their
// outline, the drawing layer they show and a click that ends the play.
#include "game/battleanim/realfightpanels.h"

#include "game/data/datapath.h"
#include "tests/support/gdicount.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<uint8_t> maskBytes(const std::vector<RECT>& rects)
{
    std::vector<uint8_t> out;
    for (const RECT& r : rects)
        for (LONG v : {r.left, r.top, r.right, r.bottom})
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    return out;
}

RealFightSide sideOf(int country, int background)
{
    RealFightSide s;
    s.country = country;
    s.background = background;
    return s;
}

TEST(PanelLayout, PanelsStandWhereTheDesktopAndTheScenesSay)
{
    struct Case {
        int w, h;
        uint8_t wide0, wide1;
        int b0, b1, country1;
        PanelPlace p0, p1;
    };
    // Worked out by hand from the desktop size.
    const Case cases[] = {
        {1024, 768, 0, 0, 11, 11, 1, {4, 234, 500, 300, 0}, {520, 234, 500, 300, 0}},
        {800, 600, 0, 0, 11, 11, 1, {0, 150, 500, 300, 0}, {300, 150, 500, 300, 0}},
        // An aircraft against a ship: the attacker 37 pixels higher, the defender lower.
        {1024, 768, 0, 0, 60, 55, 1, {4, 197, 500, 300, 0}, {520, 271, 500, 300, 0}},
        // A ship against a submarine: the submarine lower.
        {1024, 768, 0, 0, 55, 58, 1, {4, 197, 500, 300, 0}, {520, 271, 500, 300, 0}},
        // A submarine against a ship and a tank against an aircraft: the other way round.
        {1024, 768, 0, 0, 58, 55, 1, {4, 271, 500, 300, 0}, {520, 197, 500, 300, 0}},
        {1024, 768, 0, 0, 11, 60, 1, {4, 271, 500, 300, 0}, {520, 197, 500, 300, 0}},
        // An unseen side moves nobody.
        {1024, 768, 0, 0, 60, 55, 9, {4, 234, 500, 300, 0}, {520, 234, 500, 300, 0}},
        // A wide attacker on top, the defender below and to the right.
        {1024, 768, 1, 0, 11, 60, 1, {32, 42, 960, 300, 1}, {492, 426, 500, 300, 0}},
        {1024, 768, 0, 1, 60, 11, 1, {32, 426, 500, 300, 0}, {32, 42, 960, 300, 1}},
    };
    for (const Case& c : cases) {
        const uint8_t wide[2] = {c.wide0, c.wide1};
        const RealFightSide sides[2] = {sideOf(0, c.b0), sideOf(c.country1, c.b1)};
        const PanelLayout l = layoutRealFightPanels(c.w, c.h, wide, sides);
        for (int i = 0; i < 2; ++i) {
            const PanelPlace& want = i == 0 ? c.p0 : c.p1;
            const PanelPlace& got = l.panel[i];
            EXPECT_EQ(got.x, want.x) << c.w << " " << c.b0 << "/" << c.b1 << " panel " << i;
            EXPECT_EQ(got.y, want.y) << c.w << " " << c.b0 << "/" << c.b1 << " panel " << i;
            EXPECT_EQ(got.width, want.width) << "panel " << i;
            EXPECT_EQ(got.height, want.height) << "panel " << i;
            EXPECT_EQ(got.mask, want.mask) << "panel " << i;
        }
    }
}

TEST(PanelMask, ReadsItsRectanglesAndNamesWhatItLeftOut)
{
    TempDir dir;
    const std::vector<RECT> good = {{0, 0, 500, 10}, {5, 10, 495, 290}, {0, 290, 500, 300}};
    const PanelMask whole = readPanelMask(dir.write("whole.dat", maskBytes(good)));
    ASSERT_EQ(whole.rects.size(), 3u);
    EXPECT_EQ(whole.rects[1].left, 5);
    EXPECT_EQ(whole.rects[1].bottom, 290);
    EXPECT_TRUE(whole.error.empty());

    std::vector<uint8_t> cut = maskBytes(good);
    cut.resize(cut.size() - 5);  // the last rectangle loses its last bytes
    const PanelMask shortened = readPanelMask(dir.write("cut.dat", cut));
    EXPECT_EQ(shortened.rects.size(), 2u);
    EXPECT_NE(shortened.error.find("11"), std::string::npos) << shortened.error;  // 11 bytes left over

    const std::vector<RECT> odd = {{0, 0, 500, 300}, {10, 0, 5, 20}, {0, 0, 2000, 20}, {-1, 0, 5, 5}};
    const PanelMask outside = readPanelMask(dir.write("odd.dat", maskBytes(odd)));
    ASSERT_EQ(outside.rects.size(), 1u);
    EXPECT_NE(outside.error.find("3"), std::string::npos) << outside.error;

    const PanelMask missing = readPanelMask(dir.file("none.dat"));
    EXPECT_TRUE(missing.rects.empty());
    EXPECT_TRUE(missing.error.empty());
}

TEST(PanelMask, ManyRectanglesAreUnitedInPartsOf200)
{
    // 450 one-pixel cells on every other column of rows 0 to 2.
    std::vector<RECT> rects;
    for (int i = 0; i < 450; ++i) {
        const int x = (i % 150) * 2, y = i / 150;
        rects.push_back({x, y, x + 1, y + 1});
    }
    int parts = 0;
    HRGN region = regionFromRects(rects, &parts);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(parts, 3);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 100, 1));   // from the second part
    EXPECT_TRUE(PtInRegion(region, 298, 2));   // the last rectangle
    EXPECT_FALSE(PtInRegion(region, 1, 0));    // between two cells
    EXPECT_FALSE(PtInRegion(region, 0, 3));
    DeleteObject(region);

    HRGN none = regionFromRects({}, &parts);
    ASSERT_NE(none, nullptr);  // an empty list makes an empty region
    EXPECT_EQ(parts, 1);
    EXPECT_FALSE(PtInRegion(none, 0, 0));
    DeleteObject(none);
}

TEST(PanelMask, TheBundledMasksRoundTheCornersOfBothPanels)
{
    setDataFolderOverride("");
    setDataFolderOverride(programFolder() + "..\\program\\");
    for (int i = 0; i < 2; ++i) {
        const int width = i == 0 ? 500 : 960;
        const PanelMask mask = readPanelMask(dataPath(i == 0 ? "bg_mask1.dat" : "bg_mask2.dat", DataFolderBattle));
        EXPECT_TRUE(mask.error.empty()) << mask.error;
        ASSERT_FALSE(mask.rects.empty());
        HRGN region = regionFromRects(mask.rects);
        ASSERT_NE(region, nullptr);
        RECT bound{};
        GetRgnBox(region, &bound);
        EXPECT_EQ(bound.left, 0);
        EXPECT_EQ(bound.top, 0);
        EXPECT_EQ(bound.right, width);
        EXPECT_EQ(bound.bottom, 300);
        for (POINT corner : {POINT{0, 0}, POINT{width - 1, 0}, POINT{0, 299}, POINT{width - 1, 299}})
            EXPECT_FALSE(PtInRegion(region, corner.x, corner.y)) << i << " " << corner.x << "," << corner.y;
        EXPECT_TRUE(PtInRegion(region, width / 2, 0));
        EXPECT_TRUE(PtInRegion(region, 0, 150));
        EXPECT_TRUE(PtInRegion(region, width - 1, 150));
        DeleteObject(region);
    }
    setDataFolderOverride("");
}

// Layers come and go in any order while others live on: they write with one
// font for as long as any of them exists, and nothing of theirs outlives
// the last of them.
TEST(PanelLayer, LayersShareOneFontUntilTheLastOfThemGoes)
{
    { RealFightLayer warmUp(0); }  // what the system makes once for the first text DC
    const int before = liveGdiObjects();
    for (int round = 0; round < 3; ++round) {
        auto first = std::make_unique<RealFightLayer>(0);
        auto second = std::make_unique<RealFightLayer>(1);
        ASSERT_TRUE(first->ok() && second->ok());
        HFONT shared = first->font();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(second->font(), shared);
        first.reset();
        auto third = std::make_unique<RealFightLayer>(0);
        EXPECT_EQ(third->font(), shared) << "a layer made after another went writes with the same font";
        second.reset();
        EXPECT_EQ(GetObjectType(third->font()), static_cast<DWORD>(OBJ_FONT));
        LOGFONTA face{};
        ASSERT_EQ(GetObjectA(third->font(), sizeof face, &face), static_cast<int>(sizeof face));
        EXPECT_EQ(face.lfWeight, FW_BOLD);
        EXPECT_EQ(face.lfHeight, 18);
        third.reset();
    }
    EXPECT_EQ(liveGdiObjects(), before);
}

class PanelWindow : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryA((dir.path() + "\\zqrf").c_str(), nullptr);
        // The narrow mask cuts the panel's four corners by 20 pixels.
        dir.write("zqrf\\bg_mask1.dat", maskBytes({{20, 0, 480, 20}, {0, 20, 500, 280}, {20, 280, 480, 300}}));
        setDataFolderOverride(dir.path() + "\\");
        VNQCRealFightWindow::freeMasks();
        layers[0] = std::make_unique<RealFightLayer>(0);
        layers[1] = std::make_unique<RealFightLayer>(1);
        realFightScreen().layers[0] = layers[0].get();
        realFightScreen().layers[1] = layers[1].get();
        realFightScreen().state = &state;
    }
    void TearDown() override
    {
        realFightScreen() = RealFightScreen{};
        VNQCRealFightWindow::freeMasks();
        setDataFolderOverride("");
    }
    TempDir dir;
    std::unique_ptr<RealFightLayer> layers[2];
    RealFightState state;
};

TEST_F(PanelWindow, IsCutByItsMaskShowsItsLayerAndAClickEndsThePlay)
{
    VNQCRealFightWindow* window = new VNQCRealFightWindow(nullptr, 1);
    ASSERT_NE(window->hwnd, nullptr);
    HWND hwnd = window->hwnd;
    EXPECT_FALSE(IsWindowVisible(hwnd));  // created hidden
    EXPECT_EQ(VNQCRealFightWindow::maskTable(0).rects.size(), 3u);
    EXPECT_TRUE(VNQCRealFightWindow::maskTable(1).rects.empty());  // no wide mask file

    // The layer: black at creation, drawn into through its DC.
    ASSERT_TRUE(layers[1]->ok());
    EXPECT_EQ(layers[1]->row(0)[0], 0);
    RECT band{0, 100, 500, 200};
    HBRUSH red = CreateSolidBrush(RGB(248, 0, 0));
    FillRect(layers[1]->dc(), &band, red);
    DeleteObject(red);
    TextOutA(layers[1]->dc(), 180, 130, "防御側の画面", 12);
    GdiFlush();
    EXPECT_EQ(layers[1]->row(150)[10], 0x7C00);  // pure red in RGB555, rows top-down through row()

    SetWindowPos(hwnd, HWND_TOPMOST, 100, 100, 500, 300, SWP_NOACTIVATE);
    window->setMask(0);
    EXPECT_EQ(window->mask(), 0);
    EXPECT_NE(GetPropA(hwnd, VNQCRealFightWindow::kRegionProperty), nullptr);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, shape), ERROR);
    EXPECT_FALSE(PtInRegion(shape, 5, 5));     // a cut corner
    EXPECT_TRUE(PtInRegion(shape, 5, 150));
    EXPECT_TRUE(PtInRegion(shape, 250, 5));
    DeleteObject(shape);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    pumpFor(200);
    writeWindowShot(hwnd, "battle_panel");

    state.frameCount = 150;
    state.begin();
    state.tickAt(1000);
    SendMessageA(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(250, 150));
    EXPECT_EQ(state.frame, 150);

    SendMessageA(hwnd, VNQCRealFightWindow::kDestroyMessage, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(PanelWindow, WithoutAMaskFileThePanelKeepsItsWholeRectangle)
{
    VNQCRealFightWindow* window = new VNQCRealFightWindow(nullptr, 0);
    ASSERT_NE(window->hwnd, nullptr);
    window->setMask(0);
    window->setMask(1);  // its file is missing
    EXPECT_EQ(window->mask(), 1);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window->hwnd, shape), ERROR);
    EXPECT_TRUE(PtInRegion(shape, 5, 5));      // the corner the narrow mask cut is back
    EXPECT_TRUE(PtInRegion(shape, 959, 299));  // the whole wide panel
    EXPECT_FALSE(PtInRegion(shape, 960, 150));
    DeleteObject(shape);
    window->destroy();
}

}  // namespace
