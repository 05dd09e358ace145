// Where a mover can get to, at what cost and by which path: a cost search
// over the six hex neighbours from one or more start hexes, with the flags
// that say why a hex is special (units, zones of control, interception
// areas, minefields) and the path traced back from a chosen hex.
#pragma once

#include "game/data/hexgrid.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class VNQCGame;
struct TroopRecord;
struct UnitTypeRecord;

// Doubles a full ring of entries whose oldest is at read, oldest first;
// answers the old size, where the next entry goes.
template <typename Entry>
int growRing(std::vector<Entry>& entries, int read)
{
    const int old = static_cast<int>(entries.size());
    std::vector<Entry> bigger(static_cast<size_t>(old) * 2);
    std::copy(entries.begin() + read, entries.end(), bigger.begin());
    std::copy(entries.begin(), entries.begin() + read, bigger.begin() + (old - read));
    entries = std::move(bigger);
    return old;
}

// First in, first out queue for the searches. It grows when it is full,
// keeping its order, so a search over the largest map holds every hex it
// pushes however often a cheaper cost requeues one.
template <typename Entry>
class VNQCFifo {
public:
    static constexpr int kInitialCapacity = 16384;

    VNQCFifo();
    ~VNQCFifo();
    VNQCFifo(const VNQCFifo&) = default;
    VNQCFifo(VNQCFifo&&) = default;
    VNQCFifo& operator=(const VNQCFifo&) = default;
    VNQCFifo& operator=(VNQCFifo&&) = default;
    void push(const Entry& entry)
    {
        entries_[write_] = entry;
        write_ = (write_ + 1) & mask_;
        if (write_ == read_) grow();
    }
    const Entry& front() const { return entries_[read_]; }
    void pop() { read_ = (read_ + 1) & mask_; }
    bool empty() const { return read_ == write_; }
    int size() const { return (write_ - read_) & mask_; }
    int capacity() const { return mask_ + 1; }
    void clear() { read_ = write_ = 0; }

private:
    void grow();

    std::vector<Entry> entries_;
    int read_ = 0;
    int write_ = 0;
    int mask_;
};

// The queue of hexes by column and row.
class VNQCHexQueue : public VNQCFifo<HexPoint> {
public:
    using VNQCFifo<HexPoint>::push;
    void push(int col, int row) { push(HexPoint{col, row}); }
};

// Bits of the per-hex flag word.
enum MoveRangeFlag : std::uint32_t {
    MoveEnemyUnit = 0x1,         // << layer with stacking, else alone
    MoveOwnUnit = 0x40,          // << layer with stacking
    MoveAlliedUnit = 0x1000,     // << layer with stacking
    MoveKnownMinefield = 0x800000,
    MoveStartHex = 0x1000000,
    MoveEnemyAnyLayer = 0x2000000,
    MoveOwnAnyLayer = 0x4000000,
    MoveAlliedAnyLayer = 0x8000000,
    MoveZoneEffective = 0x10000000,  // entering ends the move
    MoveZoneNoEffect = 0x20000000,
    MoveInterceptArea = 0x40000000,
    MoveValidTarget = 0x80000000,
};

// Display flags of the movement range on the map.
enum MoveDisplayFlag : std::uint16_t {
    DisplayReachable = 0x0001,
    DisplayReachableIntercepted = 0x0002,
    DisplayReachableFast = 0x0008,
};

class VNQCMoveRange {
public:
    static constexpr int kMaxStartHexes = 256;

    // A range of troop (index in country's map list) from its own hex.
    VNQCMoveRange(VNQCGame& game, int country, int troop);
    ~VNQCMoveRange() { release(); }
    VNQCMoveRange(const VNQCMoveRange&) = default;
    VNQCMoveRange(VNQCMoveRange&&) = default;
    // A range without a troop; target class = the layer.
    static VNQCMoveRange fromPosition(VNQCGame& game, int country, int col, int row, int movementType, int layer);

    void reset();

    void setMovementPoints(int points) { points_ = points; }
    int movementPoints() const { return points_; }
    // 1: cost bytes by terrain code for torpedo runs along water.
    void setMode(int mode) { mode_ = static_cast<std::uint8_t>(mode); }
    void setMarkUnits(bool on) { markUnits_ = on; }
    void setSecondPass(bool on) { secondPass_ = on; }
    void setAvoidMinefields(bool on) { avoidMinefields_ = on; }
    // Hexes the computer player's map analysis does not report open are closed.
    void setThinkMapFilter(bool on) { thinkMapFilter_ = on; }
    void setTarget(int col, int row) { targetCol_ = col; targetRow_ = row; }
    // The troops' marks only in the window (see window_), for a caller that
    // asks about no hex outside it: the computer player builds thousands of
    // ranges a turn, and the troops far away cost more than the search.
    void setMarksInWindowOnly(bool on) { marksInWindowOnly_ = on; }

    int country() const { return country_; }
    int troop() const { return troop_; }
    int layer() const { return layer_; }
    int movementType() const { return movementType_; }
    int targetClass() const { return targetClass_; }
    int stealthCap() const { return stealthCap_; }

