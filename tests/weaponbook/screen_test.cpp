// What a user of the encyclopedia sees: the real program started, stepped
// through its entries with its own buttons, and the model view read back
// from the display as the X server holds it (not from the device's back
// buffer); the same program over a folder with damaged or missing files,
// and without Direct3D.
#include "tests/weaponbook/bookfixture.h"

#include "framework/bitmap.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "tests/support/windowshot.h"
#include "weaponbook/bookmessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// A picture's pixels as 0x00RRGGBB, top row first.
std::vector<std::uint32_t> picturePixels(const ktCBitmap& b, int w, int h)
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

std::uint32_t rgbOf(COLORREF c) { return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// What the view shows on the display, compared with its background picture.
struct ViewOnScreen {
    int black = 0;       // pixels of exact black
    int model = 0;       // pixels outside the background's colours around them
    int samples = 0;
    int marked = 0;      // pixels of the colour asked for (the model's colours
                         // may lie within the background's, which has none of it)
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;  // the model's extent
};

// A colour asked for on the model, by its channels.
using Colour = std::function<bool(int r, int g, int b)>;

ViewOnScreen measureView(const std::vector<COLORREF>& shown, const std::vector<std::uint32_t>& background, int w, int h,
                         const Colour& colour = nullptr)
{
    ViewOnScreen v;
    // The background is filtered onto the view: a pixel belongs to it when
    // each colour lies within the range of the picture's pixels around it.
    auto differs = [&](std::uint32_t p, int x, int y) {
        int outside = 0;
        for (int shift : {16, 8, 0}) {
            int low = 255, high = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int c = static_cast<int>(background[static_cast<std::size_t>(y + dy) * w + x + dx] >> shift & 255);
                    low = std::min(low, c);
                    high = std::max(high, c);
                }
            const int c = static_cast<int>(p >> shift & 255);
            outside += c < low - 16 ? low - 16 - c : c > high + 16 ? c - high - 16 : 0;
        }
        return outside > 24;
    };
    for (int y = 4; y < h - 4; y += 2)
        for (int x = 4; x < w - 4; x += 2) {
            const std::uint32_t p = rgbOf(shown[static_cast<std::size_t>(y) * w + x]);
            ++v.samples;
            if (p == 0) ++v.black;
            v.marked += colour && colour(static_cast<int>(p >> 16), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255));
            if (differs(p, x, y)) {
                ++v.model;
                v.left = std::min(v.left, x);
                v.right = std::max(v.right, x);
                v.top = std::min(v.top, y);
                v.bottom = std::max(v.bottom, y);
            }
        }
    return v;
}

