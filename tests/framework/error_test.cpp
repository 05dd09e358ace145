// The error classes' boxes: text and caption by class and code, owner.
#include "framework/app.h"
#include "framework/error.h"
#include "framework/file.h"
#include "framework/window.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// showAndDelete and the tests hold errors as ktCError pointers, so deleting a derived error would
// be undefined behaviour without this.
static_assert(std::has_virtual_destructor_v<ktCError>, "errors are freed through the base");

namespace {

// One expected box for one error. The error is made by a function, not stored, because two tests
// walk the table and each run ends with the error deleted.
struct ErrorCase {
    std::function<ktCError*()> make;
    const char* shownWith;  // the text the catcher passes to show()
    const char* text;       // the text in the box, null: no box at all
    const char* caption;
};

// Codes without a text of their own fall back to the class's general message: file error 42 reads
// like 5. The file error row that passes "ignored" shows that its own text wins over the caller's,
// while ktCDirectDrawError and ktCError show what they are given.
const ErrorCase kErrors[] = {
    {[] { return new ktCFileError(0, "C:\\data\\weapon.dat"); }, nullptr, "ファイルのオープンに失敗しました", "C:\\data\\weapon.dat"},
    {[] { return new ktCFileError(1); }, nullptr, "ファイルの読み込みに失敗しました", ""},
    {[] { return new ktCFileError(2); }, nullptr, "ファイルの書き込みに失敗しました", ""},
    {[] { return new ktCFileError(3); }, nullptr, "ファイルのシークに失敗しました", ""},
    {[] { return new ktCFileError(4); }, nullptr, "ファイルのクローズに失敗しました", ""},
    {[] { return new ktCFileError(5); }, nullptr, "ファイルエラーが発生しました", ""},
    {[] { return new ktCFileError(42); }, nullptr, "ファイルエラーが発生しました", ""},
    {[] { return new ktCFileError(1); }, "ignored", "ファイルの読み込みに失敗しました", ""},
    {[] { return new ktCBitmapError(0); }, nullptr, "ビットマップの作成に失敗しました", ""},
    {[] { return new ktCBitmapError(1); }, nullptr, "ビットマップの保存に失敗しました", ""},
    // Nothing to say: no box (an empty one would only need answering).
    {[] { return new ktCBitmapError(2); }, nullptr, nullptr, ""},
    {[] { return new ktCMCIError(0, "opening.mid"); }, nullptr, "マルチメディアデバイスをオープンできませんでした", "opening.mid"},
    {[] { return new ktCMCIError(3); }, nullptr, "マルチメディアデバイスにエラーが発生しました", ""},
    {[] { return new ktCDirectSoundError(0); }, nullptr, "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません", ""},
    {[] { return new ktCDirectSoundError(4); }, nullptr, "DirectSoundでエラーが発生しました", ""},
    {[] { return new ktCDirectSoundError(5); }, nullptr, "DirectSoundでエラーが発生しました", ""},
    {[] { return new ktCDirectSoundError(9); }, nullptr, "DirectSoundでエラーが発生しました", ""},
    {[] { return new ktCDirectDrawError(7); }, "カラーキーの設定に失敗しました", "カラーキーの設定に失敗しました", ""},
    {[] { return new ktCError(0, "警告"); }, "マスターデータがありません", "マスターデータがありません", "警告"},
    // A plain error abandons what its thrower has already reported.
    {[] { return new ktCError(0); }, nullptr, nullptr, ""},
    {[] { return new ktCError(0); }, "", nullptr, ""},
    {[] { return new ktCError(0, "中止"); }, nullptr, "", "中止"},
};

// The box text as the box shows it: the interceptor reads the static
// control, which keeps line feeds as they were given.
void expectBoxes(const std::vector<CapturedBox>& boxes, const ErrorCase& c)
{
    // Null and empty differ: null expects no box, while the last row's "" expects a box that has
    // only its caption.
    if (!c.text) {
        EXPECT_TRUE(boxes.empty());
        return;
    }
    // A fatal failure leaves only this helper, so boxes[0] is not read from an empty list and the
    // caller still goes on to free its error.
    ASSERT_EQ(boxes.size(), 1u);
    const CapturedBox& box = boxes[0];
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.buttons, static_cast<UINT>(MB_OK));
}

}  // namespace