    // Appends (or, when append is false, replaces the list with) the hex;
    // answers the count. A full list of 256 takes no more hexes.
    int addStartHex(int col, int row, bool append);
    int startCount() const { return startCount_; }

    void compute();
    // The same, with the search kept from an earlier build of these
    // settings: laid out again when the hexes it read still read alike,
    // else searched and kept anew. kept null: compute().
    class KeptSearch;
    void compute(KeptSearch* kept);
    // Whether two built ranges answer alike on every hex and every flag.
    bool sameResult(const VNQCMoveRange& other) const;
    // Bit 31 on every valid target of the normal map.
    void markTargets(bool ownAlways);
    // The path from the first hex after the start to the hex; empty and
    // true when the hex is a start hex; empty and false when unreachable.
    // Budget -1: none.
    bool tracePath(int col, int row, std::vector<HexPoint>& path, int budget) const;
    // The cost tracePath would follow: the safe map when it reaches the hex
    // within the budget, else the normal map; -1 unreachable.
    int costAt(int col, int row, int budget) const;
    int pathCostAt(int col, int row, int budget) const { return costAt(col, row, budget); }
    int normalCostAt(int col, int row) const;
    int alternativeCostAt(int col, int row) const;
    bool hasAlternativeMap() const { return hasAlternative_; }
    void copyCostMap(std::int32_t* buffer) const;

    std::uint32_t flagsAt(int col, int row) const { return flags_[index(col, row)]; }
    std::uint32_t* flagWords() { return flags_.data(); }
    std::uint8_t costByte(int col, int row) const { return costBytes_[index(col, row)]; }
    bool isMarked(int col, int row) const { return flagsAt(col, row) & MoveValidTarget; }
    bool isOccupiedInLayer(int col, int row, int layer) const;
    bool isInZoneOfControl(int col, int row) const
    {
        return flagsAt(col, row) & (MoveZoneEffective | MoveZoneNoEffect);
    }
    bool isClosedHex(int col, int row) const { return flagsAt(col, row) & MoveKnownMinefield; }
    bool isInInterceptZone(int col, int row) const { return flagsAt(col, row) & MoveInterceptArea; }
    bool isOutsideEffectiveZoneOfControl(int col, int row) const
    {
        return !(flagsAt(col, row) & MoveZoneEffective);
    }
    int directionMask(int col, int row) const { return directionMasks_[index(col, row)]; }
    void setDirectionMask(int col, int row, int mask)
    {
        touch(TouchedMasks, col, row);
        directionMasks_[index(col, row)] = static_cast<std::uint8_t>(mask);
    }
    bool isSideOpen(int col, int row, int direction) const;

    // Display flags of the user's range.
    void showCostBand(int low, int high, std::uint16_t flag);
    void showNormalRange(int low, int high) { showCostBand(low, high, DisplayReachable); }
    void showFastRange(int low, int high) { showCostBand(low, high, DisplayReachableFast); }
    void showInterceptHexes();
    void clearBlockedDisplay();

    void release();

private:
    VNQCMoveRange(VNQCGame& game, int country, int col, int row, int movementType, int layer);
    int index(int col, int row) const { return col + row * width_; }
    bool onMap(int col, int row) const { return col >= 0 && row >= 0 && col < width_ && row < height_; }
    const UnitTypeRecord* moverType() const;
    void chooseWindow(const std::uint8_t (&plain)[256], const std::uint8_t (&roaded)[256]);
    bool nearWindow(int col, int row, int distance) const;
    struct Window;
    // Lays the per-hex arrays out for the map with every hex at its clear
    // value, from the arrays of an earlier range where there are some.
    void takeArrays();
    // The arrays whose touched hexes are kept apart (see touched_).
    enum TouchedArray { TouchedCostBytes, TouchedFlags, TouchedMasks, TouchedSides, TouchedNormal, TouchedAlternative };
    static constexpr int kTouchedArrays = 6;
    // Widens what the array touched by the hexes within radius of (col, row).
    void touch(TouchedArray array, int col, int row, int radius = 0);
    // The columns and rows of the map within radius of (col, row).
    Window around(int col, int row, int radius) const;
    // Widens box to hold by too (an empty box, x1 -1, takes by).
    static void widen(Window& box, const Window& by);
    // The columns and rows the start hexes on the map span; x1 -1 for none.
    Window startBounds() const;
    void fillCostBytes(const std::uint8_t (&plain)[256], const std::uint8_t (&roaded)[256]);
    void applyFacilityRules();
    void markUnitsAndZones();
    struct MarkPass;
    void markUnit(MarkPass& pass, int list, int index, const TroopRecord& t, int relation);
    void markInterception(MarkPass& pass, const TroopRecord& enemy, int reach);
    void search(int pass);
    template <typename Word>
    void searchPacked(std::uint32_t refused, std::uint32_t enemyHere, std::vector<std::int32_t>& cost,
                      std::vector<Word>& packed);
    bool canBoardOrStoreAt(int col, int row) const;
    bool canBoardOrStoreAt(int col, int row, const UnitTypeRecord& type, int members) const;
    // Whether a carrier type has a hangar that takes the mover, by type id.
    struct HoldAnswers {
        static constexpr int kSlots = 64;
        struct Slot {
            int id = -1;
            bool holds = false;
        };
        Slot slots[kSlots];
    };
    bool canBoardOrStoreAt(int col, int row, const UnitTypeRecord& type, int members, HoldAnswers& answers) const;

