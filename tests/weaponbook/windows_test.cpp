// The encyclopedia's windows in this process: the frame with its panel,
// data sheet, description and model view, the selection dialog and the
// track bar; then the real program started end to end.
#include "tests/weaponbook/bookfixture.h"

#include "framework/bitmap.h"
#include "framework/scroll.h"
#include "weaponbook/skinnedmodel.h"
#include "weaponbook/blendedmesh.h"
#include "game/data/vocabulary.h"
#include "game/shell/bitmapbutton.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/windowshot.h"
#include "weaponbook/bookmessages.h"
#include "weaponbook/frame.h"
#include "weaponbook/modelview.h"
#include "weaponbook/panel.h"
#include "weaponbook/selectdialog.h"
#include "weaponbook/trackbar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every DrawTextA of this program is recorded while a recorder lives: the
// import of the test program is pointed at a function of ours.
struct DrawnText {
    std::string text;
    RECT rect;
};
std::vector<DrawnText>* recording = nullptr;
using DrawTextFn = int(WINAPI*)(HDC, LPCSTR, int, LPRECT, UINT);
DrawTextFn originalDrawText = nullptr;

int WINAPI recordingDrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
{
    if (recording && text && rect)
        recording->push_back({length < 0 ? std::string(text) : std::string(text, length), *rect});
    return originalDrawText(dc, text, length, rect, format);
}

bool patchImport(const char* function, void* replacement, void** original)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            return true;
        }
    }
    return false;
}

class TextRecorder {
public:
    TextRecorder()
    {
        if (!originalDrawText)
            patchImport("DrawTextA", reinterpret_cast<void*>(&recordingDrawText), reinterpret_cast<void**>(&originalDrawText));
        recording = &texts;
    }
    ~TextRecorder() { recording = nullptr; }
    bool has(const std::string& t, int left, int top) const
    {
        for (const DrawnText& d : texts)
            if (d.text == t && d.rect.left == left && d.rect.top == top) return true;
        return false;
    }
    bool hasText(const std::string& t) const
    {
        for (const DrawnText& d : texts)
            if (d.text == t) return true;
        return false;
    }
    std::vector<DrawnText> texts;
};

std::string nameOf(const UnitTypeRecord& t) { return std::string(t.name, strnlen(t.name, sizeof t.name)); }

// The frame as the program opens it, closed again at the end of the test.
class OpenFrame {
public:
    OpenFrame()
    {
        bundledBook();
        frame = new VNQCWeaponBookFrame;
        theApp.mainWindow = frame;
        {
            MessageBoxInterceptor boxes;
            frame->open();
            pumpFor(100);
            for (const CapturedBox& b : boxes.boxes()) ADD_FAILURE() << "box while opening: " << b.caption << " " << b.text << "; " << registryDiagnosis();
        }
        EXPECT_NE(frame->panel, nullptr) << "the frame opened without its panel";
    }
    ~OpenFrame()
    {
        if (IsWindow(hwnd())) frame->closeAll();
        theApp.mainWindow = nullptr;
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    HWND hwnd() const { return frame->hwnd; }
    VNQCWeaponBookPanel& panel() const { return *frame->panel; }
    bool visible(int id) const { return IsWindowVisible(GetDlgItem(frame->panel->hwnd, id)) != 0; }
    void click(int id) const
    {
        SendMessageA(frame->panel->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(frame->panel->hwnd, id)));
    }
    VNQCWeaponBookFrame* frame;
};

// The back buffer as a picture in the shots folder, for a person to look at.
void writeBackBufferShot(const std::vector<std::uint32_t>& pixels, int w, int h, const std::string& name)
{
    const std::string folder = windowShotsFolder();
    if (folder.empty()) return;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = -h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size() * 4);
    if (FILE* out = std::fopen((folder + "\\" + name + ".bmp").c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(pixels.data(), 4, pixels.size(), out);
        std::fclose(out);
    }
}

// A picture's pixels as 0x00RRGGBB, top row first.
std::vector<std::uint32_t> pixelsOf(const ktCBitmap& b, int w, int h)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, b.handle(), 0, h, out.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (std::uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
}

}  // namespace

