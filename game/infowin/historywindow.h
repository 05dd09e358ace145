// The history window ("履歴"): the game's recorded events, newest first,
// ten turns a page, each row its turn, hex, event and result with the
// parties' unit symbols and names, hidden where the viewing country may
// not see them. A companion window filters the event kinds; a button
// writes the listed events to a text file. Events are only ever appended,
// so a refill adds only the entries recorded since the last one.
#pragma once

#include "framework/listview.h"
#include "framework/window.h"
#include "game/data/history.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"

#include <string>
#include <vector>

class VNQCGame;

// The filter bit of an event kind (kind 32 shares bit 9 with kind 9).
int historyFilterBit(int kind);
// Viewer mask: every country for no viewer (above 7), else the viewer's bit.
int historyViewerMask(int viewingCountry);
// Turns of page p: from 10p (at least 1) to min(10p + 9, turn).
void historyPageTurns(int page, int turn, int& from, int& to);
std::string historyPageLabel(int page, int turn);
// Whether the entry is listed on a page for the viewer mask and filter.
bool isHistoryListed(const HistoryEntry& e, int viewerMask, int filter, int from, int to);
// The event column's label of an entry.
const char* historyEventLabel(const HistoryEntry& e);
// The default export file name "%s_%d.txt" of a map name and turn, with
// every character that a file name may not hold (\ / : * ? " < > | and
// control characters) made '_' so that the name cannot leave the folder.
std::string historyExportName(const std::string& mapName, int turn);
// Writes the entries (oldest first) listed for the mask and filter, one
// text line each ending CR LF; false when the file could not be written.
bool writeHistoryText(const VNQCGame& game, const std::string& path, int viewerMask, int filter);

class VNQCHistoryListView : public ktCListView {
public:
    static constexpr int kRowHeight = 18;
    VNQCHistoryListView(ktCWindow* parent, int id);
    ~VNQCHistoryListView() override;
    void onDrawItem(DRAWITEMSTRUCT* item) override;
    void setTextLog(VNQCTextLog* log) { log_ = log; }

private:
    void drawParty(HDC dc, const HistoryEntry& e, int party, int& x, int right, bool symbolOnly);
    void drawHiddenBox(HDC dc, int x, int top);
    void drawFacilityTile(HDC dc, int x, int top, int terrainType, int ownerCode);
    void drawEvent(HDC dc, const HistoryEntry& e, int left, int right);
    void drawResult(HDC dc, const HistoryEntry& e, int left, int right);
    void text(HDC dc, const std::string& t, int left, int right, COLORREF colour = RGB(0, 0, 0));
    bool sees(const HistoryEntry& e, int party) const;

    HBITMAP rowBitmap_ = nullptr;
    int row_ = 0;
    VNQCTextLog* log_ = nullptr;
};

class VNQCHistoryWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_HISTORYWINDOW_CNAME";
    enum ControlId { ListId = 1000, OptionToggleId = 1001, BarId = 1002, PageComboId = 1032, ExportId = 1033 };
    // Beside WMUS_INFO_REFRESH: the phase changed, the export button follows.
    static constexpr UINT kPhaseChanged = WM_USER + 106;

    explicit VNQCHistoryWindow(ktCWindow* mainWindow);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage& m, int id, NMHDR* header) override;

    void refill();
    void buildPageList();
    // Writes the listed entries to path (the export without its dialog).
    bool exportTo(const std::string& path);
    void exportWithDialog();

    VNQCHistoryListView* list() const { return list_; }
    HWND pageCombo() const { return combo_; }
    HWND exportButton() const { return GetDlgItem(hwnd, ExportId); }
    int page() const { return page_; }
    // The history entry of each row, top row first.
    std::vector<int> rowEntries() const;

private:
    void layout();
    void post(UINT message);

    ktCWindow* main_;
    int listedMask_ = 0;
    int processed_ = 0;
    int filter_ = 0;
    int page_ = 0;
    int pageTurn_ = -1;
    int extraHeight_ = 0;
    HWND combo_ = nullptr;
    HWND toggle_ = nullptr;
    HWND bar_ = nullptr;
    VNQCHistoryListView* list_ = nullptr;
};

class VNQCHistoryOptionWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_HISTORYOPTIONWINDOW_CNAME";
    static constexpr int kFirstBox = 1004, kBoxCount = 28;
    VNQCHistoryOptionWindow(ktCWindow* mainWindow, ktCWindow* history);
    bool create() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;
    HWND box(int i) const { return boxes_[i]; }
    // The filter bits a box sets.
    static int boxBits(int i);

private:
    ktCWindow* partner_;
    HWND boxes_[kBoxCount] = {};
};

// The slot makers the program gives the main window (a companion gets its
// list window as the second argument).
ktCWindow* makeHistoryWindow(ktCWindow* owner, ktCWindow*);
ktCWindow* makeHistoryOptionWindow(ktCWindow* owner, ktCWindow* history);
void installHistoryWindows();
