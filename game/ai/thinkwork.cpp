/*
 * Keeps the tables that the actions of one computer turn share. beginTurn must run first: it
 * empties the claims and done flags and indexes the country's orders by kind and word 2. After
 * that the index stays right only if every order change is reported through orderChanged.
 */
#include "game/ai/thinkwork.h"

#include "game/data/game.h"

#include <algorithm>
#include <cstring>

void VNQCThinkWork::beginTurn(VNQCGame& game, int country)
{
    country_ = country;
    clearDoneFlags();
    claims_.clear();
    claimIndex_.clear();
    // With no source and state 0, airServiceState answers 0 until a source is set for a troop.
    airServiceSource_ = nullptr;
    airServiceState_ = 0;
    orderHolders_.clear();
    if (country < 0 || country >= VNQCGame::kMapLists) return;
    const int n = std::min(game.troopCount(country), kTroopSlots);
    for (int i = 0; i < n; ++i) {
        const TroopRecord& t = game.troop(country, i);
        if (VNQCGame::isTroopInUse(t) && t.order.kind != 0) addHolder(i, t.order);
    }
}

void VNQCThinkWork::clearDoneFlags()
{
    std::memset(done_, 0, sizeof done_);
}

// The pointer leads into the claim vector, so a later claim that makes it grow can leave it
// dangling.
const ThinkTargetClaim* VNQCThinkWork::claimAt(int col, int row, int layer) const
{
    const auto it = claimIndex_.find(claimKey(col, row, layer));
    return it == claimIndex_.end() ? nullptr : &claims_[it->second];
}

// Claims are written with priority 1, so the first one on a hex and layer stands until beginTurn;
// even the same troop gets false on a second try.
bool VNQCThinkWork::claim(int troop, int col, int row, int layer)
{
    const std::uint32_t key = claimKey(col, row, layer);
    const auto it = claimIndex_.find(key);
    if (it != claimIndex_.end()) {
        ThinkTargetClaim& c = claims_[it->second];
        if (c.priority >= 1) return false;
        c = {troop, 1, col, row, layer};
        return true;
    }
    if (static_cast<int>(claims_.size()) >= kMaxClaims) return false;
    claimIndex_.emplace(key, static_cast<int>(claims_.size()));
    claims_.push_back({troop, 1, col, row, layer});
    return true;
}

std::vector<std::int32_t>& VNQCThinkWork::returnCostMap()
{
    // Zeroed only when first sized; later calls return the map with its previous values.
    if (returnCost_.size() != static_cast<size_t>(kMapSide * kMapSide)) returnCost_.assign(kMapSide * kMapSide, 0);
    return returnCost_;
}

void VNQCThinkWork::orderChanged(int troop, const TroopOrder& before, const TroopOrder& after)
{
    // Removal must come first: if kind and target are unchanged, the reverse order would erase the
    // new entry too.
    removeHolder(troop, before);
    addHolder(troop, after);
}

// The list is live: a caller that changes orders while looping over it must loop over a copy.
const std::vector<int>& VNQCThinkWork::holders(int kind, int target) const
{
    static const std::vector<int> none;
    const auto it = orderHolders_.find(orderKey(kind, target));
    return it == orderHolders_.end() ? none : it->second;
}

void VNQCThinkWork::removeHolder(int troop, const TroopOrder& order)
{
    if (order.kind == 0) return;
    const auto it = orderHolders_.find(orderKey(order.kind, order.words[2]));
    if (it == orderHolders_.end()) return;
    std::vector<int>& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), troop), v.end());
}

void VNQCThinkWork::addHolder(int troop, const TroopOrder& order)
{
    if (order.kind == 0) return;
    std::vector<int>& v = orderHolders_[orderKey(order.kind, order.words[2])];
    // In list order, as the scans over the list found them.
    v.insert(std::lower_bound(v.begin(), v.end(), troop), troop);
}

std::atomic<bool>& thinkClickSeen()
{
    static std::atomic<bool> seen{false};
    return seen;
}
