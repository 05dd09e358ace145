// The open-file hook that keeps the dialog open for a file that is missing.
#include "game/shell/filehook.h"
#include "framework/dialog.h"
#include "tests/support/dialog_template.h"
#include "tests/support/msgbox.h"
#include "tests/support/tempdir.h"

#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Stands in for the open-file dialog around the hook: it answers the chosen
// path and carries the dialog's title.
class FileDialogStandIn : public ktCWindow {
public:
    // Sets the title, place and size before create(), which uses them, and leaves a live window
    // behind, because the hook needs a real handle to ask for the path and title.
    explicit FileDialogStandIn(std::string chosen) : ktCWindow("VNQ_TEST_FILEDIALOG", nullptr, 0), chosen_(std::move(chosen))
    {
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        text = "生産タイプ読込";
        x = y = 10;
        cx = 300;
        cy = 200;
        create();
    }
    // Returning 1 marks the message as answered through m.result, and 0 leaves it to the usual
    // handling. wParam is the room in the caller's buffer, and the copy is cut to fit it with its
    // end mark. The result is the full length plus that mark, so a caller can tell when its buffer
    // was too small.
    int onMessage(WindowMessage& m) override
    {
        if (m.message != CDM_GETFILEPATH) return 0;
        lstrcpynA(reinterpret_cast<char*>(m.lParam), chosen_.c_str(), static_cast<int>(m.wParam));
        m.result = static_cast<LRESULT>(chosen_.size() + 1);
        return 1;
    }

private:
    std::string chosen_;
};

// A dialog procedure answers in two places, its return value and the window's message result, and
// the file dialog heeds both.
struct HookAnswer {
    UINT_PTR returned;
    LONG_PTR dialogResult;
};

HookAnswer fileOk(const std::string& chosen)
{
    FileDialogStandIn dialog(chosen);
    ktCDialog hook(nullptr, nullptr, nullptr, ktCDialog::Form::Modeless);
    DialogTemplateBuilder builder(WS_CHILD | WS_VISIBLE, 50, 20);
    HWND hookWindow = createTestDialog(builder, &hook, dialog.hwnd);
    // Cleared beforehand, so that a 1 found later must have been put there by the hook.
    SetWindowLongPtrA(hookWindow, DWLP_MSGRESULT, 0);
    OFNOTIFYA notice{};
    notice.hdr.hwndFrom = dialog.hwnd;
    notice.hdr.code = CDN_FILEOK;
    UINT_PTR returned = openFileNotFoundHook(hookWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    // The message result is stored with the window, so it has to be read before the window is
    // destroyed.
    HookAnswer answer{returned, GetWindowLongPtrA(hookWindow, DWLP_MSGRESULT)};
    DestroyWindow(hookWindow);
    return answer;
}

}  // namespace

TEST(FileHook, AMissingFileIsReportedWithTheDialogsTitleAndKeepsTheDialogOpen)
{
    TempDir folder;
    std::string missing = folder.file("missing.dat");
    MessageBoxInterceptor boxes(IDOK);
    HookAnswer answer = fileOk(missing);
    // Both values must be nonzero for the dialog to stay open.
    EXPECT_EQ(answer.returned, 1u);
    EXPECT_EQ(answer.dialogResult, 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "生産タイプ読込");
    EXPECT_EQ(boxes.boxes()[0].text,
              missing + "\nファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。");
}

TEST(FileHook, AnExistingFileLetsTheDialogCloseAndOtherNoticesAreLeftAlone)
{
    TempDir folder;
    std::string present = folder.file("present.dat");
    FILE* file = std::fopen(present.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);
    MessageBoxInterceptor boxes(IDOK);
    EXPECT_EQ(fileOk(present).returned, 0u);
    // A folder is not a file.
    EXPECT_EQ(fileOk(folder.path()).returned, 1u);
    // The one box comes from the folder. The existing file added none.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    OFNOTIFYA notice{};
    notice.hdr.code = CDN_SELCHANGE;
    // There is no window and no sender here, so the hook has to decide by the notice code before
    // it needs either.
    EXPECT_EQ(openFileNotFoundHook(nullptr, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice)), 0u);
    // With a zero lParam there is no notice to look at, so the message number must be checked
    // first.
    EXPECT_EQ(openFileNotFoundHook(nullptr, WM_COMMAND, 0, 0), 0u);
}