// The program, started from a program folder (the build's own unless
// told), under its own file name unless another is given.
class RunningBook {
public:
    explicit RunningBook(const std::string& folder = builtProgramFolder(), const std::string& file = "weaponbook.exe")
    {
        const std::string exe = folder + file;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string command = "\"" + exe + "\"";
        started = CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                                 &process) != 0;
        if (!started) return;
        // Found by its process: a frame of another start is not this one.
        // A box the program shows as it opens comes before the frame.
        pumpUntil([&] { return findFrame() || windowOfProcess("#32770"); }, 15000);
    }
    // The frame, its panel and the model view, once the frame shows.
    bool findFrame()
    {
        frame = windowOfProcess(kBookFrameClass);
        if (!frame) return false;
        panel = FindWindowExA(frame, nullptr, kBookPanelClass, nullptr);
        if (panel) view = FindWindowExA(panel, nullptr, kBookModelViewClass, nullptr);
        return true;
    }
    ~RunningBook()
    {
        if (!started) return;
        if (frame) PostMessageA(frame, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        firstPress() = lastPress();
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // A visible top-level window of the program of that class, or null.
    HWND windowOfProcess(const char* className) const
    {
        struct Search {
            DWORD process;
            const char* className;
            HWND found;
        } search{process.dwProcessId, className, nullptr};
        EnumWindows([](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            char name[64] = {};
            GetClassNameA(w, name, sizeof name);
            if (owner != s->process || std::strcmp(name, s->className) != 0 || !IsWindowVisible(w)) return TRUE;
            s->found = w;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The program's message box and its text, waited for; null when none
    // came in time.
    HWND waitForBox(std::string& text, DWORD timeoutMs) const
    {
        HWND box = nullptr;
        pumpUntil([&] { return (box = windowOfProcess("#32770")) != nullptr && GetDlgItem(box, 0xFFFF); }, timeoutMs);
        if (!box) return nullptr;
        char shown[1024] = {};
        GetWindowTextA(GetDlgItem(box, 0xFFFF), shown, sizeof shown);
        text = shown;
        return box;
    }
    // Steps with the panel's own buttons from entry `from` to `to`; stops at
    // an entry whose showing puts up a box, and answers the entry reached.
    // Each press is sent with a callback: the step goes on once the press is
    // handled, or stops as soon as a box comes, whichever is first (a box
    // keeps its press unanswered until the box is closed).
    int step(int from, int to) const
    {
        int at = from;
        while (at != to) {
            const int id = at < to ? 1001 : 1000;
            at += at < to ? 1 : -1;
            const ULONG_PTR press = ++lastPress();
            if (!SendMessageCallbackA(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(GetDlgItem(panel, id)), &pressAnswered, press))
                return at;
            HWND box = nullptr;
            // A loaded machine may be slow with either; a press taken as done
            // before its box came would put the steps out of step with the
            // program, which would still be stepping when it is closed.
            pumpUntil([&] { return answeredPresses().count(press) || (box = windowOfProcess("#32770")) != nullptr; },
                      60000);
            if (box) break;
        }
        return at;
    }
    // Whether the panel of the program running now has handled every press
    // sent to it.
    static bool everyPressAnswered()
    {
        const std::set<ULONG_PTR>& answered = answeredPresses();
        const auto since = std::distance(answered.upper_bound(firstPress()), answered.end());
        return static_cast<ULONG_PTR>(since) == lastPress() - firstPress();
    }
    // Presses up to this one went to a program that has ended.
    static ULONG_PTR& firstPress()
    {
        static ULONG_PTR first = 0;
        return first;
    }
    // The presses sent and those the panel has answered; the callbacks come
    // on this thread as it dispatches, and outlive any one program.
    static ULONG_PTR& lastPress()
    {
        static ULONG_PTR last = 0;
        return last;
    }
    static std::set<ULONG_PTR>& answeredPresses()
    {
        static std::set<ULONG_PTR> answered;
        return answered;
    }
    static void CALLBACK pressAnswered(HWND, UINT, ULONG_PTR press, LRESULT) { answeredPresses().insert(press); }
    // The view as the display shows it; false when the capture did not come.
    bool capture(std::vector<COLORREF>& pixels, int& w, int& h) const
    {
        RECT r{};
        GetWindowRect(view, &r);
        w = r.right - r.left;
        h = r.bottom - r.top;
        return readDisplayPixels(r, pixels);
    }
    // The exit code once the program has ended, -1 when it does not end.
    long waitForExit(DWORD timeoutMs) const
    {
        if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return static_cast<long>(code);
    }

    bool started = false;
    PROCESS_INFORMATION process{};
    HWND frame = nullptr, panel = nullptr, view = nullptr;
};

// The background picture of the view, as the display is compared with it.
std::vector<std::uint32_t> viewBackground()
{
    ktCBitmap background;
    background.loadFile(bundledBook().dataFile("info_heiki2.bmp", BookFolderBitmap).c_str());
    const SIZE size = background.getSize();
    if (size.cx != 360 || size.cy != 150) return {};
    return picturePixels(background, size.cx, size.cy);
}

// Whether a view measure shows a model standing on the background.
bool showsAModel(const ViewOnScreen& seen)
{
    return seen.black < seen.samples / 20 && seen.model > seen.samples / 120 && seen.model < seen.samples * 3 / 4;
}

// The display of the view, captured again (for up to 15 s: a loaded machine
// brings the model up late) until `done` holds for its measure; model
// pixels of `colour` are counted.
ViewOnScreen watchView(const RunningBook& run, const std::vector<std::uint32_t>& background,
                       const std::function<bool(const ViewOnScreen&)>& done, const Colour& colour = nullptr)
{
    ViewOnScreen seen;
    std::vector<COLORREF> pixels;
    int w = 0, h = 0;
    const DWORD until = GetTickCount() + 15000;
    do {
        Sleep(300);
        if (!IsWindowVisible(run.view) || !run.capture(pixels, w, h) || w != 360 || h != 150) continue;
        seen = measureView(pixels, background, w, h, colour);
        if (done(seen)) break;
    } while (GetTickCount() < until);
    return seen;
}

int firstEntryOfModel(int number)
{
    for (int i = 0; i < bundledBook().entryCount(); ++i)
        if (bundledBook().entry(i).modelNumber == number) return i;
    return -1;
}

// Steps from `from` to `to`, answering each box the program puts up on the
// way (a display shot `shot` is written of the first); the boxes' texts.
std::vector<std::string> stepAnswering(const RunningBook& run, int from, int to, const std::string& shot)
{
    std::vector<std::string> texts;
    int at = from;
    for (;;) {
        if (at != to) at = run.step(at, to);
        // A press not yet handled may still put up its box.
        std::string text;
        HWND box = nullptr;
        pumpUntil([&] { return (box = run.waitForBox(text, 0)) != nullptr || RunningBook::everyPressAnswered(); },
                  60000);
        if (!box) {
            if (at == to) break;
            continue;
        }
        if (texts.empty()) writeDisplayShot(shot);
        texts.push_back(text);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (!pumpUntil([&] { return !IsWindow(box); }, 10000)) break;
    }
    EXPECT_TRUE(pumpUntil(RunningBook::everyPressAnswered, 60000)) << "a press is still being handled";
    return texts;
}

// The build's program folder copied into a folder of the test's own, but
// the game's program, maps, battle pictures and sounds, which the book
// never reads.
class BookCopy {
public:
    BookCopy()
    : complete(copyTree(builtProgramFolder().substr(0, builtProgramFolder().size() - 1), dir_.path(),
                        {"wargame.exe", "zqmap", "zqrf", "zqwave"}))
    {
    }
    std::string folder() const { return dir_.path() + "\\"; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Puts bytes in place of a file of the copy.
    void replace(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        DeleteFileA(file(name).c_str());
        dir_.write(name, bytes);
    }

private:
    TempDir dir_;

public:
    const bool complete;
};

// The colours of the two pictures as the lit faces show them: the
// camouflage's olive (104, 112, 70) and brown (112, 86, 56), apart from the
// greys of the ground behind, the tank's dark barrel and tracks and the
// light grey of a face without its picture; and the cover's rust orange,
// far redder than anything else of the truck.
bool camouflage(int r, int g, int b)
{
    const bool olive = g >= r + 4 && g >= b + 36 && g >= 100;
    const bool brown = r >= g + 20 && g >= b + 16 && r >= 96;
    return olive || brown;
}
bool rustOrange(int r, int g, int b) { return r > g + 40 && r > b + 70; }

}  // namespace

TEST(BookOnScreen, EveryBundledModelIsSeenOnTheDisplay)
{
    const VNQCWeaponBookData& book = bundledBook();
    RunningBook run;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.findFrame()) << "the program opened no frame";
    ASSERT_NE(run.view, nullptr);
    const std::vector<std::uint32_t> picture = viewBackground();
    ASSERT_FALSE(picture.empty());
    // The first entry of each model file.
    std::vector<int> entries;
    std::set<int> models;
    for (int i = 0; i < book.entryCount(); ++i)
        if (book.entry(i).modelNumber != 0 && models.insert(book.entry(i).modelNumber).second) entries.push_back(i);
    ASSERT_GE(entries.size(), 8u);
    int at = 0;
    for (int entry : entries) {
        run.step(at, entry);
        at = entry;
        char name[32];
        std::snprintf(name, sizeof name, "%03d", book.entry(entry).modelNumber);
        ASSERT_TRUE(IsWindowVisible(run.view)) << name;
        // Several frames for the model to come up; the capture is taken
        // again while it still shows the previous entry's picture, or a
        // first frame cleared before the background texture is in (a
        // loaded machine shows those for a while).
        const ViewOnScreen seen = watchView(run, picture, showsAModel);
        writeDisplayShot(std::string("weaponbook_model_") + name);
        ASSERT_GT(seen.samples, 0) << name << ": no display capture";
        // Not the black rectangle of a present that never reached the
        // screen, but the background with the model standing on it, clear
        // of the view's edges.
        EXPECT_LT(seen.black, seen.samples / 20) << name << ": the view is black on the display";
        EXPECT_GT(seen.model, seen.samples / 120) << name << ": no model on the display";
        EXPECT_LT(seen.model, seen.samples * 3 / 4) << name << ": the background is not on the display";
        EXPECT_GT(seen.right - seen.left, 360 / 8) << name;
    }
}

// The tank's hull wears a PNG picture and the truck's cover a JPEG one:
// their colours are on the display. The tank's turret wears the same
// camouflage as a BMP, which is taken away here so that only the hull can
// show it. With the PNG damaged and the JPEG gone as well (the same program
// otherwise) the user is told each file's name, the models stand there
// without them and none of their colours shows.
TEST(BookOnScreen, ThePngAndJpegPicturesAreSeenOnTheirModels)
{
    const std::vector<std::uint32_t> picture = viewBackground();
    ASSERT_FALSE(picture.empty());
    const int tank = firstEntryOfModel(3), truck = firstEntryOfModel(4);
    ASSERT_GT(tank, 0);
    ASSERT_GT(truck, tank);
    // The view's background has none of the pictures' colours.
    std::vector<COLORREF> backgroundShown;
    for (std::uint32_t p : picture) backgroundShown.push_back(RGB(p >> 16, p >> 8 & 255, p & 255));
    ASSERT_EQ(measureView(backgroundShown, picture, 360, 150, camouflage).marked, 0);
    ASSERT_EQ(measureView(backgroundShown, picture, 360, 150, rustOrange).marked, 0);
    BookCopy copy;
    ASSERT_TRUE(copy.complete);
    const std::string bmp = copy.file("zqxfile\\camo.bmp"), png = copy.file("zqxfile\\camo.png"),
                      jpeg = copy.file("zqxfile\\cover.jpg");
    ASSERT_TRUE(DeleteFileA(bmp.c_str()));
    struct Seen {
        int camouflage = 0, rust = 0;
    };
    // The view is read at the nearest camera, where the hull and the cover
    // are largest; boxes on the way are answered and their texts kept.
    // A run whose pictures are gone waits for the models only.
    const auto look = [&](const char* run, bool pictured, std::vector<std::string>& boxes) {
        Seen seen;
        RunningBook book(copy.folder());
        EXPECT_TRUE(book.findFrame()) << run << ": no frame";
        if (!book.view) return seen;
        for (int i = 0; i < 10; ++i)
            SendMessageA(book.view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(0, 0));
        const auto wanted = [&](const ViewOnScreen& v) { return showsAModel(v) && (!pictured || v.marked > 60); };
        for (const std::string& t : stepAnswering(book, 0, tank, std::string("weaponbook_tank_box_") + run)) boxes.push_back(t);
        ViewOnScreen v = watchView(book, picture, wanted, camouflage);
        writeDisplayShot(std::string("weaponbook_tank_") + run);
        EXPECT_TRUE(showsAModel(v)) << run << ": the tank";
        seen.camouflage = v.marked;
        for (const std::string& t : stepAnswering(book, tank, truck, std::string("weaponbook_truck_box_") + run))
            boxes.push_back(t);
        v = watchView(book, picture, wanted, rustOrange);
        writeDisplayShot(std::string("weaponbook_truck_") + run);
        EXPECT_TRUE(showsAModel(v)) << run << ": the truck";
        seen.rust = v.marked;
        PostMessageA(book.frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(book.waitForExit(15000), 0) << run;
        return seen;
    };
    const auto allName = [](const std::vector<std::string>& boxes, const std::string& file) {
        int n = 0;
        for (const std::string& text : boxes) n += text.find(file) != std::string::npos;
        return n;
    };
    std::vector<std::string> boxes;
    const Seen textured = look("textured", true, boxes);
    EXPECT_GT(textured.camouflage, 60) << "the tank's hull is drawn without its PNG picture";
    EXPECT_GT(textured.rust, 60) << "the truck's cover is drawn without its JPEG picture";
    // Only the turret's picture is missing, and named.
    EXPECT_GT(allName(boxes, bmp), 0);
    EXPECT_EQ(allName(boxes, png) + allName(boxes, jpeg), 0);

    std::vector<std::uint8_t> cut = TempDir::read(png);
    ASSERT_GT(cut.size(), 100u);
    cut.resize(cut.size() / 3);
    copy.replace("zqxfile\\camo.png", cut);
    ASSERT_TRUE(DeleteFileA(jpeg.c_str()));
    boxes.clear();
    const Seen bare = look("bare", false, boxes);
    EXPECT_GT(allName(boxes, png), 0) << "the damaged PNG is not named";
    EXPECT_GT(allName(boxes, jpeg), 0) << "the missing JPEG is not named";
    EXPECT_LT(bare.camouflage, textured.camouflage / 4) << "camouflage on the tank without its pictures";
    EXPECT_LT(bare.rust, textured.rust / 4) << "rust on the truck without its picture";
}

// A model file cut short in the user's folder: the program names it in a
// message, whether it is the first model shown or one stepped to later, and
// goes on: the next models come on the display, the one shown stays when
// the damaged one is asked for again, and the program closes as usual.
TEST(BookOnScreen, ADamagedModelIsNamedAndTheBookGoesOn)
{
    const VNQCWeaponBookData& book = bundledBook();
    const std::vector<std::uint32_t> picture = viewBackground();
    ASSERT_FALSE(picture.empty());
    ASSERT_NE(book.entry(0).modelNumber, 0);
    int next = 1;
    while (next < book.entryCount() &&
           (book.entry(next).modelNumber == 0 || book.entry(next).modelNumber == book.entry(0).modelNumber))
        ++next;
    ASSERT_LT(next, book.entryCount());
    BookCopy copy;
    ASSERT_TRUE(copy.complete);
    char name[32];
    std::snprintf(name, sizeof name, "zqxfile\\%03d.x", book.entry(0).modelNumber);
    const std::string damaged = copy.file(name);
    std::vector<std::uint8_t> bytes = TempDir::read(damaged);
    ASSERT_GT(bytes.size(), 100u);
    bytes.resize(bytes.size() / 2);
    copy.replace(name, bytes);

    RunningBook run(copy.folder());
    ASSERT_TRUE(run.started);
    const auto namesTheModel = [&](const std::vector<std::string>& boxes, const char* when) {
        ASSERT_FALSE(boxes.empty()) << when << ": the damaged model is not named";
        for (const std::string& text : boxes) EXPECT_NE(text.find(damaged), std::string::npos) << when << ": " << text;
    };
    // The first model is read as the book opens: its box comes before the frame.
    std::string text;
    HWND box = run.waitForBox(text, 15000);
    writeDisplayShot("weaponbook_damaged_model_at_start");
    ASSERT_NE(box, nullptr) << "the damaged model is not named";
    EXPECT_NE(text.find(damaged), std::string::npos) << text;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(box) && run.findFrame(); }, 15000)) << "no frame after the box";
    ASSERT_NE(run.view, nullptr);
    // The entries of the same model tell of it again; the next model comes.
    const std::vector<std::string> passing = stepAnswering(run, 0, next, "weaponbook_damaged_model_passing");
    for (const std::string& t : passing) EXPECT_NE(t.find(damaged), std::string::npos) << t;
    ViewOnScreen seen = watchView(run, picture, showsAModel);
    writeDisplayShot("weaponbook_damaged_model_next");
    EXPECT_TRUE(showsAModel(seen)) << "the next model after the damaged one";
    EXPECT_EQ(run.waitForBox(text, 0), nullptr) << text;
    ASSERT_NO_FATAL_FAILURE(namesTheModel(stepAnswering(run, next, 0, "weaponbook_damaged_model_again"), "asked again"));
    seen = watchView(run, picture, showsAModel);
    writeDisplayShot("weaponbook_damaged_model_kept");
    EXPECT_TRUE(showsAModel(seen)) << "the model shown before stays on the display";
    PostMessageA(run.frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.waitForExit(15000), 0);
}

// Without Direct3D (its library switched off for the program) the book
// tells the user once that the device could not be made, hides the model
// view and its zoom, shows each entry's picture in the view's place, steps
// through its entries and closes as usual.
TEST(BookOnScreen, WithoutDirect3DTheBookSaysSoAndShowsThePictures)
{
    // Wine's library choice for the program, under a file name of its own,
    // switches Direct3D off for it alone.
    BookCopy copy;
    ASSERT_TRUE(copy.complete);
    constexpr const char* kFile = "weaponbook_without_direct3d.exe";
    ASSERT_TRUE(MoveFileA(copy.file("weaponbook.exe").c_str(), copy.file(kFile).c_str()));
    const std::string key = std::string("Software\\Wine\\AppDefaults\\") + kFile + "\\DllOverrides";
    HKEY overrides = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &overrides, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(overrides, "d3d8", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegCloseKey(overrides);
    struct Forget {
        std::string key;
        ~Forget() { RegDeleteTreeA(HKEY_CURRENT_USER, std::string(key, 0, key.rfind('\\')).c_str()); }
    } forget{key};
    RunningBook run(copy.folder(), kFile);
    ASSERT_TRUE(run.started);
    std::string text;
    HWND box = run.waitForBox(text, 15000);
    if (!box) writeDisplayShot("weaponbook_no_direct3d_nobox");
    ASSERT_NE(box, nullptr) << "no word of the missing device";
    writeDisplayShot("weaponbook_no_direct3d_box");
    EXPECT_EQ(text, "デバイスの作成に失敗しました。");
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(box); }, 10000));
    ASSERT_TRUE(run.findFrame()) << "the program opened no frame";
    ASSERT_NE(run.view, nullptr);
    EXPECT_FALSE(IsWindowVisible(run.view));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(run.panel, 1011))) << "the zoom without a model";
    // The picture in the view's place: a drawing in several colours over
    // its ground, not a bare sheet.
    const auto pictured = [&] {
        RECT r{12, 48, 372, 208};
        MapWindowPoints(run.panel, nullptr, reinterpret_cast<POINT*>(&r), 2);
        std::vector<COLORREF> pixels;
        if (!readDisplayPixels(r, pixels)) return false;
        std::sort(pixels.begin(), pixels.end());
        std::size_t colours = 0, most = 0;
        for (std::size_t i = 0, j = 0; i < pixels.size(); i = j, ++colours) {
            while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
            most = std::max(most, j - i);
        }
        return colours >= 4 && pixels.size() - most > pixels.size() / 20;
    };
    EXPECT_TRUE(pumpUntil(pictured, 10000)) << "no picture where the model would be";
    writeDisplayShot("weaponbook_no_direct3d");
    ASSERT_EQ(run.step(0, 3), 3) << "a box while stepping";
    EXPECT_TRUE(pumpUntil(pictured, 10000)) << "no picture of the fourth entry";
    writeDisplayShot("weaponbook_no_direct3d_stepped");
    EXPECT_EQ(run.waitForBox(text, 0), nullptr) << "a second box: " << text;
    PostMessageA(run.frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.waitForExit(15000), 0);
}
