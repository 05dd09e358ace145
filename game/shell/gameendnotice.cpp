/*
 * Shows the picture and two lines of text for the reason a country's game ended. The constructor
 * loads the picture, and onInitDialog writes the text into it once, asks the main window for the
 * fanfare and starts the closing timer. When that timer fires, a second one polls the sound until
 * the fanfare is over and then ends the dialog; a click ends it at once. On destruction the
 * remaining timers stop and the main window is told to end the fanfare.
 */
#include "game/shell/gameendnotice.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/shell/gamesound.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>

namespace {

constexpr UINT_PTR kClosingTimer = 1;
constexpr UINT_PTR kFanfarePoll = 2;
constexpr UINT kClosingMs = 8000;
constexpr UINT kFanfarePollMs = 1000;

struct Reason {
    const char* particle;
    const char* text;
};
constexpr Reason kReasonTable[VNQCGameEndNotice::kReasons] = {
    {"の", "首都が制圧されました。"},
    {"の", "部隊が全滅しました。"},
    {"が", "勝利条件を達成しました。"},
    {"が", "降伏しました。"},
    {"の", "司令部が制圧されました。"},
    {"は", "勝利条件を達成できません。"},
    {"は", "全ての重要拠点を制圧されました。"},
    {"は", "全ての重要部隊を撃破されました。"},
};

// Maps any number outside the table to reason 0, so -1 and 8 both read the first row instead of
// memory beyond it.
int checkedReason(int reason)
{
    return reason >= 0 && reason < VNQCGameEndNotice::kReasons ? reason : 0;
}

// The black copy, moved 4 pixels right and down, must be drawn first so that the white text lies
// on top of it.
void drawShadowedLine(HDC dc, const char* text, RECT white)
{
    RECT black = white;
    OffsetRect(&black, 4, 4);
    SetTextColor(dc, PALETTERGB(0, 0, 0));
    DrawTextA(dc, text, -1, &black, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
    SetTextColor(dc, PALETTERGB(255, 255, 255));
    DrawTextA(dc, text, -1, &white, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
}

}  // namespace

int VNQCGameEndNotice::pictureNumber(int reason)
{
    reason = checkedReason(reason);
    // Reasons 0 to 3 have pictures 1 to 4 of their own; reasons 4 to 7 share picture 5.
    return reason <= 3 ? reason + 1 : 5;
}

const char* VNQCGameEndNotice::particleOf(int reason)
{
    return kReasonTable[checkedReason(reason)].particle;
}

const char* VNQCGameEndNotice::textOf(int reason)
{
    return kReasonTable[checkedReason(reason)].text;
}

VNQCGameEndNotice::VNQCGameEndNotice(VNQCMainWindow* mainWindow, int country, int reason)
    : VNQCNoticeDialog(IDD_NOTICE, mainWindow), mainWindow_(mainWindow), country_(country), reason_(checkedReason(reason))
{
    char name[16];
    std::snprintf(name, sizeof name, "end_s0%d.bmp", pictureNumber(reason_));
    auto picture = std::make_unique<ktCBitmap>();
    try {
        picture->loadFilePart(dataPath(name, DataFolderBitmap).c_str(), 0, 0, kWidth, kHeight);
        // Handed over only after a successful load, so picture_ is either null or a loaded bitmap.
        picture_ = std::move(picture);
    } catch (ktCError* e) {
        delete e;  // the notice shows without its picture
    }
}

VNQCGameEndNotice::~VNQCGameEndNotice()
{
    if (picture_) picture_->release();
}

void VNQCGameEndNotice::writeTexts()
{
    VNQCGame* game = theGame();
    if (!picture_ || !picture_->handle()) return;
    ktCMemoryDC dc(nullptr);
    dc.select(picture_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(0));
    char line1[128];
    const char* countryName = game && country_ >= 0 && country_ < kCountryCount ? game->country(country_).name : "";
    std::snprintf(line1, sizeof line1, "%s%s", countryName, particleOf(reason_));
    drawShadowedLine(dc.hdc, line1, {24, 324, 431, 347});
    drawShadowedLine(dc.hdc, textOf(reason_), {24, 360, 431, 383});
    SelectObject(dc.hdc, oldFont);
    // Frees the bitmap from this device context, since GDI can't select it into another one while
    // it is still held here.
    dc.deselect();
}

int VNQCGameEndNotice::onInitDialog()
{
    writeTexts();
    placeOverOwner(kWidth, kHeight);
    if (mainWindow_) PostMessageA(mainWindow_->hwnd, WMUS_FANFARE_ON, 0, 0);
    SetTimer(hwnd, kClosingTimer, kClosingMs, nullptr);
    closingTimer_ = true;
    return 1;
}

int VNQCGameEndNotice::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        if (m.wParam == kClosingTimer) {
            // The closing timer fires once and then gives way to the one-second poll. The notice
            // therefore closes by itself after about nine seconds at the earliest, the eight of
            // the first timer plus one poll.
            KillTimer(hwnd, kClosingTimer);
            closingTimer_ = false;
            SetTimer(hwnd, kFanfarePoll, kFanfarePollMs, nullptr);
            fanfarePoll_ = true;
        } else if (m.wParam == kFanfarePoll) {
            // Asked of the main window's sound directly: this may run on
            // the phase thread while the fanfare plays on the window's.
            if (mainWindow_ && mainWindow_->isSoundPlaying(SoundFanfare)) return 1;
            KillTimer(hwnd, kFanfarePoll);
            fanfarePoll_ = false;
            end(1);
        }
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        end(1);
        return 1;
    // Answered here so that it doesn't reach onNoticeMessage.
    case WM_ACTIVATEAPP:
        return 1;
    case WM_DESTROY:
        if (closingTimer_) KillTimer(hwnd, kClosingTimer);
        if (fanfarePoll_) KillTimer(hwnd, kFanfarePoll);
        closingTimer_ = fanfarePoll_ = false;
        // Sent however the notice was closed, so a click during the fanfare also ends the sound.
        if (mainWindow_) PostMessageA(mainWindow_->hwnd, WMUS_FANFARE_OFF, 0, 0);
        return 0;
    default:
        return onNoticeMessage(m, picture_.get()) ? 1 : 0;
    }
}
