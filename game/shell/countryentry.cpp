/*
 * Shows the player's side or sides in a sentence on a picture and waits for one button. The
 * constructor cuts the background out of a larger bitmap, onInitDialog writes the wrapped sentence
 * into it, and onNoticeMessage is then handed the finished picture. If the picture can't be
 * loaded, the text is skipped too, and the button remains.
 */
#include "game/shell/countryentry.h"

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "framework/error.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/vocabulary.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/resource.h"
#include "game/shell/scenarioeventwindow.h"
#include "game/shell/windowhelpers.h"

VNQCCountryEntryWindow::VNQCCountryEntryWindow(ktCWindow* owner) : VNQCNoticeDialog(IDD_NOTICE, owner)
{
    dragByAnyPoint_ = true;
    auto background = std::make_unique<ktCBitmap>();
    try {
        // The part runs from (320, 480) to (640, 620), which is 320 by 140 pixels and so matches
        // kWidth and kHeight.
        background->loadFilePart(dataPath("country.bmp", DataFolderBitmap).c_str(), 320, 480, 640, 620);
        background_ = std::move(background);
    } catch (ktCError* e) {
        delete e;  // the window shows its button without the picture
    }
}

VNQCCountryEntryWindow::~VNQCCountryEntryWindow()
{
    if (background_) background_->release();
}

std::string VNQCCountryEntryWindow::entryText()
{
    // Two user countries give both keywords with nothing between them; without a game just the
    // sentence is left.
    std::string text;
    if (VNQCGame* game = theGame())
        for (int c = 0; c < kCountryCount; ++c)
            if (game->country(c).control == ControlUser) text += sideColourName(c);
    return text + "の陣営として参戦します。";
}

int VNQCCountryEntryWindow::onInitDialog()
{
    new VNQCCountryEntryButton(this, 0, kButtonId, 208, 96);
    if (background_ && background_->handle()) {
        ktCMemoryDC dc(nullptr);
        dc.select(background_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        SetTextColor(dc.hdc, PALETTERGB(255, 255, 255));
        HGDIOBJ oldFont = SelectObject(dc.hdc, gameFont(0));
        const std::string text = entryText();
        char line[kLineBytes + 2];
        int position = 0;
        for (int k = 0; position >= 0; ++k) {
            position = splitTextLine(line, text.c_str(), position, kLineBytes);
            if (position < 0 && line[0] == '\0') break;
            RECT box{16, 12 + 38 * k, 304, 36 + 38 * k};
            DrawTextA(dc.hdc, line, -1, &box, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE);
        }
        SelectObject(dc.hdc, oldFont);
        dc.deselect();
    }
    placeOverOwner(kWidth, kHeight);
    return 1;
}

int VNQCCountryEntryWindow::onCommand(WindowMessage&, int id, int)
{
    if (id != IDOK && id != kButtonId) return 0;
    end(1);
    return 1;
}

int VNQCCountryEntryWindow::onMessage(WindowMessage& m)
{
    return onNoticeMessage(m, background_.get()) ? 1 : 0;
}
