// The owner-drawn list of troops: one troop per 18-pixel row in eleven
// fixed-width columns, each row composed in an off-screen bitmap and
// copied in one blit. Mode 0 shows a country's sorted troop list (the
// troop list window), mode 1 the campaign's carried-over troops. The
// column mask chooses the columns; the troop list window lays its header
// buttons out by the same table.
#pragma once

#include "framework/control.h"
#include "game/infowin/drawntext.h"

#include <cstdint>
#include <vector>

class VNQCGame;

// The eleven columns: width and header caption, in bit order.
struct TroopListColumn {
    int width;
    const char* caption;
};
inline constexpr int kTroopListColumns = 11;
inline constexpr TroopListColumn kTroopListColumnTable[kTroopListColumns] = {
    {24, "部隊番号"}, {24, "兵器ﾀｲﾌﾟ"}, {48, "状態"}, {48, "座標"}, {32, "委任"}, {228, "部隊名"},
    {228, "兵器名"}, {32, "機数"}, {28, "レベル"}, {32, "疲労"}, {32, "燃料"},
};
inline constexpr int kTroopListRowHeight = 18;
inline constexpr int kTroopListAllColumnsWidth = 756;
enum TroopListColumnBit { ColumnNumber, ColumnSymbol, ColumnState, ColumnPosition, ColumnDelegation, ColumnTroopName,
                          ColumnUnitName, ColumnMembers, ColumnLevel, ColumnFatigue, ColumnFuel };

// Whether the running game's rules show experience levels (rule 12) and
// fatigue (rule 11).
bool isLevelColumnAllowed(const VNQCGame& game);
bool isFatigueColumnAllowed(const VNQCGame& game);
// The columns shown: mode 0 the "TroopListOption" setting less the level
// and fatigue columns that the rules switch off; mode 1 every column but
// the delegation mark.
int troopListColumnMask(const VNQCGame& game, int mode);
// The sum of the widths of the columns of mask.
int troopListColumnsWidth(int mask);

class VNQCTroopListBox : public ktCControl {
public:
    static constexpr int kNumberComboId = 1036;

    VNQCTroopListBox(ktCWindow* parent, int id, const std::vector<uint32_t>* refs);
    ~VNQCTroopListBox() override;

    bool createAt(int x, int y, int width, int height);
    int onCommand(WindowMessage& m, int id, int code) override;
    void onDrawItem(DRAWITEMSTRUCT* item) override;

    void setRefs(const std::vector<uint32_t>* refs) { refs_ = refs; }
    const std::vector<uint32_t>* refs() const { return refs_; }
    void setMode(int mode) { mode_ = static_cast<uint8_t>(mode); }
    int mode() const { return mode_; }
    // Empties the list and adds rows empty items (item data = row).
    void setRowCount(int rows);
    int selectedRow() const;
    // The troop of a row: false for a row that holds no present troop.
    bool presentTroopAt(int row, int& list, int& index) const;

    // Keeps a record of the texts of the rows drawn from now on (null: none).
    void setTextLog(VNQCTextLog* log) { log_ = log; }
    // The row bitmap, as the last row was composed (for the tests).
    HBITMAP rowBitmap() const { return rowBitmap_; }

private:
    enum class RowKind { Empty, Present, NotYetAppeared };
    RowKind classify(int row, int& list, int& index) const;
    void drawRow(HDC dc, int row, int right, bool selected);

    const std::vector<uint32_t>* refs_;
    uint8_t mode_ = 0;
    ktCWindow* owner_;
    HBITMAP rowBitmap_ = nullptr;
    VNQCTextLog* log_ = nullptr;
};
