// The country information window ("陣営情報"): the eight countries side by
// side (name, player, state, funds, income, facilities and troops held,
// production type, level, anthem, allies and pact partners). What the
// viewing country may not know reads "?"; a country out of the game is
// grey from its state on. A click on a country's anthem cell opens a list
// to choose its anthem. Close request WMUS_CLOSE_COUNTRYINFO.
#pragma once

#include "framework/bitmap.h"
#include "framework/control.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"

#include <functional>
#include <memory>
#include <string>

class VNQCGame;

// A combo box control: a child of system class "ComboBox" with its owner's
// style, bound to the parent dialog's item of the same id when it has one.
class VNQCComboBox : public ktCControl {
public:
    VNQCComboBox(ktCWindow* parent, int id, DWORD style);
};

// The rows of the window and where their values stand in a block.
struct CountryInfoRow {
    const char* label;
    int labelTop;
    int valueTop;
};

class VNQCCountryInfoWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_COUNTRYINFOWINDOW_CNAME";
    static constexpr int kComboId = 1009;
    static constexpr int kWidth = 603;
    enum Row { RowColour, RowName, RowPlayer, RowState, RowFunds, RowIncome, RowFacilities, RowTroops,
               RowProduction, RowLevel, RowAnthem, RowAllies, RowPacts, kRowCount };

    explicit VNQCCountryInfoWindow(ktCWindow* mainWindow);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    void drawHeader();
    void drawValues();
    void beginAnthemChoice(int x, int y);
    void endAnthemChoice();

    // The row's label and tops in the play mode now (valueTop -1: no row).
    static CountryInfoRow row(int r, bool simple);
    static int columnX(int country) { return 107 + 124 * (country % 4); }
    static int blockTop(int country, bool simple) { return country < 4 ? 0 : simple ? 236 : 277; }
    int height() const { return simple_ ? 471 : 555; }
    int choosingFor() const { return choosing_; }
    VNQCComboBox* combo() const { return combo_; }
    const ktCBitmap* canvas() const { return canvas_.get(); }
    void setTextLog(VNQCTextLog* log) { log_ = log; }
    // Music requests go here (the main window's, by default).
    void setMusicRequest(std::function<void(int track)> request) { musicRequest_ = std::move(request); }

private:
    std::unique_ptr<ktCBitmap> makeBackground() const;
    // The canvas becomes a copy of the background (none without one); the
    // window shows it.
    void resetCanvas();
    void drawText(HDC dc, const std::string& t, int left, int top, int right, int bottom, COLORREF colour);
    void clearCell(HDC dc, int left, int top, int width, int height);
    void drawMarks(HDC dc, HBITMAP marks, int n, int top, bool pacts);

    ktCWindow* main_;
    bool simple_ = false;
    std::unique_ptr<ktCBitmap> canvas_;
    std::unique_ptr<ktCBitmap> background_;
    VNQCComboBox* combo_ = nullptr;
    int choosing_ = -1;
    VNQCTextLog* log_ = nullptr;
    std::function<void(int track)> musicRequest_;
};

// The slot maker the program gives the main window.
ktCWindow* makeCountryInfoWindow(ktCWindow* owner, ktCWindow*);
void installCountryInfoWindow();
