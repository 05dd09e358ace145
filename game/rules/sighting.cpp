// Keeping the sighting, interception and jamming layers current: what each
// country sees from its facilities and troops, and where interceptors and
// jammers reach.
#include "game/ai/areamarkers.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/rules/weaponrange.h"

#include <algorithm>
#include <array>

namespace {

// Troops with any of these flags are passed over when a country's sighting is marked.
constexpr std::uint16_t kNotStandingFlags = TroopInProduction | kOffMapFlags;
// The warhead classes share the interception ranges of layers 0 and 2.
struct WarheadArea {
    // Index into the unit type's intercept ranges, which have no entry of their own for warheads.
    int rangeLayer;
    int targetClass;
    // The layer the area is marked in, apart from those of the altitude layers.
    int areaLayer;
};
constexpr WarheadArea kWarheadAreas[] = {{0, TargetBallisticMissile, 6}, {2, TargetCruiseMissile, 7}};

}  // namespace

// ---- Sighting ----

void VNQCGame::recomputeSighting()
{
    // The layers may not exist, and then there is nothing to keep current.
    if (!sighting_) return;
    if (!rule(RuleFogOfWar)) {
        for (int layer = 0; layer < kAltitudeLayers; ++layer) sighting_->fill(layer);
        return;
    }
    // Cleared once, ahead of all marking: facilities and countries add to the same layers in turn,
    // and a later clear would drop what was marked before it.
    for (int layer = 0; layer < kAltitudeLayers; ++layer) sighting_->clear(layer);
    markAllFacilitySighting();
    for (int c = 0; c <= kCivilSide; ++c) markCountrySighting(c);
}

void VNQCGame::clearSeenBit(int country)
{
    if (country < 0 || country >= kCountryCount) return;
    // Country 3 gives 0xF7: the and below takes bit 3 out of jammed and leaves the bits of the
    // other countries as they are.
    const std::uint8_t keep = static_cast<std::uint8_t>(~(1u << country));
    for (int c = 0; c < kCountryCount; ++c) {
        if (!isTakingPart(c)) continue;
        for (int i = 0; i < troopCount(c); ++i) {
            TroopRecord& t = troop(c, i);
            if (!(t.flags & TroopInProduction)) t.jammed &= keep;
        }
    }
}

void VNQCGame::recomputeSightingForCurrent()
{
    if (!sighting_) return;
    if (!rule(RuleFogOfWar)) {
        for (int layer = 0; layer < kAltitudeLayers; ++layer) sighting_->fill(layer);
        return;
    }
    const int current = progress_.currentCountry;
    // The loop below leaves out the current country's troops, so their marks have to come through
    // this call. Use recomputeSighting when those troops' own sighting has to be built anew.
    sighting_->keepOnly(current);
    markAllFacilitySighting();
    for (int c = 0; c <= kCivilSide; ++c)
        if (c != current) markCountrySighting(c);
}

void VNQCGame::recomputeEnemySighting()
{
    // Unlike the two functions above, this one does not fill the layers when the fog rule is off;
    // it leaves them as they are.
    if (!sighting_ || !rule(RuleFogOfWar)) return;
    const int current = progress_.currentCountry;
    sighting_->keepAllied(current);
    markAllFacilitySighting();
    // Troops of countries allied with the current one are not marked again, which is why
    // keepAllied has to hold on to their marks. Facilities are marked for all owners, so repeating
    // the allied ones only renews them.
    for (int c = 0; c <= kCivilSide; ++c)
        if (!isAllied(c, current)) markCountrySighting(c);
}

void VNQCGame::markAllFacilitySighting()
{
    for (int n = 0; n < static_cast<int>(facilities_.size()); ++n) markFacilitySighting(n);
}