    VNQCGame& game_;
    int width_ = 0;
    int height_ = 0;

    int country_ = 0;
    int troop_ = -1;
    int points_ = 0;
    int movementType_ = 0;
    std::uint8_t mode_ = 0;
    std::int16_t boardingType_ = 0;
    int stealthCap_ = 0;
    int layer_ = 0;
    int targetClass_ = 0;
    HexPoint starts_[kMaxStartHexes]{};
    int startCount_ = 0;
    bool markUnits_ = false;
    bool spareTarget_ = true;
    bool secondPass_ = false;
    bool avoidMinefields_ = false;
    int targetCol_ = -1;
    int targetRow_ = -1;
    int limit_ = 0;
    bool thinkMapFilter_ = false;
    bool marksInWindowOnly_ = false;
    bool stacking_ = false;
    // The columns and rows the budget can reach from the starts, one hex
    // more all round. Outside it every hex is unreachable and only the
    // troops' marks (units, zones of control, interception areas) are
    // worked out, unless marksInWindowOnly_: no terrain, minefield or
    // battle mark is read there.
    // reachHexes_: the most steps the budget pays for.
    struct Window {
        int x0, y0, x1, y1;
    };
    Window window_{0, 0, -1, -1};
    int reachHexes_ = 0;
    // normal_ (and, with hasAlternative_, alternative_) hold this build's costs.
    bool computed_ = false;
    bool hasAlternative_ = false;
    // Every flag bit of the last search's box, ORed.
    std::uint32_t boxFlagsSeen_ = 0;

    // The per-hex arrays hold a value for every hex of the map, outside the
    // hexes a build touched each at its clear value (cost bytes 0, flags 0,
    // direction masks 0xFF, open sides 0x3F, costs -1). A build touches its
    // window (the costs only where they are reached, the direction masks
    // and open sides only at bridges and closed borders), and the flags of
    // the troops it marks: arrays kept from an earlier range are cleared
    // only there, not over the whole map. touched_: by TouchedArray, the
    // columns and rows each array may differ from its clear values in.
    Window touched_[kTouchedArrays] = {{0, 0, -1, -1}, {0, 0, -1, -1}, {0, 0, -1, -1},
                                       {0, 0, -1, -1}, {0, 0, -1, -1}, {0, 0, -1, -1}};
    std::vector<std::uint8_t> costBytes_;
    std::vector<std::uint32_t> flags_;
    std::vector<std::uint8_t> directionMasks_;
    std::vector<std::int32_t> normal_;
    std::vector<std::int32_t> alternative_;
    // The search's queue of hexes, a ring kept between searches: a
    // whole-map search grows it once, not each time.
    std::vector<int> ring_;
    // The search's per-hex words, kept between searches like the ring.
    std::vector<std::uint32_t> packed_;
    // Sides closed by borders, folded from both hexes of each side.
    std::vector<std::uint8_t> openSides_;

    // What the search reads of the hexes of a region, as one digest.
    std::uint64_t searchInputDigest(const Window& region) const;
    bool keptSearchFits(const KeptSearch& kept) const;
    void keepSearch(KeptSearch& kept) const;
    void restoreSearch(const KeptSearch& kept);

public:
    // A search's answer in few bytes: the costs of the hexes it reached
    // (everything else is unreached), with the digest of what it read of
    // the hexes it reached and those around them: the step into each, its
    // open sides and the marks that stop or refuse a move. Whatever lies
    // further out the search never looked at, so a later search from the
    // same start with the same budget that reads the same there reaches
    // the same hexes at the same costs. The computer player keeps one per
    // troop between the rows and passes of its turn.
    class KeptSearch {
    public:
        bool empty() const { return !filled_; }
        std::size_t bytes() const { return costs_.size() * sizeof(std::int32_t) + starts_.size() * sizeof(HexPoint); }
        // The last compute() with this laid the search out again.
        bool reused() const { return reused_; }

    private:
        friend class VNQCMoveRange;
        bool filled_ = false;
        bool reused_ = false;
        // The settings the answer holds for.
        int width_ = 0, height_ = 0, points_ = 0, reachHexes_ = 0, layer_ = 0, targetCol_ = -1, targetRow_ = -1;
        std::uint8_t mode_ = 0;
        bool stacking_ = false, secondPass_ = false;
        std::vector<HexPoint> starts_;
        // What the search read there, and what it left.
        Window region_{0, 0, -1, -1};
        std::uint64_t digest_ = 0;
        int limit_ = 0;
        std::uint32_t boxFlagsSeen_ = 0;
        bool hasAlternative_ = false;
        Window normal_{0, 0, -1, -1}, alternative_{0, 0, -1, -1};
        std::vector<std::int32_t> costs_;
    };
};