TEST(BookPanel, ClientAreaIsTheSheetsSize)
{
    OpenFrame f;
    RECT client{};
    GetClientRect(f.hwnd(), &client);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 660);
    char cls[64] = {};
    GetClassNameA(f.hwnd(), cls, sizeof cls);
    EXPECT_STREQ(cls, "VNQ3WB_MAINWINDOW_ZQ_CNAME");
}

TEST(BookPanel, SheetOfTheChosenEntryShowsItsTexts)
{
    OpenFrame f;
    const int tank = entryOfType(301);
    ASSERT_GE(tank, 0);
    TextRecorder texts;
    f.panel().currentEntry = tank;
    f.panel().showCurrentEntry();
    const UnitTypeRecord& type = bundledBook().entryType(tank);
    ASSERT_EQ(nameOf(type), "MBT-90 主力戦車");
    // Name, kind and movement type of the header, in their boxes.
    EXPECT_TRUE(texts.hasText("MBT-90 主力戦車"));
    EXPECT_TRUE(texts.hasText(unitTypeName(type.code)));
    EXPECT_STREQ(unitTypeName(type.code), "主力戦車");
    // The weapon table names the tank's weapons.
    const ArmamentRecord* gun = type.slotArmament(bundledBook().masterData(), 0);
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(texts.hasText(std::string(gun->name, strnlen(gun->name, sizeof gun->name))));
    // Nothing of the interceptor shown before is drawn again.
    EXPECT_FALSE(texts.hasText("IF-21 迎撃機"));
}

