/*
 * Logs game actions as fixed-size records, with paths and names held in a separate stream of
 * pairs, and replays them through a target interface. A record is appended before its pairs, and
 * the pairs carry no owner, so a reader must take them in the order the records were written. The
 * first end record splits a log in two: replaySupplyRecords handles what precedes it and
 * replayProductionRecords what follows. The inbound queue at the end is independent of the log and
 * guards its list and read position with one mutex.
 */
#include "game/data/actionlog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void trace(const char* format, int a, int b, int c)
{
    // snprintf cuts a longer text to fit and still terminates it. The format must take exactly
    // three ints.
    char line[64];
    std::snprintf(line, sizeof line, format, a, b, c);
    OutputDebugStringA(line);
}

}  // namespace

VNQCActionLog::VNQCActionLog()
{
    // The vectors are filled to capacity at once and written by index, so capacity and vector size
    // must change together; count tells how many entries are in use.
    for (PairChannel& p : pairs_) {
        p.capacity = kFirstPairCapacity;
        p.pairs.assign(kFirstPairCapacity, ActionPair{});
    }
    for (RecordChannel& r : records_) {
        r.capacity = kFirstRecordCapacity;
        r.records.assign(kFirstRecordCapacity, ActionRecord{});
    }
}

void VNQCActionLog::release()
{
    // Assigning a fresh channel resets its counters along with its contents. The constructor's
    // preallocation is not repeated here.
    for (PairChannel& p : pairs_) p = PairChannel{};
    for (RecordChannel& r : records_) r = RecordChannel{};
}

void VNQCActionLog::growRecords(RecordChannel& channel)
{
    channel.capacity += kRecordGrowth;
    // Existing records keep their index, but resizing may move them, so references into the vector
    // do not survive a growth.
    channel.records.resize(static_cast<size_t>(channel.capacity), ActionRecord{});
}

void VNQCActionLog::growPairs(PairChannel& channel)
{
    channel.capacity += kPairGrowth;
    channel.pairs.resize(static_cast<size_t>(channel.capacity), ActionPair{});
}

void VNQCActionLog::append(const ActionRecord& record)
{
    RecordChannel& channel = records_[writeChannel_];
    trace("1.%d  %d.%d\n", writeChannel_, channel.count, channel.capacity);
    // One step is enough for a single record. The trace above therefore shows the capacity before
    // growth.
    if (channel.count >= channel.capacity) growRecords(channel);
    channel.records[static_cast<size_t>(channel.count++)] = record;
}

void VNQCActionLog::appendPairs(const std::vector<ActionPair>& pairs)
{
    PairChannel& channel = pairs_[writeChannel_];
    trace("2.%d  %d.%d\n", writeChannel_, channel.count, channel.capacity);
    // Grown until the pairs fit: one growth step may be too little for a
    // long list.
    while (channel.count + static_cast<int>(pairs.size()) >= channel.capacity) growPairs(channel);
    // The growth test uses >=, so at least one entry stays spare after the last pair.
    for (const ActionPair& p : pairs) channel.pairs[static_cast<size_t>(channel.count++)] = p;
}

void VNQCActionLog::addActionsEnd(ActionCursor cursor)
{
    // Value initialisation zeroes the fields an action does not set; the other add methods rely on
    // this too.
    ActionRecord r{};
    r.kind = ActionEnd;
    r.cursorPos = cursor.position;
    r.cursorRow = cursor.row;
    append(r);
}

void VNQCActionLog::addResupply(int troop, int flag, int amount, ActionCursor cursor)
{
    ActionRecord r{};
    r.kind = ActionReplenish;
    r.subject = static_cast<uint16_t>(troop);
    // Only the low byte is kept, and the replay tests it against zero: 1 comes back as true, 256
    // as false.
    r.arg1 = static_cast<uint32_t>(flag & 0xFF);
    r.arg2 = static_cast<uint32_t>(amount);
    r.cursorPos = cursor.position;
    r.cursorRow = cursor.row;
    append(r);
}

void VNQCActionLog::production(int kind, int unitTypeId, int col, int row, int pack, int troop, int members)
{
    ActionRecord r{};
    r.kind = static_cast<uint8_t>(kind);
    r.subject = static_cast<uint16_t>(unitTypeId);
    r.col = static_cast<uint8_t>(col);
    r.row = static_cast<uint8_t>(row);
    // Two values share the word: pack 2 and members 5 give 0x00020005, which the replay splits
    // again. Each must lie in 0 to 65535 to come back unchanged.
    r.arg1 = (static_cast<uint32_t>(pack) << 16) | (static_cast<uint32_t>(members) & 0xFFFF);
    r.arg2 = static_cast<uint32_t>(troop);
    append(r);
}

void VNQCActionLog::addProduction(int unitTypeId, int col, int row, int pack, int troop, int members)
{
    production(ActionProduction, unitTypeId, col, row, pack, troop, members);
}

void VNQCActionLog::addProductionVariant(int unitTypeId, int col, int row, int pack, int troop, int members)
{
    // Differs from addProduction only in the kind, which the replay hands to produce as a flag.
    production(ActionProductionStationed, unitTypeId, col, row, pack, troop, members);
}

void VNQCActionLog::addRename(int troop, const char (&name)[kNameBytes])
{
    ActionRecord r{};
    r.kind = ActionRename;
    r.subject = static_cast<uint16_t>(troop);
    // Two name bytes travel in each pair, so kNameBytes must be even and fit the one-byte count
    // after halving.
    r.pairCount = kNameBytes / 2;
    append(r);
    std::vector<ActionPair> pairs(kNameBytes / 2);
    // Copies the raw bytes, so a pair must be two bytes with col first; the replay rebuilds the
    // name in that order. The name needs no terminator, as its full length is copied.
    std::memcpy(pairs.data(), name, kNameBytes);
    appendPairs(pairs);
}

