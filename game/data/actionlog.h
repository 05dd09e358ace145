// The action log: what a player of a recorded game did, in order, with the
// random pool's cursor of the moment, so that the same turn can be played
// again elsewhere and draw the same numbers. Sixteen channels of records
// and sixteen of coordinate pairs; the recording hooks append to the write
// channel, the replays read the read channel. This program starts no
// recorded game, so in play the log stays empty; it is built and kept
// with the game object all the same.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum ActionKind : uint8_t {
    ActionCommandLast = 26,       // 0-26: a troop command carried out by a move
    ActionEnd = 27,               // end of a player's recorded actions
    ActionProduction = 28,        // produced onto the map
    ActionProductionStationed = 29,
    ActionReplenish = 30,
    ActionRepair = 31,
    ActionRepairFromCarrier = 32,
    ActionDisband = 33,
    ActionSurrender = 34,
    ActionResupplyAll = 35,
    ActionRename = 36,
    ActionNothing = 37,
    ActionAlliance = 38,
    ActionFacilityLaunch = 40,
};

#pragma pack(push, 1)
struct ActionRecord {
    uint8_t kind;        // 0, ActionKind
    uint8_t reserved1;
    uint16_t subject;    // 2, troop index; unit-type id (28, 29); facility index (40)
    uint8_t col;         // 4, target column; country a (38)
    uint8_t row;         // 5, target row; country b (38)
    uint32_t arg1;       // 6
    uint32_t arg2;       // 10
    uint8_t pairCount;   // 14, pairs that follow in the pair channel
    uint8_t reserved15;
    uint32_t cursorPos;  // 16, random-pool position
    uint32_t cursorRow;  // 20, random-pool row
};
struct ActionPair {
    uint8_t col;
    uint8_t row;
};
#pragma pack(pop)
static_assert(sizeof(ActionRecord) == 24);
static_assert(sizeof(ActionPair) == 2);

// The random pool's cursor as a record carries it.
struct ActionCursor {
    uint32_t position = 0;
    uint32_t row = 0;
};

class VNQCActionLog {
public:
    static constexpr int kChannels = 16;
    static constexpr int kFirstPairCapacity = 10000;
    static constexpr int kPairGrowth = 10000;
    static constexpr int kFirstRecordCapacity = 1100;
    static constexpr int kRecordGrowth = 1000;
    static constexpr int kNameBytes = 34;

    struct PairChannel {
        int32_t capacity = 0;
        int32_t count = 0;
        int32_t readIndex = 0;
        std::vector<ActionPair> pairs;
    };
    struct RecordChannel {
        int32_t capacity = 0;
        int32_t count = 0;
        std::vector<ActionRecord> records;
    };

    VNQCActionLog();
    void release();

    int writeChannel() const { return writeChannel_; }
    int readChannel() const { return readChannel_; }

    void append(const ActionRecord& record);
    void appendPairs(const std::vector<ActionPair>& pairs);
    void addActionsEnd(ActionCursor cursor);
    void addResupply(int troop, int flag, int amount, ActionCursor cursor);
    void addProduction(int unitTypeId, int col, int row, int pack, int troop, int members);
    void addProductionVariant(int unitTypeId, int col, int row, int pack, int troop, int members);
    // The troop's 34 name bytes as 17 pairs.
    void addRename(int troop, const char (&name)[kNameBytes]);
    void addTroopAction(const std::vector<ActionPair>& path, int troop, int kind, int col, int row, uint32_t arg1,
                        uint32_t arg2, ActionCursor cursor);

    const PairChannel& pairChannel() const { return pairs_[readChannel_]; }
    const RecordChannel& recordChannel() const { return records_[readChannel_]; }
    const PairChannel& writePairChannel() const { return pairs_[writeChannel_]; }
    const RecordChannel& writeRecordChannel() const { return records_[writeChannel_]; }
    // The next pair of the read channel (advancing it); false at its end.
    bool nextPair(ActionPair& out);
    void rewindPairs() { pairs_[readChannel_].readIndex = 0; }

private:
    void growRecords(RecordChannel& channel);
    void growPairs(PairChannel& channel);
    void production(int kind, int unitTypeId, int col, int row, int pack, int troop, int members);

    uint16_t reserved_ = 0;
    uint16_t writeChannel_ = 0;
    uint16_t readChannel_ = 0;
    PairChannel pairs_[kChannels];
    RecordChannel records_[kChannels];
};

// What a replay does with the records it reads: the game's rules, given
// by whoever runs the replay. Each operation acts for the current country.
class VNQCActionReplayTarget {
public:
    virtual ~VNQCActionReplayTarget() = default;
    virtual void setCursor(uint32_t position, uint32_t row) = 0;
    // Kinds 30, 31, 32.
    virtual void replenish(int kind, int troop, bool flag, int amount) = 0;
    // Kinds 28, 29: the pack is selected when a troop results.
    virtual void produce(int unitTypeId, int col, int row, int members, bool stationed, int troop, int pack) = 0;
    virtual void surrender() = 0;
    virtual void rename(int troop, const char (&name)[VNQCActionLog::kNameBytes]) = 0;
};

// Fill phase of a recorded game: the replenishments up to the first end
// mark, each followed by its cursor. Answers the records applied.
int replaySupplyRecords(const VNQCActionLog& log, VNQCActionReplayTarget& target);
// Product phase: the records after the first end mark. Renames take their
// names from the pair stream. Answers the records applied.
int replayProductionRecords(VNQCActionLog& log, VNQCActionReplayTarget& target);

// Records arriving from another player, for the network replay. One lock
// guards the queue and its read index; the replay reads on the phase
// thread. Nothing in this program fills it.
class VNQCInboundActions {
public:
    void push(std::vector<uint8_t> record);
    // The next record, or false when the read index has reached the end.
    bool pop(std::vector<uint8_t>& out);
    void clear();
    size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> records_;
    size_t readIndex_ = 0;
};
