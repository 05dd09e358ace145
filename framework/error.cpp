/*
 * Turns errors into message boxes. show() passes the caller's text through the virtual
 * messageText(), where a subclass can put its own text for the error code, and showBox() then
 * finds an owner window and displays the result. showAndDelete() also frees the thrown object,
 * while the two functions for foreign exceptions borrow the same path with a local ktCError.
 */
#include "framework/error.h"

#include "framework/app.h"
#include "framework/window.h"

// A std::string must not be built from null, so a missing caption becomes an empty one.
ktCError::ktCError(int code, const char* caption)
    : caption_(caption ? caption : ""), code_(code)
{
}

void ktCError::showBox(HWND owner, const char* text) const
{
    // Neither caption nor text: the thrower has already told the user and
    // only abandons the operation; an empty box would tell nothing.
    if ((!text || !*text) && caption_.empty()) return;
    if (!owner) {
        ktCWindow* main = theApp.mainWindow;
        owner = main ? main->hwnd : nullptr;
    }
    // A box that cannot be shown is ignored.
    MessageBoxA(owner, text ? text : "", caption_.c_str(), MB_OK);
}

const char* ktCError::messageText(const char* text) const
{
    return text;
}

void ktCError::show(HWND owner, const char* text)
{
    showBox(owner, messageText(text));
}

const char* ktCFileError::messageText(const char*) const
{
    switch (code()) {
    case Open: return "ファイルのオープンに失敗しました";
    case Read: return "ファイルの読み込みに失敗しました";
    case Write: return "ファイルの書き込みに失敗しました";
    case Seek: return "ファイルのシークに失敗しました";
    case Close: return "ファイルのクローズに失敗しました";
    // Size has no case of its own and gets this general text.
    default: return "ファイルエラーが発生しました";
    }
}

const char* ktCBitmapError::messageText(const char*) const
{
    switch (code()) {
    case Create: return "ビットマップの作成に失敗しました";
    case Save: return "ビットマップの保存に失敗しました";
    // An empty text still shows a box if the error has a caption; without one showBox() stays
    // silent.
    default: return "";
    }
}

const char* ktCMCIError::messageText(const char*) const
{
    if (code() == Open) return "マルチメディアデバイスをオープンできませんでした";
    return "マルチメディアデバイスにエラーが発生しました";
}

const char* ktCDirectSoundError::messageText(const char*) const
{
    // Buffer and LibraryMissing share the general text below.
    if (code() == Create) return "DirectSoundの初期化に失敗しました\nサウンドデバイスは使用できません";
    return "DirectSoundでエラーが発生しました";
}

const char* ktCDirectDrawError::messageText(const char* text) const
{
    if (text && *text) return text;
    switch (code()) {
    case CooperativeLevel: return "DirectDrawの協調レベルを設定できませんでした";
    case ScreenCreate: return "DirectDrawの画面を作成できませんでした";
    case SurfaceCreate: return "DirectDrawのサーフェスを作成できませんでした";
    case SurfaceDC: return "サーフェスのデバイスコンテキストを取得できませんでした";
    case Blit: return "DirectDrawの描画に失敗しました";
    case ScreenRestore: return "DirectDrawの画面を復元できませんでした";
    case SurfaceRestore: return "DirectDrawのサーフェスを復元できませんでした";
    default: return "DirectDrawでエラーが発生しました";
    }
}

void showAndDelete(ktCError* error, HWND owner)
{
    if (!error) return;
    // Null means no caller's text: a plain ktCError then shows its caption over an empty box. The
    // pointer is dead once this function returns.
    error->show(owner, nullptr);
    delete error;
}

void showStdException(const std::exception& e, HWND owner)
{
    // The caption is never empty, so the box appears even when what() is.
    ktCError error(0, "中止");
    error.show(owner, e.what());
}

void showUnknownException(HWND owner)
{
    ktCError error(0, "中止");
    error.show(owner, "予期しないエラーが発生しました");
}