void VNQCGame::markSightArea(int country, int col, int row, const int (&ranges)[kAltitudeLayers], bool markDirty)
{
    if (!rule(RuleLayeredSight)) {
        // Every layer lands in layer 0: the largest area holds the others.
        VNQCSightingMarker marker(*this, country, 0, markDirty);
        // One run with the largest range does for all layers: if the largest is 5, a single area
        // of reach 5 is marked in layer 0 and the other layers get nothing.
        marker.run(col, row, *std::max_element(std::begin(ranges), std::end(ranges)));
        return;
    }
    for (int layer = 0; layer < kAltitudeLayers; ++layer) {
        VNQCSightingMarker marker(*this, country, layer, markDirty);
        marker.run(col, row, ranges[layer]);
    }
}

void VNQCGame::markFacilitySighting(int facility)
{
    if (facility < 0 || facility >= static_cast<int>(facilities_.size())) return;
    const FacilityRecord& f = facilities_[facility];
    // Ownerless facilities and those in a state other than 0 see nothing. The checks sit here so
    // that callers can pass any index.
    if (!f.hasOwner() || f.state != 0 || !isOnMap(f.col, f.row)) return;
    const TerrainRecord& terrain = terrainRecord(f.terrainType);
    int ranges[kAltitudeLayers];
    // The ranges come from the facility's terrain type and, unlike those of troops, do not change
    // at night.
    for (int layer = 0; layer < kAltitudeLayers; ++layer) ranges[layer] = terrain.sight[layer];
    markSightArea(f.ownerCountry(), f.col, f.row, ranges, false);
}

void VNQCGame::markCountrySighting(int country)
{
    if (country < 0 || country > kCivilSide) return;
    for (int i = 0; i < troopCounts_[country]; ++i) {
        const TroopRecord& t = mapLists_[country][i];
        // Unfit slots are skipped rather than ending the loop, so gaps in the list do no harm, and
        // i stays the index that troop() expects.
        if (!isTroopPresent(t) || (t.flags & kNotStandingFlags)) continue;
        markTroopSighting(t.col, t.row, country, i, false);
    }
}

// The position is passed separately from the troop, so an area can be marked around a hex other
// than the one in its record. The ranges still come from the troop.
void VNQCGame::markTroopSighting(int col, int row, int list, int index, bool markDirty)
{
    if (!sighting_ || !isOnMap(col, row)) return;
    const TroopRecord& t = troop(list, index);
    const bool night = dayNightState();
    int ranges[kAltitudeLayers];
    for (int layer = 0; layer < kAltitudeLayers; ++layer) ranges[layer] = sightRange(t, layer, night);
    // The marks belong to the country behind the list, not to the list number itself.
    markSightArea(listCountry(list), col, row, ranges, markDirty);
}

// ---- Interception and jamming areas ----

void VNQCGame::recomputeZones()
{
    recomputeAreas(true, true);
}

namespace {

// How the viewer sees the troop's areas: 0 its own, 1 an ally's, 2 an
// enemy's (and everybody's without a viewer); outlined only where the viewer
// sees the troop.
void areaViewOf(const VNQCGame& game, int viewer, int list, int index, int& relation, bool& outline)
{
    const int country = listCountry(list);
    const bool noViewer = viewer < 0 || viewer >= kCountryCount;
    // The viewer's own country is tested first and a missing viewer second, so isAllied is asked
    // only about a valid viewer and another country.
    relation = country == viewer ? 0 : noViewer ? 2 : game.isAllied(viewer, country) ? 1 : 2;
    outline = !noViewer && game.canCountrySeeTroop(viewer, list, index);
}

// The interception areas of the troop on the map, by class.
void addInterceptSources(const VNQCGame& game, int viewer, int list, int index,
                         std::vector<VNQCAreaLayers::Source>& sources)
{
    const TroopRecord& t = game.troop(list, index);
    const UnitTypeRecord* type = game.masterData().unitType(t.unitTypeId);
    if (!type) return;
    // The view is the same for all of a troop's areas, so it is worked out once, at the first area
    // that has a range, and not at all for a troop without one.
    bool viewKnown = false;
    int relation = 0;
    bool outline = false;
    const auto add = [&](int areaLayer, int targetClass, int reach) {
        // The shorter of the two limits counts: a weapon range of 4 and an intercept value of 6
        // give an area of 4. Without a weapon against the class the range is not above 0 and no
        // area arises.
        const int range = std::min(maxWeaponRangeAgainst(game, t, targetClass), reach);
        if (range <= 0) return;
        if (!viewKnown) {
            areaViewOf(game, viewer, list, index, relation, outline);
            viewKnown = true;
        }
        sources.push_back({static_cast<std::int16_t>(list), static_cast<std::int16_t>(index),
                           static_cast<std::int16_t>(t.col), static_cast<std::int16_t>(t.row),
                           static_cast<std::int16_t>(range), static_cast<std::int8_t>(areaLayer),
                           static_cast<std::int8_t>(relation), outline, hasDirectFireWeaponAgainst(game, t, targetClass)});
    };
    // For the altitude layers the target class and the area layer are the same number.
    for (int layer = 0; layer < kAltitudeLayers; ++layer)
        if (type->intercept[layer] > 0) add(layer, layer, type->intercept[layer]);
    // An intercept value of 5 in layer 2 thus gives up to two areas, one in layer 2 and one in
    // layer 7, each cut to the weapon range against its own class.
    for (const WarheadArea& w : kWarheadAreas)
        if (type->intercept[w.rangeLayer] > 0) add(w.areaLayer, w.targetClass, type->intercept[w.rangeLayer]);
}

}  // namespace

