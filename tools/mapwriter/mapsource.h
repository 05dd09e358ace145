// The readable description of a map that our map writer turns into a
// scenario file. UTF-8 text, one statement a line, "#" starts a comment:
//
//   name 小さな海峡            map name (header)
//   size 24 18                 width and height in hexes
//   turns 40                   turn limit
//   daynight 6 0               day/night cycle in turns, 1 = starts at night
//   income 1 100               income on, income rate in percent
//   difficulty 2               0-5
//   text briefing 本文         a scenario text (identifier, subtitle, briefing,
//                              pagedtitle, pagedtext, situation, objectives,
//                              newstitle, newstext); "\n" breaks a line
//   country 0 青の国 user funds=8000 allies=2,3 production=0 level=2
//                              victory=1,0,0,0 capital, key troops,
//                              transports, civil goal
//   civil allies=0,1           the civil side's alliance mask
//   news                       the news is shown when the game ends
//   picture briefing|news      the briefing or news picture: the map as
//                              the writer draws it, terrain and roads
//   legend ~ 海                a map character and its terrain name
//   terrain / territory / roads, each followed by height rows of width
//   characters: terrain by legend; territory 1-8 = country + 1 (facilities
//   on it belong to that country), "." none; roads "+" road, "." none
//   troop 0 301 5 6 [name]     list (8 the civil side), unit-type id, hex
//   generate <seed> <troops>   fills a size-wide map procedurally: islands,
//                              cities and <troops> troops for each country
//   landscape <kind> <seed> <troops> [simple]
//                              a landscape of a kind (islands, continent,
//                              strait, mountains, desert, arctic, delta,
//                              front): coasts, mountains, rivers to the sea,
//                              capitals, cities and roads, <troops> troops
//                              for each country; "simple" takes only unit
//                              types of simple play
//
// Every statement is checked against the master data (terrain names,
// unit-type ids); a fault names its line.
#pragma once

#include "game/data/masterdata.h"
#include "game/data/scenario.h"
#include "game/data/troop.h"
#include "tools/mapwriter/scenariobuilder.h"

#include <stdexcept>
#include <string>
#include <vector>

class VNQCMapSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 to the game's Shift-JIS.
std::string utf8ToShiftJis(const std::string& text);

class VNQCMapSource {
public:
    explicit VNQCMapSource(const VNQCMasterData& master) : master_(master) {}

    // Throws VNQCMapSourceError naming the line on any fault.
    void parse(const std::string& utf8Text);
    VNQCScenarioBuilder build() const;

    const ScenarioHeader& header() const { return header_; }
    const std::vector<ScenarioHexRecord>& hexes() const { return hexes_; }
    const std::vector<TroopRecord>& troops(int list) const { return troops_[list]; }
    const ScenarioCountryRecord& country(int n) const { return countries_[n]; }

private:
    void statement(const std::vector<std::string>& words, const std::string& line);
    void grid(int kind, const std::string& row);
    void finishHexes();
    void addTroop(int list, int unitTypeId, int col, int row, const std::string& name);
    void generate(unsigned seed, int troopsEach);
    void landscape(const std::string& kind, unsigned seed, int troopsEach, bool simpleTypes);
    int terrainByName(const std::string& sjisName) const;
    std::vector<uint8_t> drawnMap(bool aged) const;
    [[noreturn]] void fail(const std::string& why) const;

    const VNQCMasterData& master_;
    ScenarioTexts texts_{};
    ScenarioHeader header_{};
    ScenarioCountryRecord countries_[Scenario::kCountryRecords]{};
    uint8_t civil_[Scenario::kCivilBlockSize]{};
    std::vector<ScenarioHexRecord> hexes_;
    std::vector<char> roads_;
    std::vector<uint8_t> briefingPicture_, newsPicture_;
    bool pictureWanted_[2] = {false, false};
    std::vector<TroopRecord> troops_[9];
    std::vector<std::pair<char, int>> legend_;
    int gridKind_ = -1;  // 0 terrain, 1 territory, 2 roads
    int gridRow_ = 0;
    int lineNumber_ = 0;
};
