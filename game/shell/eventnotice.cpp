/*
 * Draws the notice once into its background bitmap and lets the base class's message handling work
 * from that bitmap. The constructors load the picture and ask the owner to disable its troop list;
 * the destructor asks for the list back. onInitDialog draws the first text and starts the timer,
 * and from then on both the timer and a mouse click go through advance. That either ends the
 * dialog or steps listIndex_, redraws and restarts the timer.
 */
#include "game/shell/eventnotice.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/mapview/tilesheets.h"
#include "game/shell/mainwindow.h"
#include "game/shell/resource.h"
#include "game/shell/windowhelpers.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT_PTR kAdvanceTimer = 1;
constexpr UINT kAdvanceMs = 3000;
constexpr int kFirstCountryKind = 13;
constexpr int kLastCountryKind = 14;

// Indexed directly by kind, so the order of rows matters. A new kind needs both a row here and a
// higher kKinds: a row left out would be filled with a null text.
constexpr VNQCEventNoticeDialog::KindText kKindTexts[VNQCEventNoticeDialog::kKinds] = {
    {"燃料切れで墜落しました。", 48, 216},
    {"増援部隊が到着しました。", 48, 258},
    {"民間人を目標地点に輸送しました。", 46, 286},
    {"民間人を目標地点に輸送しました。", 46, 286},
    {"避難目標地点に到着しました。", 46, 286},
    {"誤射が発生しました。", 46, 286},
    {"敵部隊に遭遇しました。", 46, 286},
    {"敵部隊の迎撃に遇いました。", 46, 286},
    {"輸送目標地点に到着しました。", 46, 286},
    {"オート移動で移動できませんでした。", 46, 286},
    {"オート追尾目標部隊を見失いました。", 46, 286},
    {"地雷を除去しました。", 46, 286},
    {"機雷を除去しました。", 46, 286},
    {"%s陣営が", 12, 272},
    {"%s陣営のミサイルが", 12, 272},
    {"地雷原に進入しました。", 46, 286},
    {"機雷原に進入しました。", 46, 286},
    {"敵軍の部隊を鹵獲しました。", 48, 258},
};
constexpr const char* kCountryLine2[2] = {"%s陣営領に進入しました。", "%s陣営領に着弾しました。"};

std::unique_ptr<ktCBitmap> loadEventPicture()
{
    auto picture = std::make_unique<ktCBitmap>();
    try {
        picture->loadFile(dataPath("event_s.bmp", DataFolderBitmap).c_str());
        return picture;
    } catch (ktCError* e) {
        // The error arrives as a pointer that this handler must delete.
        delete e;  // the notice shows without its picture
        return nullptr;
    }
}

const char* countryName(VNQCGame* game, int country)
{
    return game && country >= 0 && country < kCountryCount ? game->country(country).name : "";
}

