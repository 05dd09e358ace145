// The model files a user's encyclopedia may hold: damaged ones and missing
// or damaged textures are named in a message and the program goes on; PNG
// and JPEG textures are drawn.
#include "tests/weaponbook/bookfixture.h"

#include "framework/file.h"
#include "tests/support/msgbox.h"
#include "tests/support/pump.h"
#include "tests/support/tempdir.h"
#include "weaponbook/frame.h"
#include "weaponbook/modelview.h"
#include "weaponbook/panel.h"
#include "weaponbook/picturefile.h"
#include "weaponbook/skinnedmodel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a live book window up for the length of one test. The constructor opens the frame and the
// destructor closes it, so a test that stops early at an ASSERT is cleaned up too.
class BookWindow {
public:
    BookWindow()
    {
        bundledBook();
        frame = new VNQCWeaponBookFrame;
        theApp.mainWindow = frame;
        // Catches only the boxes raised while the frame opens, since it ends with the constructor.
        // Each test sets up its own interceptor for later boxes.
        MessageBoxInterceptor boxes;
        frame->open();
        pumpFor(100);
        for (const CapturedBox& b : boxes.boxes()) ADD_FAILURE() << "box while opening: " << b.text << "; " << registryDiagnosis();
    }
    ~BookWindow()
    {
        // Comes before closing: a test stopped by an ASSERT may leave the override on its TempDir,
        // which was declared after the book and so is already destroyed here.
        setDataFolderOverride(builtProgramFolder());
        if (IsWindow(frame->hwnd)) frame->closeAll();
        theApp.mainWindow = nullptr;
        MSG m;
        // A WM_QUIT left in the thread's queue would be found by the next test's message loop, so
        // any are taken out here.
        while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    VNQCWeaponBookPanel& panel() const { return *frame->panel; }
    void show(int entry) const
    {
        panel().currentEntry = entry;
        panel().showCurrentEntry();
    }
    VNQCWeaponBookFrame* frame;
};

// Gives the first entry with this model number, or -1 when there is none. Callers must rule out -1
// before passing the result to show().
int entryOfModel(int number)
{
    for (int i = 0; i < bundledBook().entryCount(); ++i)
        if (bundledBook().entry(i).modelNumber == number) return i;
    return -1;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A textured square with the texture file named.
std::string texturedSquare(const std::string& texture)
{
    // The header line is exactly 17 characters with its newline, and the wrong magic case below
    // relies on that. The mesh is one four-cornered face in the plane y = 0, with a single
    // material.
    return "xof 0302txt 0032\n"
           "template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }\n"
           "Frame Part {\n"
           "  Mesh { 4; -1;0;-1;, 1;0;-1;, 1;0;1;, -1;0;1;; 1; 4;0,1,2,3;;\n"
           "    MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }\n"
           "    MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 8; 0;0;0;; 0;0;0;; TextureFilename { \"" +
           texture + "\"; } } }\n  }\n}\n";
}

// The pixels of the back buffer a few frames from now.
std::vector<std::uint32_t> nextFrame(VNQCModelView& view)
{
    const int drawn = view.framesDrawn();
    // Waits for at least three new frames: with 10 drawn at the start, it goes on at 13. On a
    // timeout the check fails but the buffer is still read.
    EXPECT_TRUE(pumpUntil([&] { return view.framesDrawn() > drawn + 2; }, 3000));
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(view.readBackBuffer(pixels, w, h));
    return pixels;
}

}  // namespace

TEST(BookModelFiles, DamagedModelsAndTexturesAreNamedAndTheBookGoesOn)
{
    BookWindow book;
    VNQCModelView& view = *book.panel().modelView;
    ASSERT_EQ(view.deviceReady, 1) << "no Direct3D device";
    const int tank = entryOfModel(3), truck = entryOfModel(4), ship = entryOfModel(5);
    ASSERT_GE(tank, 0);
    ASSERT_GE(truck, 0);
    ASSERT_GE(ship, 0);
    book.show(tank);
    ASSERT_TRUE(theModel().hasElement());
    // A copy of the name, to compare with after each failed load.
    const std::string shown = theModel().element()->fileName;

    // A model folder of the test's own.
    TempDir dir;
    CreateDirectoryA(dir.file("zqxfile").c_str(), nullptr);
    // The trailing backslash matches builtProgramFolder(), to which file names are appended
    // directly.
    setDataFolderOverride(dir.path() + "\\");
    const std::string good = texturedSquare("cover.jpg");
    struct Damaged {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each reason is a piece of text the message must contain. The first case keeps a valid header
    // and breaks off in the body, the second swaps the 17-character header line for one with an
    // unknown format word, and the third has no such header at all.
    const Damaged cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "行目"},
        {"wrong magic", "xof 0302abc 0032\n" + good.substr(17), "abc"},
        {"not a model", std::string("\x89PNG\r\n\x1a\n", 8), "形式"},
    };
    for (const Damaged& c : cases) {
        dir.write("zqxfile\\005.x", bytesOf(c.bytes));
        // New in each round, so the count of one covers this load alone.
        MessageBoxInterceptor boxes;
        book.show(ship);
        // Must be an ASSERT, as the next line indexes the first box.
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
        const std::string& text = boxes.boxes()[0].text;
        EXPECT_NE(text.find(dir.file("zqxfile\\005.x")), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        // The previous model stays on screen and frames go on.
        ASSERT_TRUE(theModel().hasElement());
        EXPECT_EQ(theModel().element()->fileName, shown) << c.what;
        EXPECT_FALSE(nextFrame(view).empty());
    }
    // A missing texture and a damaged one: named, the model drawn without them.
    ASSERT_TRUE(CopyFileA((builtProgramFolder() + "zqxfile\\cover.jpg").c_str(), dir.file("zqxfile\\cover.jpg").c_str(),
                          FALSE));
    // The eight-byte PNG signature is right and what follows is junk, so the file is taken for a
    // PNG and fails as one.
    dir.write("zqxfile\\bad.png", bytesOf(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x')));
    dir.write("zqxfile\\004.x", bytesOf(good));
    dir.write("zqxfile\\005.x", bytesOf(texturedSquare("bad.png")));
    dir.write("zqxfile\\003.x", bytesOf(texturedSquare("gone.png")));
    {
        // One interceptor spans all three loads, so the counts add up: 1 after the ship, 2 after
        // the tank, still 2 after the truck.
        MessageBoxInterceptor boxes;
        book.show(ship);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find(dir.file("zqxfile\\bad.png")), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_NE(boxes.boxes()[0].text.find("PNG"), std::string::npos) << boxes.boxes()[0].text;
        // Unlike a damaged model, a damaged texture doesn't keep the new model from replacing the
        // old one.
        EXPECT_EQ(theModel().element()->fileName, dir.file("zqxfile\\005.x"));
        book.show(tank);
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_NE(boxes.boxes()[1].text.find(dir.file("zqxfile\\gone.png")), std::string::npos) << boxes.boxes()[1].text;
        // A good file with templates loads without a word.
        book.show(truck);
        EXPECT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(theModel().element()->fileName, dir.file("zqxfile\\004.x"));
        EXPECT_TRUE(theModel().textureFaults().empty());
    }
    setDataFolderOverride(builtProgramFolder());
    // Back to the bundled models: the book works on.
    MessageBoxInterceptor boxes;
    book.show(tank);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(theModel().element()->fileName, bundledBook().dataFile("003.x", BookFolderModel));
}

TEST(BookModelFiles, PngAndJpegTexturesAreDrawn)
{
    // The bundled pictures as the readers see them.
    PictureImage png, jpeg, bmp;
    std::string why;
    ASSERT_TRUE(readPictureFile(bundledBook().dataFile("camo.png", BookFolderModel), png, why)) << why;
    ASSERT_TRUE(readPictureFile(bundledBook().dataFile("camo.bmp", BookFolderModel), bmp, why)) << why;
    ASSERT_TRUE(readPictureFile(bundledBook().dataFile("cover.jpg", BookFolderModel), jpeg, why)) << why;
    EXPECT_EQ(png.width, 128);
    EXPECT_EQ(jpeg.height, 128);
    // The PNG and the BMP hold one picture: pixel for pixel alike.
    EXPECT_EQ(png.pixels, bmp.pixels);
    // The JPEG's rust blotches: orange well above green and blue.
    int orange = 0;
    for (std::uint32_t p : jpeg.pixels) {
        // Shifts bind tighter than &, so red is bits 16 to 23. For example 0x00C86428 gives 200,
        // 100, 40 and counts as orange: 200 > 160 and 200 > 140.
        const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        orange += r > g + 60 && r > b + 100;
    }
    // The integer division gives 819, so about one pixel in twenty must be orange.
    EXPECT_GT(orange, 128 * 128 / 20);

    // Drawn on the truck's cover: the orange is in no other colour of the
    // truck nor of the background.
    BookWindow book;
    VNQCModelView& view = *book.panel().modelView;
    ASSERT_EQ(view.deviceReady, 1) << "no Direct3D device";
    view.setZoom(10);
    const int truck = entryOfModel(4);
    ASSERT_GE(truck, 0);
    MessageBoxInterceptor boxes;
    book.show(truck);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(theModel().textureFaults().empty());
    int drawnOrange = 0;
    for (std::uint32_t p : nextFrame(view)) {
        const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        // Looser limits than for the file itself: 150, 100, 70 counts here (150 > 140 both times)
        // but not above, where 150 > 160 fails.
        drawnOrange += r > g + 40 && r > b + 70;
    }
    EXPECT_GT(drawnOrange, 20) << "the truck's cover is drawn without its JPEG picture";
    view.setZoom(0);
}

TEST(BookModelFiles, PictureReaderRefusesDamage)
{
    PictureImage p;
    std::string why;
    const std::vector<std::uint8_t> png = readWholeFile(bundledBook().dataFile("camo.png", BookFolderModel));
    const std::vector<std::uint8_t> jpeg = readWholeFile(bundledBook().dataFile("cover.jpg", BookFolderModel));
    const std::vector<std::uint8_t> bmp = readWholeFile(bundledBook().dataFile("camo.bmp", BookFolderModel));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto cut = [](const std::vector<std::uint8_t>& b, std::size_t n) { return std::vector<std::uint8_t>(b.begin(), b.begin() + n); };
    std::vector<std::uint8_t> hugeBmp = bmp;
    // A BMP holds its width from byte 18 on, low byte first, so 00 40 reads as 0x4000.
    hugeBmp[18] = 0x00;
    hugeBmp[19] = 0x40;  // 16384 pixels wide
    // The 30 bytes of the header only case end inside the first chunk's checksum: 8 of signature,
    // 8 of length and type, 13 of data, then one of the four checksum bytes.
    const Case cases[] = {
        {"empty", {}},
        {"unknown", bytesOf("GIF89a")},
        {"png cut", cut(png, png.size() / 2)},
        {"png header only", cut(png, 30)},
        {"jpeg cut", cut(jpeg, 200)},
        {"bmp cut", cut(bmp, bmp.size() / 2)},
        {"bmp too wide", hugeBmp},
    };
    for (const Case& c : cases) {
        // A leftover value, so that the width of 0 below proves the failed decode reset the
        // picture.
        p.width = 7;
        EXPECT_FALSE(decodePicture(c.bytes, p, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(p.pixels.empty()) << c.what;
        EXPECT_EQ(p.width, 0) << c.what;
    }
}