TEST(Error, TextAndCaptionByClassAndCode)
{
    // It must be in place before the first show(); one serves the whole table and is emptied for
    // each row.
    MessageBoxInterceptor boxes;
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.text ? c.text : "(no box)");
        boxes.clear();
        ktCError* error = c.make();
        error->show(nullptr, c.shownWith);
        expectBoxes(boxes.boxes(), c);
        delete error;  // through the base, as every catcher frees it
    }
}

TEST(Error, ThrownPointersAreShownAndDeletedByTheCatcher)
{
    MessageBoxInterceptor boxes;
    for (const ErrorCase& c : kErrors) {
        if (c.shownWith) continue;  // catchers pass no text
        SCOPED_TRACE(c.text ? c.text : "(no box)");
        boxes.clear();
        try {
            // The thrown type is ktCError*, the return type of make, whatever class stands behind
            // it; the handler below needs just that type.
            throw c.make();
        } catch (ktCError* e) {
            // Takes over the error, so unlike in the test above nothing is deleted here.
            showAndDelete(e, nullptr);
        }
        expectBoxes(boxes.boxes(), c);
    }
}

TEST(Error, MissingFileShowsItsNameAsCaption)
{
    MessageBoxInterceptor boxes;
    TempDir dir;
    std::string path = dir.file("nothing.dat");
    try {
        ktCFile file(path.c_str(), ktCFile::ReadOnly);
        FAIL() << "opened a missing file";
    } catch (ktCError* e) {
        showAndDelete(e, nullptr);
    }
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, path);
    EXPECT_EQ(boxes.boxes()[0].text, "ファイルのオープンに失敗しました");
}

TEST(Error, OwnerIsTheGivenWindowElseTheMainWindowElseNone)
{
    MessageBoxInterceptor boxes;
    // The first box below expects no owner, which holds only while this global is null.
    ASSERT_EQ(theApp.mainWindow, nullptr);
    showAndDelete(new ktCFileError(1), nullptr);

    ktCWindow main("VnqErrorTestMain", nullptr, 0);
    main.style = WS_OVERLAPPEDWINDOW;
    ASSERT_TRUE(main.create());
    ktCWindow other("VnqErrorTestOther", nullptr, 0);
    other.style = WS_OVERLAPPEDWINDOW;
    ASSERT_TRUE(other.create());
    theApp.mainWindow = &main;
    showAndDelete(new ktCFileError(1), nullptr);
    showAndDelete(new ktCFileError(1), other.hwnd);
    // Cleared before the assertions: a fatal one returns at once and would leave the global
    // pointing at a destroyed local window.
    theApp.mainWindow = nullptr;

    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.boxes()[1].owner, main.hwnd);
    EXPECT_EQ(boxes.boxes()[2].owner, other.hwnd);
    main.destroy();
    other.destroy();
}

TEST(Error, CallbackGuardShowsEveryKindOfException)
{
    MessageBoxInterceptor boxes;
    // The second argument is what the guard returns when the body throws; 7, 8 and 9 differ so
    // that each call's fallback is recognised.
    EXPECT_EQ(guardCallback(nullptr, 7, []() -> int { throw new ktCBitmapError(0); }), 7);
    EXPECT_EQ(guardCallback(nullptr, 8, []() -> int { throw std::runtime_error("broken"); }), 8);
    EXPECT_EQ(guardCallback(nullptr, 9, []() -> int { throw 5; }), 9);
    // A body that returns passes its own value through, 3 and not the fallback 0, and adds no box,
    // hence three boxes for four calls.
    EXPECT_EQ(guardCallback(nullptr, 0, []() -> int { return 3; }), 3);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "ビットマップの作成に失敗しました");
    EXPECT_EQ(boxes.boxes()[1].text, "broken");
    EXPECT_EQ(boxes.boxes()[2].text, "予期しないエラーが発生しました");
}