void drawLine(HDC dc, const char* text, int x, int top, int right, int bottom)
{
    RECT box{x, top, right, bottom};
    DrawTextA(dc, text, -1, &box, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

VNQCEventNoticeDialog::KindText VNQCEventNoticeDialog::kindText(int kind)
{
    if (kind < 0 || kind >= kKinds) return {"", 46, 286};
    return kKindTexts[kind];
}

VNQCEventNoticeDialog::VNQCEventNoticeDialog(ktCWindow* owner, int kind, int value1, int value2)
    : VNQCNoticeDialog(IDD_EVENT_NOTICE, owner), kind_(kind), value1_(value1), value2_(value2)
{
    load(false);
}

VNQCEventNoticeDialog::VNQCEventNoticeDialog(ktCWindow* owner, int kind, const std::vector<EventNoticeTroop>* troops)
    : VNQCNoticeDialog(IDD_EVENT_NOTICE, owner), kind_(kind), troops_(troops)
{
    load(true);
}

// Runs from both constructors, so the pictures are ready before onInitDialog draws. Only the list
// form loads a second, untouched copy, because only it draws more than once.
void VNQCEventNoticeDialog::load(bool list)
{
    // The troop list stays disabled while notices show.
    if (owner_) PostMessageA(owner_->hwnd, WMUS_DISABLE_TROOPLIST, 0, 0);
    background_ = loadEventPicture();
    if (list) cleanBackground_ = loadEventPicture();
}

VNQCEventNoticeDialog::~VNQCEventNoticeDialog()
{
    if (background_) background_->release();
    if (cleanBackground_) cleanBackground_->release();
    if (owner_) PostMessageA(owner_->hwnd, WMUS_RESTORE_TROOPLIST, 0, 0);
}

void VNQCEventNoticeDialog::draw()
{
    if (!background_ || !background_->handle()) return;
    VNQCGame* game = theGame();
    ktCMemoryDC dc(nullptr);
    dc.select(background_->handle());
    // Text is drawn into background_ itself, so the untouched copy is laid over it first. Without
    // this, the second troop's name would appear on top of the first one's.
    if (troops_ && cleanBackground_ && cleanBackground_->handle())
        dc.drawBitmap(0, 0, cleanBackground_->handle(), {0, 0, kWidth, kHeight});
    HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(6));
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, PALETTERGB(255, 255, 255));
    const KindText text = kindText(kind_);
    char line[160];
    if (kind_ >= kFirstCountryKind && kind_ <= kLastCountryKind) {
        std::snprintf(line, sizeof line, text.line1, countryName(game, value1_));
        drawLine(dc.hdc, line, text.x, 14, text.right, 28);
        std::snprintf(line, sizeof line, kCountryLine2[kind_ - kFirstCountryKind], countryName(game, value2_));
        drawLine(dc.hdc, line, 12, 29, 272, 43);
    } else {
        int list = value1_, index = value2_;
        bool haveTroop = true;
        if (troops_) {
            haveTroop = listIndex_ < static_cast<int>(troops_->size());
            if (haveTroop) {
                list = (*troops_)[listIndex_].list;
                index = (*troops_)[listIndex_].index;
            }
        }
        // With an empty list, no game or numbers outside the troop table, only the sentence is
        // drawn and no record is read.
        haveTroop = haveTroop && game && list >= 0 && list < VNQCGame::kMapLists && index >= 0 &&
                    index < VNQCGame::kTroopListSize;
        if (haveTroop) {
            const TroopRecord& troop = game->troop(list, index);
            game->tileSheets().drawUnitIcon32(dc, 12, 12, list, troop.unitTypeId, 1);
            drawLine(dc.hdc, text.line1, text.x, 14, text.right, 28);
            // One byte longer than the record's field and zeroed, so a name that fills the whole
            // field still ends in a null.
            char name[sizeof troop.name + 1] = {};
            std::memcpy(name, troop.name, sizeof troop.name);
            drawLine(dc.hdc, name, text.x, 29, 272, 43);
        } else {
            drawLine(dc.hdc, text.line1, text.x, 14, text.right, 28);
        }
    }
    SelectObject(dc.hdc, oldFont);
    // GDI allows a bitmap in only one device context at a time, so it is let go here before
    // anything else selects it.
    dc.deselect();
}

int VNQCEventNoticeDialog::onInitDialog()
{
    draw();
    placeOverOwner(kWidth, kHeight);
    SetTimer(hwnd, kAdvanceTimer, kAdvanceMs, nullptr);
    timerArmed_ = true;
    return 1;
}

// An empty or missing list ends the notice at its first advance, as a
// single notice does.
void VNQCEventNoticeDialog::advance()
{
    if (!troops_ || listIndex_ + 1 >= static_cast<int>(troops_->size())) {
        end(1);
        return;
    }
    // The timer restarts with each troop, so one reached by a click after one second still gets
    // its full three seconds.
    KillTimer(hwnd, kAdvanceTimer);
    ++listIndex_;
    draw();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    SetTimer(hwnd, kAdvanceTimer, kAdvanceMs, nullptr);
}

int VNQCEventNoticeDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        if (m.wParam == kAdvanceTimer) advance();
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        advance();
        return 1;
    case WM_DESTROY:
        if (timerArmed_) KillTimer(hwnd, kAdvanceTimer);
        timerArmed_ = false;
        return 0;
    default:
        return onNoticeMessage(m, background_.get()) ? 1 : 0;
    }
}
