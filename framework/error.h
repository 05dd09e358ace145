// Error classes of the framework. Services throw a pointer to a new heap
// object; the catcher calls show() and deletes it (see showAndDelete).
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class ktCError {
public:
    explicit ktCError(int code = 0, const char* caption = nullptr);
    // Virtual: catchers free every error through a ktCError pointer.
    virtual ~ktCError() = default;

    // Shows the error's message box. owner null: the application's main
    // window owns the box, or nobody before the main window exists. An error
    // with neither caption nor text (a plain ktCError(0) thrown after its
    // own warning) shows nothing.
    virtual void show(HWND owner, const char* text);

    int code() const { return code_; }
    const std::string& caption() const { return caption_; }

    // The text show() puts in the box for this error (text: the caller's).
    virtual const char* messageText(const char* text) const;

protected:
    void showBox(HWND owner, const char* text) const;

private:
    std::string caption_;
    int code_;
};

class ktCFileError : public ktCError {
public:
    enum Code { Open = 0, Read = 1, Write = 2, Seek = 3, Close = 4, Size = 5 };
    using ktCError::ktCError;
    const char* messageText(const char* text) const override;
};

class ktCBitmapError : public ktCError {
public:
    enum Code { Create = 0, Save = 1 };
    using ktCError::ktCError;
    const char* messageText(const char* text) const override;
};

class ktCMCIError : public ktCError {
public:
    enum Code { Open = 0 };
    using ktCError::ktCError;
    const char* messageText(const char* text) const override;
};

class ktCDirectSoundError : public ktCError {
public:
    enum Code { Create = 0, Buffer = 4, LibraryMissing = 5 };
    using ktCError::ktCError;
    const char* messageText(const char* text) const override;
};

// Shows the text given to show(), or when there is none the fixed text of
// its code, so its box is never empty.
class ktCDirectDrawError : public ktCError {
public:
    enum Code {
        CooperativeLevel = 0,
        ScreenCreate = 2,
        SurfaceCreate = 3,
        SurfaceDC = 4,
        Blit = 7,
        ScreenRestore = 8,
        SurfaceRestore = 9
    };
    using ktCError::ktCError;
    const char* messageText(const char* text) const override;
};

// The one way every catcher reports an error: show the box, free the object.
void showAndDelete(ktCError* error, HWND owner);

// Shows any C++ exception caught at a Win32 callback boundary. Errors of the
// framework show their own box; anything else shows its description.
void showStdException(const std::exception& e, HWND owner);
void showUnknownException(HWND owner);

// Runs body and keeps every C++ exception from unwinding through the caller
// (a window, dialog or hook procedure): it is shown and fallback returned.
template <typename Body, typename Result>
Result guardCallback(HWND owner, Result fallback, Body&& body)
{
    try {
        return body();
    } catch (ktCError* e) {
        showAndDelete(e, owner);
    } catch (const std::exception& e) {
        showStdException(e, owner);
    } catch (...) {
        showUnknownException(owner);
    }
    return fallback;
}