void VNQCGame::recomputeAreas(bool intercept, bool ecm)
{
    // The markers below reach the layers through their refreshing accessors.
    if (intercept) interceptStale_ = false;
    if (ecm) ecmStale_ = false;
    // A command moves a troop or two: the areas of the others stay as they
    // were marked.
    if (intercept) {
        // Goals are set afresh from the troop lists below, so those of troops that have arrived or
        // gone must be wiped first.
        for (int i = 0; i < mapWidth_ * mapHeight_; ++i) hexOccupancy_[i].transportGoals = 0;
        areaSources_.clear();
        const int viewer = progress_.viewingCountry;
        for (int c = 0; c <= kCivilSide; ++c) {
            // The civil list is walked without asking whether it takes part.
            if (c < kCivilSide && !isTakingPart(c)) continue;
            const int country = listCountry(c);
            for (int i = 0; i < troopCounts_[c]; ++i) {
                const TroopRecord& t = mapLists_[c][i];
                if (!isTroopPresent(t) || (t.flags & TroopInProduction)) continue;
                // Standing on the map matters for the interception area only. A troop with an
                // off-map flag still gets its transport goal marked below.
                if (!(t.flags & kOffMapFlags) && country < kCountryCount && isOnMap(t.col, t.row))
                    addInterceptSources(*this, viewer, c, i, areaSources_);
                if ((t.victoryMarks & VictoryMarkTransport) && isOnMap(t.goalCol, t.goalRow))
                    hexOccupancy(t.goalCol, t.goalRow).transportGoals = static_cast<uint16_t>(1 << country);
            }
        }
        // The walk above is needed even without these layers, because it also sets the transport
        // goals.
        if (intercept_) {
            intercept_->update(areaSources_, [this](const VNQCAreaLayers::Source& s) {
                VNQCInterceptAreaMarker marker(*this, listCountry(s.list), s.k, s.outline, s.nearRings, s.relation);
                marker.run(s.col, s.row, s.reach);
            });
        }
    }
    if (ecm && ecm_) {
        // The interception update is done with the list by now, so the same storage is filled
        // again; collectEcmSources empties it first.
        collectEcmSources(areaSources_);
        ecm_->update(areaSources_, [this](const VNQCAreaLayers::Source& s) {
            VNQCEcmAreaMarker marker(*this, listCountry(s.list), s.outline, s.relation);
            marker.run(s.col, s.row, s.reach);
        });
    }
}