void VNQCActionLog::addTroopAction(const std::vector<ActionPair>& path, int troop, int kind, int col, int row,
                                   uint32_t arg1, uint32_t arg2, ActionCursor cursor)
{
    ActionRecord r{};
    r.kind = static_cast<uint8_t>(kind);
    r.subject = static_cast<uint16_t>(troop);
    r.col = static_cast<uint8_t>(col);
    r.row = static_cast<uint8_t>(row);
    r.arg1 = arg1;
    r.arg2 = arg2;
    // The pair count is one byte: a longer path keeps its first 255 points.
    const size_t n = std::min<size_t>(path.size(), 255);
    r.pairCount = static_cast<uint8_t>(n);
    r.cursorPos = cursor.position;
    r.cursorRow = cursor.row;
    append(r);
    // Cut to the same n as the record's count: a path of 300 points stores 255 in both places.
    // Unequal numbers would shift the pairs of every later record for a reader going by the count.
    if (n) appendPairs(std::vector<ActionPair>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n)));
}

bool VNQCActionLog::nextPair(ActionPair& out)
{
    PairChannel& channel = pairs_[readChannel_];
    // At the end, out is left untouched. Otherwise the read position moves on for good, so all
    // readers of the channel share one pass through the pairs.
    if (channel.readIndex >= channel.count) return false;
    out = channel.pairs[static_cast<size_t>(channel.readIndex++)];
    return true;
}

// ---- Replays ----

int replaySupplyRecords(const VNQCActionLog& log, VNQCActionReplayTarget& target)
{
    const VNQCActionLog::RecordChannel& channel = log.recordChannel();
    int applied = 0;
    for (int i = 0; i < channel.count; ++i) {
        // r refers into the log's vector, so the target must not append to this channel during the
        // replay.
        const ActionRecord& r = channel.records[static_cast<size_t>(i)];
        if (r.kind == ActionEnd) {
            // The end record supplies the final cursor but is not counted as applied.
            target.setCursor(r.cursorPos, r.cursorRow);
            break;
        }
        // A range test: the supply kinds must stay consecutive between these two enum values.
        // Other kinds are passed over without being counted.
        if (r.kind < ActionReplenish || r.kind > ActionRepairFromCarrier) continue;
        target.replenish(r.kind, r.subject, r.arg1 != 0, static_cast<int>(r.arg2));
        target.setCursor(r.cursorPos, r.cursorRow);
        ++applied;
    }
    return applied;
}

int replayProductionRecords(VNQCActionLog& log, VNQCActionReplayTarget& target)
{
    const VNQCActionLog::RecordChannel& channel = log.recordChannel();
    int i = 0;
    while (i < channel.count && channel.records[static_cast<size_t>(i)].kind != ActionEnd) ++i;
    int applied = 0;
    // Steps over the end record: with five records and the end at index 2, replay starts at 3.
    // Without an end record i is already at count, so nothing is applied and the result is 0.
    for (++i; i < channel.count; ++i) {
        const ActionRecord& r = channel.records[static_cast<size_t>(i)];
        switch (r.kind) {
        case ActionProduction:
        case ActionProductionStationed:
            // Undoes the packing done in production(): members from the low half of arg1, pack
            // from the high half.
            target.produce(r.subject, r.col, r.row, static_cast<int>(r.arg1 & 0xFFFF), r.kind == ActionProductionStationed,
                           static_cast<int>(r.arg2), static_cast<int>(r.arg1 >> 16));
            break;
        case ActionEnd:
            // Unlike in the supply replay, a further end record sets the cursor, is counted and
            // does not stop the loop.
            target.setCursor(r.cursorPos, r.cursorRow);
            break;
        case ActionSurrender:
            target.surrender();
            break;
        case ActionRename: {
            char name[VNQCActionLog::kNameBytes] = {};
            // Each rename takes its fixed number of pairs from the shared read position, so names
            // come out right only in recorded order. If the pairs run out, the rest of the name
            // stays NUL.
            for (int k = 0; k < VNQCActionLog::kNameBytes / 2; ++k) {
                ActionPair p{};
                if (!log.nextPair(p)) break;
                name[2 * k] = static_cast<char>(p.col);
                name[2 * k + 1] = static_cast<char>(p.row);
            }
            target.rename(r.subject, name);
            break;
        }
        default:
            // Continues the for loop, not just the switch, so an unhandled kind skips the count
            // below.
            continue;
        }
        ++applied;
    }
    return applied;
}

// ---- Inbound queue ----

void VNQCInboundActions::push(std::vector<uint8_t> record)
{
    std::lock_guard<std::mutex> hold(lock_);
    // The bytes are moved into the queue's own vector, so the caller's buffer is not needed
    // afterwards.
    records_.push_back(std::make_unique<std::vector<uint8_t>>(std::move(record)));
}

bool VNQCInboundActions::pop(std::vector<uint8_t>& out)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (readIndex_ >= records_.size()) return false;
    // Hands out a copy and only advances the index; the record itself stays in memory until
    // clear(). On an empty queue out keeps its old content.
    out = *records_[readIndex_++];
    return true;
}

void VNQCInboundActions::clear()
{
    std::lock_guard<std::mutex> hold(lock_);
    records_.clear();
    // Must be reset together with the list: a leftover index would hide new records and make the
    // subtraction in size() wrap.
    readIndex_ = 0;
}

size_t VNQCInboundActions::size() const
{
    std::lock_guard<std::mutex> hold(lock_);
    // Counts the records not yet popped: three pushed and one popped give 2.
    return records_.size() - readIndex_;
}
