/*
 * Turns rule slots into key and value text files and back. One key list serves both directions:
 * the title keys stand at 0-2 and rule n at 3 + n. Loading fixes the play mode, which decides how
 * many files are read and how they are named; saving takes its path from the same choice.
 */
#include "game/data/ruleslots.h"

#include <cstdio>
#include <cstdlib>

#include "game/data/datapath.h"
#include "game/data/keyvaluetext.h"
#include "game/data/vocabulary.h"

namespace {

// Name, Date, Time, then the rule keys 0-50: the order of the file and of
// the key matching.
const std::vector<const char*>& slotKeys()
{
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> k;
        for (int i = 0; i < 3; ++i)
            k.push_back(vocabularyText(Vocabulary::ruleSlotKeyFirst + i));
        for (int i = 0; i < ruleCount; ++i)
            k.push_back(vocabularyText(Vocabulary::ruleKeyFirst + i));
        return k;
    }();
    return keys;
}

}  // namespace

std::string VNQCRuleSlots::slotPath(int ruleClass) const
{
    if (isSimplePlay(playMode_))
        return dataPath("simple.rul", DataFolderRule);
    char name[32];
    std::snprintf(name, sizeof name, "class%d.rul", ruleClass);
    return dataPath(name, DataFolderRule);
}

void VNQCRuleSlots::load(int playMode)
{
    // Set first, because slotPath below picks the file name by it.
    playMode_ = playMode;
    std::vector<RuleSlot> slots(isSimplePlay(playMode) ? 1 : slotCount);
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
        slots[i] = readSlotFile(slotPath(i), i);
    slots_ = std::move(slots);
}

RuleSlot VNQCRuleSlots::readSlotFile(const std::string& path, int ruleClass)
{
    RuleSlot slot;
    slot.rules.ruleClass = static_cast<std::uint8_t>(ruleClass);
    const KeyValueTitle title{&slot.name, &slot.date, &slot.time};
    readKeyValueFile(path, slotKeys(), [&](int index, const char* value) {
        // Key 3 is rule 0 and key 53 is rule 50. A value that does not start with a number reads
        // as 0, off.
        if (!title.take(index, value))
            slot.rules.rules[index - 3] = static_cast<std::uint8_t>(std::strtol(value, nullptr, 10));
    });
    return slot;
}

std::string VNQCRuleSlots::slotFileText(const RuleSlot& slot)
{
    const auto& keys = slotKeys();
    KeyValueText text;
    text.title(keys, slot.name, slot.date, slot.time);
    for (int i = 0; i < ruleCount; ++i)
        text.number(keys[3 + i], slot.rules.rules[i]);
    return text.contents();
}

bool VNQCRuleSlots::save(int n, HWND owner) const
{
    // In simple play one slot is loaded, so n = 1 is refused although it is below 24.
    if (n < 0 || n >= slotCount || n >= count())
        return false;
    // The class held in the slot names the file, not n; load makes the two equal.
    std::string path = slotPath(slots_[n].rules.ruleClass);
    if (replaceFileContents(path, slotFileText(slots_[n])))
        return true;
    reportWriteFailure(path, owner);
    return false;
}