TEST(BookPanel, StepButtonsFollowTheEntry)
{
    OpenFrame f;
    const int last = bundledBook().entryCount() - 1;
    EXPECT_FALSE(f.visible(kPanelPrevious));
    EXPECT_TRUE(f.visible(kPanelNext));
    f.click(kPanelNext);
    EXPECT_EQ(f.panel().currentEntry, 1);
    EXPECT_TRUE(f.visible(kPanelPrevious));
    f.panel().currentEntry = last;
    f.panel().showCurrentEntry();
    EXPECT_FALSE(f.visible(kPanelNext));
    f.click(kPanelNext);  // stays on the last entry
    EXPECT_EQ(f.panel().currentEntry, last);
    f.click(kPanelPrevious);
    EXPECT_EQ(f.panel().currentEntry, last - 1);
    // The picture buttons carry their labels.
    TextRecorder texts;
    RedrawWindow(f.panel().hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (const char* label : {"前の兵器", "次の兵器", "閉じる", "解説", "能力", "移動力"})
        EXPECT_TRUE(texts.hasText(label)) << label;
}

TEST(BookPanel, PackButtonsShowTheUnitTypesPacks)
{
    OpenFrame f;
    const VNQCMasterData& data = bundledBook().masterData();
    for (int i = 0; i < bundledBook().entryCount(); ++i) {
        const UnitTypeRecord& t = bundledBook().entryType(i);
        f.panel().currentEntry = i;
        f.panel().showCurrentEntry();
        for (int p = 0; p < 4; ++p) EXPECT_EQ(f.visible(kPanelFirstPack + p), t.hasPack(data, p)) << t.id << " pack " << p;
        EXPECT_EQ(f.panel().page, t.initialPack) << t.id;
    }
}

TEST(BookPanel, DescriptionOfTwelveLinesScrollsFiveAtATime)
{
    OpenFrame f;
    const int tank = entryOfType(301);
    f.panel().currentEntry = tank;
    f.panel().showCurrentEntry();
    EXPECT_EQ(f.panel().lineCount, 12);
    TextRecorder texts;
    f.click(kPanelText);
    EXPECT_EQ(f.panel().textShown, 1);
    EXPECT_TRUE(IsWindowVisible(f.panel().scrollBar->hwnd));
    EXPECT_TRUE(texts.has("最新の主力戦車。厚い装甲と大口径の滑腔砲を持つ。", 28, 510));
    EXPECT_TRUE(texts.has("四行目: 歩兵戦闘車と組むと歩兵の待ち伏せにも強い。", 28, 614));
    EXPECT_FALSE(texts.hasText("五行目: 燃料の消費が大きく、補給車の随伴が要る。"));
    writeWindowShot(f.hwnd(), "weaponbook_description");
    // Scrolled to the end: lines 7 to 11, the last one without its line feed.
    texts.texts.clear();
    SendMessageA(f.panel().hwnd, kBookPositionChanged, kPanelScroll, 0);
    f.panel().scrollBar->setPosition(99, false);
    EXPECT_EQ(f.panel().scrollBar->position, 7);  // 12 lines, 5 shown
    f.panel().drawDescription();
    EXPECT_TRUE(texts.has("十一行目: 最終行には改行がない。", 28, 614));
    // A pack button leaves text mode and shows the weapon table again.
    f.click(kPanelFirstPack + f.panel().page);
    EXPECT_EQ(f.panel().textMode, 0);
    EXPECT_EQ(f.panel().textShown, 0);
    EXPECT_FALSE(IsWindowVisible(f.panel().scrollBar->hwnd));
}

TEST(BookPanel, LineCounting)
{
    EXPECT_EQ(VNQCWeaponBookPanel::countLines(""), 0);
    EXPECT_EQ(VNQCWeaponBookPanel::countLines("one line"), 1);
    EXPECT_EQ(VNQCWeaponBookPanel::countLines("a\r\nb\r\n"), 2);
    EXPECT_EQ(VNQCWeaponBookPanel::countLines("a\r\nb"), 2);
    // "表" is 0x95 0x5C in Shift-JIS, "ソ" 0x83 0x5C; a second byte of 0x0A
    // cannot occur, but the lead byte's partner is never taken for text.
    const std::string sjis = "\x95\x5C\n\x83\x5C";
    EXPECT_EQ(VNQCWeaponBookPanel::countLines(sjis), 2);
    EXPECT_EQ(VNQCWeaponBookPanel::lineOf("a\r\nbc\r\nd", 1), "bc");
    EXPECT_EQ(VNQCWeaponBookPanel::lineOf(sjis, 1), "\x83\x5C");
}

TEST(BookTrackBar, ThumbPlacesAndValues)
{
    OpenFrame f;
    ktCTrackBar& bar = *f.panel().zoomBar;
    struct Place {
        int position, left;
    };
    // Travel 0..60 (61 pixels), a thumb of 10, range 0..10: 61 · p / 11.
    for (Place p : {Place{0, 0}, Place{5, 27}, Place{9, 49}, Place{10, 51}}) EXPECT_EQ(bar.thumbLeftFor(p.position), p.left);
    EXPECT_EQ(bar.valueAt(51), 10);  // the thumb at the right end
    EXPECT_EQ(bar.valueAt(-20), 0);
    // A change made here is not reported; one made by the user is.
    MSG m;
    while (PeekMessageA(&m, f.panel().hwnd, kBookPositionChanged, kBookPositionChanged, PM_REMOVE)) {
    }
    bar.setPosition(4, false);
    EXPECT_FALSE(PeekMessageA(&m, f.panel().hwnd, kBookPositionChanged, kBookPositionChanged, PM_NOREMOVE));
    bar.setPosition(4, true);  // the same value
    EXPECT_FALSE(PeekMessageA(&m, f.panel().hwnd, kBookPositionChanged, kBookPositionChanged, PM_NOREMOVE));
    bar.setPosition(6, true);
    ASSERT_TRUE(PeekMessageA(&m, f.panel().hwnd, kBookPositionChanged, kBookPositionChanged, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(kPanelZoom));
    EXPECT_EQ(m.lParam, 6);
    // Delivered, the zoom of the model follows.
    DispatchMessageA(&m);
    EXPECT_EQ(f.panel().modelView->zoom(), 6);
}

TEST(BookModelView, WheelZoomMovesTheTrackBar)
{
    OpenFrame f;
    VNQCModelView& view = *f.panel().modelView;
    view.setZoom(0);
    SendMessageA(view.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);  // forward at step 0: nothing
    EXPECT_EQ(view.zoom(), 0);
    SendMessageA(view.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(view.zoom(), 1);
    pumpFor(50);
    EXPECT_EQ(f.panel().zoomBar->position, 1);
}

TEST(BookModelView, ModelIsDrawnOverTheBackground)
{
    OpenFrame f;
    VNQCModelView& view = *f.panel().modelView;
    ASSERT_EQ(view.deviceReady, 1) << "no Direct3D device";
    // The farthest camera and the reset orientation (both outlive a view).
    view.setZoom(0);
    SendMessageA(view.hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(180, 75));
    const int drawn = view.framesDrawn();
    ASSERT_TRUE(pumpUntil([&] { return view.framesDrawn() > drawn + 3; }, 3000));
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(view.readBackBuffer(pixels, w, h));
    ASSERT_EQ(w, 360);
    ASSERT_EQ(h, 150);
    writeBackBufferShot(pixels, w, h, "model_backbuffer");
    // The background picture as loaded from its file.
    ktCBitmap background;
    background.loadFile(bundledBook().dataFile("info_heiki2.bmp", BookFolderBitmap).c_str());
    // A model pixel lies outside the colour range of the background pixels
    // around its place (the picture is filtered onto the view: an edge comes
    // out as a blend of its two sides).
    const std::vector<std::uint32_t> picture = pixelsOf(background, w, h);
    auto differs = [&](std::uint32_t p, int x, int y) {
        int outside = 0;
        for (int shift : {16, 8, 0}) {
            int low = 255, high = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int c = static_cast<int>(picture[static_cast<std::size_t>(y + dy) * w + x + dx] >> shift & 255);
                    low = std::min(low, c);
                    high = std::max(high, c);
                }
            const int c = static_cast<int>(p >> shift & 255);
            outside += c < low - 16 ? low - 16 - c : c > high + 16 ? c - high - 16 : 0;
        }
        return outside > 24;
    };
    int model = 0, black = 0, modelLeft = w, modelRight = -1, modelTop = h, modelBottom = -1;
    // The picture's outermost pixels are filtered against the edge: left out.
    for (int y = 4; y < h - 4; y += 2)
        for (int x = 4; x < w - 4; x += 2) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            if (p == 0) ++black;
            if (differs(p, x, y)) {
                ++model;
                modelLeft = std::min(modelLeft, x);
                modelRight = std::max(modelRight, x);
                modelTop = std::min(modelTop, y);
                modelBottom = std::max(modelBottom, y);
            }
        }
    const int samples = (w / 2) * (h / 2);
    EXPECT_LT(black, samples / 20) << "the back buffer reads black";
    // The interceptor seen from the side at the farthest step: a long, low
    // body in the middle of the view, clear of its edges; as the sphere
    // sits a quarter radius low, the body reaches below the middle line.
    EXPECT_GT(model, samples / 50);
    EXPECT_LT(model, samples / 3);
    EXPECT_GT(modelLeft, 20);
    EXPECT_LT(modelRight, w - 20);
    EXPECT_NEAR((modelLeft + modelRight) / 2, w / 2, 30);
    EXPECT_GT(modelRight - modelLeft, w / 4);
    EXPECT_LT(modelBottom - modelTop, modelRight - modelLeft);
    EXPECT_GT(modelBottom, h / 2);
}

TEST(BookModelView, SwitchingEntriesKeepsZoomAndLoadsTheNewModel)
{
    OpenFrame f;
    VNQCModelView& view = *f.panel().modelView;
    view.setZoom(3);
    const int ship = entryOfType(601);
    f.panel().currentEntry = ship;
    f.panel().showCurrentEntry();
    EXPECT_EQ(view.zoom(), 3);
    EXPECT_NE(theModel().path().find("005.x"), std::string::npos) << theModel().path();
    EXPECT_FLOAT_EQ(viewState().modelScale, bundledBook().entry(ship).modelScale);
}

TEST(BookSelection, OpensOnceSortsAndShowsTheChosenEntry)
{
    OpenFrame f;
    SendMessageA(f.hwnd(), WM_COMMAND, kCommandSelectWeapon, 0);
    VNQCWeaponSelectDialog* dialog = f.frame->selection;
    ASSERT_NE(dialog, nullptr);
    SendMessageA(f.hwnd(), WM_COMMAND, kCommandSelectWeapon, 0);
    EXPECT_EQ(f.frame->selection, dialog) << "a second command opens no second dialog";
    const VNQCWeaponBookData& book = bundledBook();
    // Opened in kind order, ascending, neither head pressed.
    ASSERT_EQ(static_cast<int>(dialog->visibleEntries.size()), book.entryCount());
    for (std::size_t k = 1; k < dialog->visibleEntries.size(); ++k)
        EXPECT_LE(book.entryType(dialog->visibleEntries[k - 1]).code, book.entryType(dialog->visibleEntries[k]).code);
    EXPECT_FALSE(dynamic_cast<VNQCBitmapButton*>(ktCWindow::fromHandle(GetDlgItem(dialog->hwnd, kSelectByKind)))->latched());
    // The kind head twice: the reverse order.
    const std::vector<int> ascending = dialog->visibleEntries;
    SendMessageA(dialog->hwnd, WM_COMMAND, MAKEWPARAM(kSelectByKind, BN_CLICKED), 0);
    SendMessageA(dialog->hwnd, WM_COMMAND, MAKEWPARAM(kSelectByKind, BN_CLICKED), 0);
    EXPECT_EQ(std::vector<int>(dialog->visibleEntries.rbegin(), dialog->visibleEntries.rend()), ascending);
    // Filter: only the main battle tanks.
    HWND filter = GetDlgItem(dialog->hwnd, kSelectFilter);
    const LRESULT tanks = SendMessageA(filter, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(unitTypeName(book.entryType(entryOfType(301)).code)));
    ASSERT_NE(tanks, CB_ERR);
    SendMessageA(filter, CB_SETCURSEL, tanks, 0);
    SendMessageA(dialog->hwnd, WM_COMMAND, MAKEWPARAM(kSelectFilter, CBN_SELCHANGE), reinterpret_cast<LPARAM>(filter));
    ASSERT_EQ(dialog->visibleEntries.size(), 2u);  // MBT-90 and MBT-74
    // Row texts as drawn.
    TextRecorder texts;
    HWND list = GetDlgItem(dialog->hwnd, kSelectList);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(texts.hasText("MBT-90 主力戦車"));
    EXPECT_TRUE(texts.hasText("MBT-74 主力戦車"));
    EXPECT_TRUE(texts.hasText("主力戦車"));
    writeWindowShot(dialog->hwnd, "weaponbook_selection");
    // The rows' black text stands on the row strip of the list picture: it
    // must be there (below the heads) and light.
    ASSERT_NE(dialog->rowBitmap, nullptr);
    BITMAP rows{};
    ASSERT_TRUE(GetObjectA(dialog->rowBitmap->handle(), sizeof rows, &rows));
    EXPECT_GE(rows.bmHeight, 66);
    {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, dialog->rowBitmap->handle());
        const COLORREF band = GetPixel(memory, 10, 56);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        EXPECT_GT(GetRValue(band) + GetGValue(band) + GetBValue(band), 3 * 128) << std::hex << band;
    }
    // Double-click on the second row: the panel shows that entry.
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    SendMessageA(dialog->hwnd, WM_COMMAND, MAKEWPARAM(kSelectList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    pumpFor(50);
    EXPECT_EQ(f.panel().currentEntry, dialog->visibleEntries[1]);
    // A right click closes the dialog without changing the entry.
    const int shown = f.panel().currentEntry;
    SendMessageA(dialog->hwnd, WM_RBUTTONDOWN, 0, 0);
    pumpUntil([&] { return f.frame->selection == nullptr; }, 1000);
    EXPECT_EQ(f.frame->selection, nullptr);
    EXPECT_EQ(f.panel().currentEntry, shown);
}

TEST(BookStart, ScreenSizeRule)
{
    EXPECT_NE(screenSizeRefusal(1024, 480), nullptr);
    EXPECT_NE(screenSizeRefusal(640, 800), nullptr);
    EXPECT_EQ(screenSizeRefusal(800, 600), nullptr);
}

TEST(BookProgram, StartsShowsTheSheetAndCloses)
{
    bundledBook();
    const std::string exe = builtProgramFolder() + "weaponbook.exe";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + exe + "\"";
    ASSERT_TRUE(CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               builtProgramFolder().c_str(), &si, &pi));
    HWND frame = nullptr;
    pumpUntil([&] {
        frame = FindWindowA("VNQ3WB_MAINWINDOW_ZQ_CNAME", nullptr);
        return frame && IsWindowVisible(frame);
    }, 15000);
    ASSERT_NE(frame, nullptr) << "the program opened no frame";
    char title[128] = {};
    GetWindowTextA(frame, title, sizeof title);
    EXPECT_STREQ(title, kBookTitle);
    RECT client{};
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 660);
    // A second start brings the first forward and opens nothing.
    PROCESS_INFORMATION second{};
    STARTUPINFOA si2{};
    si2.cb = sizeof si2;
    std::string command2 = command;
    ASSERT_TRUE(CreateProcessA(exe.c_str(), command2.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               builtProgramFolder().c_str(), &si2, &second));
    EXPECT_EQ(WaitForSingleObject(second.hProcess, 15000), WAIT_OBJECT_0);
    CloseHandle(second.hProcess);
    CloseHandle(second.hThread);
    Sleep(1500);  // a few frames of the model
    writeWindowShot(frame, "weaponbook_start");
    // Stepping with the panel's next button to the walking soldiers (a
    // skinned, animated model) and on to the towed gun (a photograph).
    HWND next = nullptr;
    EnumChildWindows(frame, [](HWND w, LPARAM out) -> BOOL {
        if (GetDlgCtrlID(w) != 1001) return TRUE;
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&next));
    ASSERT_NE(next, nullptr);
    const HWND panel = GetParent(next);
    const HWND view = FindWindowExA(panel, nullptr, kBookModelViewClass, nullptr);
    ASSERT_NE(view, nullptr);
    int soldiers = -1;
    for (int i = 0; i < bundledBook().entryCount() && soldiers < 0; ++i)
        if (bundledBook().entry(i).modelNumber == 7) soldiers = i;
    const int gun = entryOfType(311);
    ASSERT_GT(soldiers, 0);
    ASSERT_GT(gun, 0);
    auto stepTo = [&](int from, int to) {
        for (int i = from; i < to; ++i) SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), reinterpret_cast<LPARAM>(next));
        for (int i = to; i < from; ++i)
            SendMessageA(panel, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1000)));
    };
    stepTo(0, soldiers);
    Sleep(700);
    EXPECT_TRUE(IsWindowVisible(view)) << "the soldiers are shown by their model";
    // The display as the X server holds it: the 3D view reads black through
    // a window's screen DC.
    writeDisplayShot("weaponbook_soldiers");
    writeDisplayShot("weaponbook_soldiers_later");
    stepTo(soldiers, gun);
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(view)) << "the view shows the towed gun's photograph";
    writeDisplayShot("weaponbook_photograph");
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 15000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST(BookModelView, AnEntryWithoutAModelShowsItsPhotograph)
{
    OpenFrame f;
    VNQCModelView& view = *f.panel().modelView;
    ASSERT_EQ(view.deviceReady, 1) << "no Direct3D device";
    const int gun = entryOfType(311);
    ASSERT_GE(gun, 0);
    ASSERT_EQ(bundledBook().entry(gun).modelNumber, 0) << "the towed gun is shown by its photograph";
    const std::string shown = theModel().path();
    f.panel().currentEntry = gun;
    f.panel().showCurrentEntry();
    EXPECT_TRUE(IsWindowVisible(view.hwnd));
    EXPECT_FALSE(IsWindowVisible(f.panel().zoomBar->hwnd)) << "a photograph has no zoom";
    EXPECT_TRUE(theModel().showsPhotograph());
    EXPECT_EQ(theModel().path(), shown) << "no model file is asked for";
    // The photograph lies centred in the view, pixel for pixel as its file
    // holds it (within the rounding of a 16-bit back buffer).
    ktCBitmap photo;
    photo.loadFile(bundledBook().dataFile("photo0311.bmp", BookFolderModel).c_str());
    const SIZE size = photo.getSize();
    ASSERT_EQ(size.cx, 340);
    ASSERT_EQ(size.cy, 150);
    const std::vector<std::uint32_t> picture = pixelsOf(photo, size.cx, size.cy);
    const int drawn = view.framesDrawn();
    ASSERT_TRUE(pumpUntil([&] { return view.framesDrawn() > drawn + 2; }, 3000));
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(view.readBackBuffer(pixels, w, h));
    writeBackBufferShot(pixels, w, h, "photograph_backbuffer");
    const int left = (w - size.cx) / 2, top = (h - size.cy) / 2;
    int same = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const std::uint32_t a = pixels[static_cast<std::size_t>(top + y) * w + left + x];
            const std::uint32_t b = picture[static_cast<std::size_t>(y) * size.cx + x];
            int worst = 0;
            for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)));
            same += worst <= 10;
        }
    EXPECT_GT(same, size.cx * size.cy * 98 / 100);
    // Back to an entry with a model: the model and the zoom come back.
    f.panel().currentEntry = entryOfType(301);
    f.panel().showCurrentEntry();
    EXPECT_FALSE(theModel().showsPhotograph());
    EXPECT_TRUE(IsWindowVisible(f.panel().zoomBar->hwnd));
    EXPECT_NE(theModel().path().find("003.x"), std::string::npos) << theModel().path();
    const int tankFrames = view.framesDrawn();
    ASSERT_TRUE(pumpUntil([&] { return view.framesDrawn() > tankFrames + 2; }, 3000));
    ASSERT_TRUE(view.readBackBuffer(pixels, w, h));
    writeBackBufferShot(pixels, w, h, "tank_backbuffer");
    // Brown (red above green and blue) is in no colour of the background
    // nor of the tank's own green material: only the camouflage picture on
    // the hull brings it.
    int brown = 0;
    for (std::uint32_t p : pixels) {
        const int r = static_cast<int>(p >> 16 & 255), g = static_cast<int>(p >> 8 & 255), b = static_cast<int>(p & 255);
        brown += r > g + 8 && r > b + 8;
    }
    EXPECT_GT(brown, 20) << "the tank is drawn without its camouflage";
}

