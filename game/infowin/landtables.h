// The three terrain tables: one column for every terrain type and one row
// for every movement type (movement costs "地形移動表", evasion "地形回避表")
// or transport kind (where a carrier may load and launch, "輸送可能地形").
// The row labels stand in a fixed column at the left; the terrain columns
// scroll sideways in a child window of their own, whose columns are far
// taller than a list-box item may be. Each table posts its close request
// to the main window.
#pragma once

#include "framework/window.h"
#include "game/infowin/drawntext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VNQCGame;
class ktCBitmap;

enum LandTableKind { LandTableMove, LandTableAvoid, LandTableTransport };

inline constexpr int kLandTransportKinds = 11;
inline constexpr int kLandTransportRows = 59;
// Code per (terrain record index, transport kind): 9 nothing, 0 "－",
// 1 may load and launch, 3 "＊", anything else "×".
extern const uint8_t landTransportTable[kLandTransportRows][kLandTransportKinds];
const char* landTransportKindName(int kind);

bool isSimpleMovementType(int type);
bool isSimpleTransportKind(int kind);
// The rows of a table: 26 movement types (15 in simple play) or 11
// transport kinds (8 in simple play).
int landTableRowCount(bool simple);
int landTransportRowCount(bool simple);
// The movement types or transport kinds a table shows, top to bottom.
std::vector<int> landTableRows(LandTableKind kind, bool simple);

struct LandTableCell {
    std::string text;
    COLORREF colour;
};
// What a table shows for a terrain record in the row of a movement type
// or transport kind.
LandTableCell landTableCell(LandTableKind kind, const VNQCGame& game, int terrainIndex, int row);

// At most six characters of text top to bottom, 12 pixels apart from y: a
// long vowel mark is drawn as "l" moved 4 pixels right, so that it stands
// upright.
void drawVerticalName(HDC dc, int x, int y, const char* text, VNQCTextLog* log = nullptr);

// The scrolling terrain columns: column i of the view is terrain record
// firstColumn + i, 20 pixels wide, as tall as the table.
class VNQCLandTableColumns : public ktCWindow {
public:
    VNQCLandTableColumns(ktCWindow* parent, LandTableKind kind, std::vector<int> rows);
    int onMessage(WindowMessage& m) override;
    bool createAt(int left, int top, int width, int height);
    int firstColumn() const { return first_; }
    void scrollTo(int column);
    void updateScrollRange();
    void setTextLog(VNQCTextLog* log) { log_ = log; }

private:
    void paint(HDC dc, const RECT& area);
    void drawColumn(HDC dc, int x, int terrainIndex);

    LandTableKind kind_;
    std::vector<int> rows_;
    int first_ = 0;
    VNQCTextLog* log_ = nullptr;
};

class VNQCLandTableWindow : public ktCWindow {
public:
    static constexpr int kHeaderWidth = 64;
    static constexpr int kColumnWidth = 20;
    static constexpr int kTopBlock = 96;
    static constexpr int kRowHeight = 20;
    enum ControlId { ColumnsId = 1000, CornerId = 1002 };

    VNQCLandTableWindow(ktCWindow* mainWindow, LandTableKind kind);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

    LandTableKind kind() const { return kind_; }
    const char* placementName() const;
    UINT closeRequest() const;
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int tableHeight() const { return kRowHeight * rowCount() + kTopBlock; }
    VNQCLandTableColumns* columns() const { return columns_; }
    void setTextLog(VNQCTextLog* log);

private:
    void buildRowHeader();
    void onSizing(WPARAM edge, RECT& r) const;
    int terrainCount() const;

    ktCWindow* main_;
    LandTableKind kind_;
    std::vector<int> rows_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::unique_ptr<ktCBitmap> rowHeader_;
    VNQCLandTableColumns* columns_ = nullptr;
    VNQCTextLog* log_ = nullptr;
};

class VNQCLandMoveListWindow : public VNQCLandTableWindow {
public:
    static constexpr const char* kClassName = "VNQC_LANDMOVELISTWINDOW_CNAME";
    explicit VNQCLandMoveListWindow(ktCWindow* mainWindow) : VNQCLandTableWindow(mainWindow, LandTableMove) {}
};
class VNQCLandAvoidListWindow : public VNQCLandTableWindow {
public:
    static constexpr const char* kClassName = "VNQC_LANDAVOIDLISTWINDOW_CNAME";
    explicit VNQCLandAvoidListWindow(ktCWindow* mainWindow) : VNQCLandTableWindow(mainWindow, LandTableAvoid) {}
};
class VNQCLandTransportListWindow : public VNQCLandTableWindow {
public:
    static constexpr const char* kClassName = "VNQC_LANDTRANSPORTLISTWINDOW_CNAME";
    explicit VNQCLandTransportListWindow(ktCWindow* mainWindow)
        : VNQCLandTableWindow(mainWindow, LandTableTransport)
    {
    }
};

// The slot makers the program gives the main window (a companion gets its
// list window as the second argument).
ktCWindow* makeLandMoveListWindow(ktCWindow* owner, ktCWindow*);
ktCWindow* makeLandAvoidListWindow(ktCWindow* owner, ktCWindow*);
ktCWindow* makeLandTransportListWindow(ktCWindow* owner, ktCWindow*);
void installLandTableWindows();
