// The readable description of a map that our map writer turns into a
// scenario file. UTF-8 text, one statement a line, "#" starts a comment:
//
//   name 小さな海峡            map name (header)
//   size 24 18                 width and height in hexes
//   turns 40                   turn limit
//   daynight 6 0               day/night cycle in turns, 1 = starts at night
//   income 1 100               income on, income rate in percent
//   difficulty 2               0-5
//   rule 17 [1]                rule 17 of the game on (or set to a value 0-255)
//   text briefing 本文         a scenario text (identifier, subtitle, briefing,
//                              pagedtitle, pagedtext, situation, objectives,
//                              newstitle, newstext); "\n" breaks a line
//   country 0 青の国 user funds=8000 allies=2,3 production=0 level=2
//                              victory=o,k,t,f objective hexes (1 all,
//                              2 one), key troops (1 all, 2 one destroyed),
//                              transport percent, flags (1 civil side's
//                              transports count, 2 every condition);
//                              turnlimit=1 wins, 2 loses at the turn limit
//   civil allies=0,1           the civil side's alliance mask
//   news                       the news is shown when the game ends
//   picture briefing|news [p]  the briefing or news picture: picture p of
//                              the picture folder, or without one the map
//                              as the writer draws it, terrain and roads
//   visualmap [p] [fit]        the visual map: picture p of the picture
//                              folder, or without one the map painted by
//                              the writer for hexes of 48 pixels, its
//                              corner on hex 0,0; "fit" stretches it over
//                              the whole map instead
//   storyform 1|2              the briefing's story text paged or scrolled
//   missionform 1|2            the briefing's mission text paged or scrolled
//   event <kind> <at> <p|-> <title> <body>
//                              a scenario event with picture p (or none):
//                              destroyed <troop>, delivered <troop>,
//                              captured <hex>, demolished <hex>,
//                              arrival <list>,<turn> (reinforcements)
//   hexpicture <hex> <p|-> objective|plain <caption>
//                              a hex's picture and caption; "objective"
//                              marks it as a victory objective
//   newspicture briefing|news <page> <p>
//                              the picture of a briefing or news page
//   reinforce <turn> <list> <unit-type id> <hex> [name]
//                              a troop that arrives at that turn, placed on
//                              the nearest hex it can enter
//   place <list> <unit-type id> <hex> [name]
//                              a troop on the nearest hex it can enter
//   keytroop <troop>           a key troop of the victory conditions
//   transport <troop> <hex>    a transport troop and its goal hex
//   production <country> <name> <ids>
//                              the country's own production type; ids are
//                              unit-type ids or ranges a-b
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
// <troop> is list:index (in statement order; -1 the last so far) or
// list:t<unit-type id> (the first of that type); <hex> is col,row or a place of the map: capital:k,
// city:k, town:k, port:k, airport:k, factory:k (the first of country k in
// row order, ":n" the n-th) or bridge (":n" the n-th bridge).
//
// Every statement is checked against the master data (terrain names,
// unit-type ids); a fault names its line.
#pragma once

#include "game/data/hexgrid.h"
#include "game/data/masterdata.h"
#include "game/data/scenario.h"
#include "game/data/ruleslots.h"
#include "game/data/troop.h"
#include "tools/mapwriter/scenariobuilder.h"

#include "game/data/productiontype.h"
#include "game/data/scenariotables.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class VNQCMapSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 to the game's Shift-JIS.
std::string utf8ToShiftJis(const std::string& text);

// The packed bitmap (header and pixels, no file header) of a named
// picture; throws VNQCMapSourceError when there is none.
using VNQCPictureReader = std::function<std::vector<uint8_t>(const std::string& name)>;

// A picture reader over a folder of ".bmp" files.
VNQCPictureReader pictureFolderReader(const std::string& folder);

class VNQCMapSource {
public:
    explicit VNQCMapSource(const VNQCMasterData& master, VNQCPictureReader pictures = {})
        : master_(master), pictures_(std::move(pictures)) {}

    // Throws VNQCMapSourceError naming the line on any fault.
    void parse(const std::string& utf8Text);
    VNQCScenarioBuilder build() const;

    const ScenarioHeader& header() const { return header_; }
    const std::vector<ScenarioHexRecord>& hexes() const { return hexes_; }
    const std::vector<TroopRecord>& troops(int list) const { return troops_[list]; }
    const ScenarioCountryRecord& country(int n) const { return countries_[n]; }

private:
    // A picture table being written: records, index and blobs in index order.
    template <typename Record>
    struct Table {
        std::vector<Record> records;
        std::vector<PictureBlobEntry> index;
        std::vector<uint8_t> blobs;
        std::map<std::string, int32_t> keys;
    };
    template <typename Record>
    int32_t pictureKey(Table<Record>& table, const std::string& name);
    struct Pending {
        std::vector<std::string> words;
        std::string line;
        int lineNumber;
    };
    void placedStatement(const Pending& p);
    HexPoint hexRef(const std::string& word) const;
    std::pair<int, int> troopRef(const std::string& word) const;
    HexPoint nearestEnterable(HexPoint from, int unitTypeId) const;
    std::string restOfLine(const std::vector<std::string>& words, size_t first, const std::string& line) const;
    void setDirections();
    void setRiverShapes();
    void statement(const std::vector<std::string>& words, const std::string& line);
    void grid(int kind, const std::string& row);
    void finishHexes();
    void addTroop(int list, int unitTypeId, int col, int row, const std::string& name);
    void generate(unsigned seed, int troopsEach);
    void landscape(const std::string& kind, unsigned seed, int troopsEach, bool simpleTypes);
    int terrainByName(const std::string& sjisName) const;
    std::vector<uint8_t> drawnMap(bool aged) const;
    std::vector<uint8_t> paintedMap() const;
    uint32_t terrainColour(const ScenarioHexRecord& r) const;
    std::vector<uint8_t> picture(const std::string& name) const;
    [[noreturn]] void fail(const std::string& why) const;

    const VNQCMasterData& master_;
    VNQCPictureReader pictures_;
    // Statements that name places or troops run once the map is complete.
    std::vector<Pending> placed_;
    Table<ScenarioEvent> events_;
    Table<ScenarioHexPicture> hexPictures_;
    Table<NewsPicture> newsPictures_;
    std::vector<ProductionType> production_;
    std::string pictureNames_[2];
    ScenarioTexts texts_{};
    ScenarioHeader header_{};
    ScenarioCountryRecord countries_[Scenario::kCountryRecords]{};
    uint8_t civil_[Scenario::kCivilBlockSize]{};
    // The map's rule set: its class byte, then one byte per rule.
    uint8_t rules_[Scenario::kRuleBytes]{};
    std::vector<ScenarioHexRecord> hexes_;
    std::vector<char> roads_;
    std::vector<uint8_t> briefingPicture_, newsPicture_;
    bool pictureWanted_[2] = {false, false};
    bool visualWanted_ = false;
    std::string visualName_;
    std::vector<uint8_t> visualPicture_;
    std::vector<TroopRecord> troops_[9];
    std::vector<std::pair<char, int>> legend_;
    int gridKind_ = -1;  // 0 terrain, 1 territory, 2 roads
    int gridRow_ = 0;
    int lineNumber_ = 0;
};