TEST(BookModelView, TheSkinnedSoldiersAreDrawnAndStep)
{
    OpenFrame f;
    VNQCModelView& view = *f.panel().modelView;
    ASSERT_EQ(view.deviceReady, 1) << "no Direct3D device";
    int soldiers = -1;
    for (int i = 0; i < bundledBook().entryCount() && soldiers < 0; ++i)
        if (bundledBook().entry(i).modelNumber == 7) soldiers = i;
    ASSERT_GE(soldiers, 0);
    view.setZoom(0);
    SendMessageA(view.hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(180, 75));
    f.panel().currentEntry = soldiers;
    f.panel().showCurrentEntry();
    ASSERT_NE(theModel().path().find("007.x"), std::string::npos);
    // The skinned meshes were converted at load and are blended by a shader.
    VNQCSkinnedModel& model = theModel();
    EXPECT_TRUE(model.hasShaders()) << model.lastError();
    int skinned = 0;
    for (std::size_t i = 0; i < model.meshCount(); ++i) {
        if (!model.meshIsSkinned(i)) continue;
        ++skinned;
        ASSERT_NE(model.blendedMesh(i), nullptr) << i;
        EXPECT_GE(model.shaderOf(i), 0);
        EXPECT_FALSE(model.blendedMesh(i)->combinations.empty());
    }
    EXPECT_GT(skinned, 0);
    auto capture = [&](std::vector<std::uint32_t>& pixels) {
        const int drawn = view.framesDrawn();
        EXPECT_TRUE(pumpUntil([&] { return view.framesDrawn() > drawn + 2; }, 3000));
        int w = 0, h = 0;
        EXPECT_TRUE(view.readBackBuffer(pixels, w, h));
        EXPECT_EQ(w * h, 360 * 150);
    };
    std::vector<std::uint32_t> first, later;
    capture(first);
    pumpFor(300);  // a quarter of a step
    capture(later);
    writeBackBufferShot(first, 360, 150, "soldiers_backbuffer");
    writeBackBufferShot(later, 360, 150, "soldiers_backbuffer_later");
    ASSERT_EQ(first.size(), later.size());
    // The background is still; only the walking legs change between the two
    // frames, in the lower part of the soldiers.
    int changedLow = 0, changedHigh = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 360; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 360 + x;
            if (first[i] != later[i]) (y >= 75 ? changedLow : changedHigh)++;
        }
    EXPECT_GT(changedLow, 20) << "the legs did not move";
    EXPECT_GT(changedLow, changedHigh) << "the upper bodies moved more than the legs";
}

