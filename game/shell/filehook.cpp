/*
 * Answers the open-file dialog's CDN_FILEOK notification by checking that the chosen path is an
 * existing file. If it isn't, the user is warned and the dialog stays open; other messages go back
 * to the dialog's default handling.
 */
#include "game/shell/filehook.h"

#include "framework/error.h"

#include <commdlg.h>

#include <cstdio>

namespace {

bool isExistingFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

UINT_PTR onFileOk(HWND hook)
{
    // The hook window is a child of the dialog that holds the chosen path.
    HWND dialog = GetParent(hook);
    char path[MAX_PATH] = {};
    SendMessageA(dialog, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    if (isExistingFile(path)) return 0;
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    char text[MAX_PATH + 160];
    std::snprintf(text, sizeof text,
                  "%s\nファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。", path);
    MessageBoxA(hook, text, caption, MB_ICONWARNING);
    // For CDN_FILEOK the dialog stays open only when the hook sets a nonzero DWLP_MSGRESULT and
    // also returns nonzero.
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
    return 1;
}

}  // namespace

UINT_PTR CALLBACK openFileNotFoundHook(HWND hook, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY) return 0;
    auto* header = reinterpret_cast<OFNOTIFYA*>(lParam);
    if (!header || header->hdr.code != static_cast<UINT>(CDN_FILEOK)) return 0;
    return guardCallback(hook, UINT_PTR(0), [&] { return onFileOk(hook); });
}