void VNQCGame::collectEcmSources(std::vector<VNQCAreaLayers::Source>& sources) const
{
    sources.clear();
    // Most troops share their type with many others: the jamming reach of
    // the types met so far, by the low byte of the id.
    struct Reach {
        std::uint16_t typeId;
        std::uint8_t rank;
        bool known;
    };
    // Types whose ids share a low byte, such as 0x0105 and 0x0205, take turns in slot 5. The
    // stored id shows the mismatch and the type is looked up again, so a clash costs time but
    // never gives a wrong reach.
    std::array<Reach, 256> reaches{};
    for (int c = 0; c < kCivilSide; ++c) {
        if (!isTakingPart(c)) continue;
        for (int i = 0; i < troopCounts_[c]; ++i) {
            const TroopRecord& t = mapLists_[c][i];
            if (!isTroopPresent(t) || (t.flags & (TroopInProduction | kOffMapFlags)) || !isOnMap(t.col, t.row)) continue;
            Reach& reach = reaches[t.unitTypeId & 0xFF];
            // The known flag tells an untouched slot from one filled for type id 0.
            if (!reach.known || reach.typeId != t.unitTypeId) {
                const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
                // An id without a type record is remembered with rank 0, so its troops are dropped
                // below without another lookup.
                reach = {t.unitTypeId, static_cast<std::uint8_t>(type ? type->ecmRank : 0), true};
            }
            // Tested before areaViewOf, so the view is worked out for jammers only.
            if (reach.rank == 0) continue;
            int relation = 0;
            bool outline = false;
            areaViewOf(*this, progress_.viewingCountry, c, i, relation, outline);
            // The rank itself serves as the reach. The fixed 0 and the closing true only fill the
            // record: the jamming callback in recomputeAreas reads neither.
            sources.push_back({static_cast<std::int16_t>(c), static_cast<std::int16_t>(i), static_cast<std::int16_t>(t.col),
                               static_cast<std::int16_t>(t.row), static_cast<std::int16_t>(reach.rank), 0,
                               static_cast<std::int8_t>(relation), outline, true});
        }
    }
}

// Marks one troop's areas straight into the layers, leaving areaSources_ untouched. Nothing is
// cleared here, so it adds areas but does not take back earlier ones.
void VNQCGame::markTroopAreas(int list, int index, bool intercept, bool ecm)
{
    const TroopRecord& t = troop(list, index);
    if (!isTroopPresent(t) || (t.flags & TroopInProduction)) return;
    const int country = listCountry(list);
    if (!(t.flags & kOffMapFlags) && country < kCountryCount && isOnMap(t.col, t.row)) {
        const UnitTypeRecord* type = master_.unitType(t.unitTypeId);
        // Spares the view lookup for a troop that does not jam. Nothing further down is missed,
        // since the transport goal is marked only with intercept set.
        if (ecm && !intercept && (!type || type->ecmRank <= 0)) return;
        int relation = 0;
        bool outline = false;
        areaViewOf(*this, progress_.viewingCountry, list, index, relation, outline);
        // Range and classes follow the same rules as addInterceptSources. Change both together, or
        // a troop's areas will depend on which of the two marked them.
        const auto markArea = [&](int areaLayer, int targetClass, int reach) {
            const int range = std::min(maxWeaponRangeAgainst(*this, t, targetClass), reach);
            if (range <= 0) return;
            VNQCInterceptAreaMarker marker(*this, country, areaLayer, outline,
                                           hasDirectFireWeaponAgainst(*this, t, targetClass), relation);
            marker.run(t.col, t.row, range);
        };
        if (type && intercept) {
            for (int layer = 0; layer < kAltitudeLayers; ++layer)
                if (type->intercept[layer] > 0) markArea(layer, layer, type->intercept[layer]);
            for (const WarheadArea& w : kWarheadAreas)
                if (type->intercept[w.rangeLayer] > 0) markArea(w.areaLayer, w.targetClass, type->intercept[w.rangeLayer]);
        }
        if (type && ecm) {
            // Still needed, because the early return above covers only calls that ask for jamming
            // alone.
            if (type->ecmRank > 0) {
                VNQCEcmAreaMarker marker(*this, country, outline, relation);
                marker.run(t.col, t.row, type->ecmRank);
            }
        }
    }
    if (intercept && (t.victoryMarks & VictoryMarkTransport) && isOnMap(t.goalCol, t.goalRow))
        hexOccupancy(t.goalCol, t.goalRow).transportGoals = static_cast<uint16_t>(1 << country);
}
