// Text on the map: place names, victory labels, the names of the capitals'
// holders, the troops the victory conditions are about and the transport
// goals. Drawn after all hexes of the view in three passes, each label
// centred on its hex, kept inside the map's width, with a dark shadow.
#include "game/mapview/mapwindow.h"

#include "framework/directdraw.h"
#include "game/data/game.h"
#include "game/data/rulenumbers.h"
#include "game/data/vocabulary.h"
#include "game/mapview/hexmark.h"
#include "game/mapview/mapview.h"
#include "game/mapview/sidebands.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Two copies in this colour, one pixel off in opposite directions, keep the text readable on light
// terrain.
constexpr COLORREF kLabelShadow = RGB(32, 32, 32);
constexpr COLORREF kLabelText = RGB(255, 255, 255);
constexpr int kLabelPlain = 0;
constexpr int kLabelStarred = 1;
constexpr int kLabelTransportGoal = 2;
// Passes 0 and 1 draw captions without and with an objective; this last one draws the capitals'
// names, troops and transport goals, so these lie over the captions.
constexpr int kVictoryPass = 2;

// At the largest hexes the labels grow with them.
int labelHeight(int d, int h)
{
    // Only the two heights that heightOfSize returns are enlarged, at 48-pixel hexes: 12 becomes
    // 18 and 14 becomes 22.
    if (d != 48) return h;
    return h == 12 ? 18 : h == 14 ? 22 : h;
}

int heightOfSize(VNQCGame& game, GameOption sizeOption)
{
    return game.options().value(sizeOption) == 1 ? 12 : 14;
}

}  // namespace

// Centres a label of w pixels on its hex, then pushes it back inside the map, not the view. With d
// = 16, x = 0, col = 0 and w = 60 the centred left edge is 8 - 30 = -22, which is raised to the
// map's left edge 0. A label wider than the map may still run over one side. The caller has
// checked that the game exists.
int VNQCMapWindow::labelLeft(int x, int col, int w) const
{
    VNQCGame* game = theGame();
    const int d = hexSize();
    int left = x + d / 2 - w / 2;
    const int mapLeft = x - d * col;
    const int mapRight = x + (game->mapWidth() - col) * d;
    if (left < mapLeft) {
        left = mapLeft;
    } else if (left + w > mapRight) {
        left = mapRight - w;
    }
    return left;
}

// Draws one label in layers. The decoration repeats the text between two signs, while the main
// text has full-width blanks in their place, so the white text covers the middle and leaves just
// the signs in the side's colour. For a transport goal the passed text is ignored.
void VNQCMapWindow::drawLabelText(int x, int y, int col, int, const char* text, int type, int h, int colourIndex)
{
    VNQCGame* game = theGame();
    HDC dc = textDC();
    if (!game || !dc) return;
    const int d = hexSize();
    h = labelHeight(d, h);
    std::string main;
    std::string decoration;
    if (type == kLabelTransportGoal) {
        main = "　輸送目標　";
        decoration = "■輸送目標■";
    } else if (type == kLabelStarred) {
        main = std::string("　") + text + "　";
        decoration = std::string("★") + text + "★";
    } else {
        main = text;
    }
    // The width is reckoned as half the height for each byte rather than measured: 10 bytes at
    // height 14 make 70 pixels. It serves for centring only, since DT_NOCLIP lets longer text run
    // on.
    const int w = static_cast<int>(main.size()) * (h / 2);
    const int left = labelLeft(x, col, w);
    const int top = y + d / 2 - h / 2;
    HGDIOBJ previousFont = SelectObject(dc, labelFont(h));
    const COLORREF previousColour = GetTextColor(dc);
    auto draw = [&](const std::string& s, int dx, int dy, COLORREF colour) {
        RECT r{left + dx, top + dy, left + dx + w, top + dy + h};
        SetTextColor(dc, colour);
        DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
    };
    draw(main, 1, 1, kLabelShadow);
    draw(main, -1, -1, kLabelShadow);
    if (!decoration.empty()) draw(decoration, 0, 0, sideColourValue(colourIndex));
    draw(main, 0, 0, kLabelText);
    SetTextColor(dc, previousColour);
    SelectObject(dc, previousFont);
}

// Unlike the other labels, the name itself is in the side's colour over the shadow. The value
// below moves it down, so that it clears a caption on the same hex.
void VNQCMapWindow::drawCapitalName(int x, int y, int col, int country, int h, int below)
{
    HDC dc = textDC();
    VNQCGame* game = theGame();
    if (!dc || !game) return;
    const char* name = game->country(country).name;
    // The name may fill its array with no terminating zero, so its length is bounded by the array
    // and passed to DrawTextA explicitly.
    const int length = static_cast<int>(strnlen(name, sizeof game->country(country).name));
    if (length == 0) return;
    const int d = hexSize();
    h = labelHeight(d, h);
    const int w = length * (h / 2 + 1);
    const int left = labelLeft(x, col, w);
    const int top = y + d / 2 - h / 2 + below;
    HGDIOBJ previousFont = SelectObject(dc, labelFont(h));
    const COLORREF previousColour = GetTextColor(dc);
    auto draw = [&](int dx, int dy, COLORREF colour) {
        RECT r{left + dx, top + dy, left + dx + w, top + dy + h};
        SetTextColor(dc, colour);
        DrawTextA(dc, name, length, &r, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_NOCLIP);
    };
    draw(1, 1, kLabelShadow);
    draw(-1, -1, kLabelShadow);
    draw(0, 0, sideColourValue(sideColourIndex(country)));
    SetTextColor(dc, previousColour);
    SelectObject(dc, previousFont);
}

// Draws what one hex contributes to one pass. It must run while the label DC is held, that is with
// labelDCDepth_ above 0, and draws nothing otherwise.
void VNQCMapWindow::drawHexLabels(int x, int y, int col, int row, int pass)
{
    VNQCGame* game = theGame();
    if (!game || labelDCDepth_ <= 0 || !game->isOnMap(col, row)) return;
    const bool placeNames = game->options().value(OptMapOnLabel) == 1;
    const bool victoryNames = game->options().value(OptMapOnWinLabel) == 1;
    if (!placeNames && !victoryNames) return;
    const FacilityRecord* facility = game->facilityAt(col, row);
    const int owner = facility ? facility->owner : 0;
    const int victoryHeight = heightOfSize(*game, OptMapOnWinLabelSize);

    // The hex's place caption, when it is shown, and the pass it is drawn in.
    const ScenarioHexPicture* caption = nullptr;
    int captionPass = 0, captionHeight = 0;
    // The picture index counts from 1, so 0 means that the hex has no picture and becomes -1 here.
    if (const int index = game->hexPictureIndex(col, row) - 1; index >= 0) {
        const ScenarioHexPicture& record = game->hexPictures().record(index);
        captionPass = record.objective != 0 ? 1 : 0;
        if (record.caption[0] && (captionPass ? victoryNames : placeNames)) {
            caption = &record;
            captionHeight = heightOfSize(*game, captionPass ? OptMapOnWinLabelSize : OptMapOnLabelSize);
        }
    }
    const bool capital = facility && game->terrainRecord(facility->terrainType).category == TerrainCapital;
    if (pass == kVictoryPass && victoryNames && capital) {
        // The owner byte is the country + 1: a capital nobody holds has no
        // name. Under a caption of its own hex the name goes on the next
        // line, so that both read.
        const int below = caption ? labelHeight(hexSize(), captionHeight) : 0;
        if (isCountrySide(owner - 1)) drawCapitalName(x, y, col, owner - 1, victoryHeight, below);
    } else if (caption && pass == captionPass) {
        // The objective doubles as the label type: 1 sets the caption between stars, 2 puts the
        // fixed transport-goal text in its place.
        drawLabelText(x, y, col, row, caption->caption, caption->objective, captionHeight, sideColourIndex(owner - 1));
    }
    if (pass != kVictoryPass || !victoryNames) return;

    // The selected troop gets no label on a hex marked as its moving place; the others there keep
    // theirs.
    const bool leaveSelected = (game->hexFlags(col, row) & HexMarkSelectedMoving) && selectedList_ >= 0;
    labelUnits_.clear();
    game->unitsAt(col, row, labelUnits_);
    // The labels of a hex share one position, so going backwards draws the first unit last and
    // leaves its name on top.
    for (auto it = labelUnits_.rbegin(); it != labelUnits_.rend(); ++it) {
        const TroopRecord& t = game->troop(it->list, it->index);
        if (!(t.victoryMarks & VictoryMarksAny)) continue;
        if (leaveSelected && it->list == selectedList_ && it->index == selectedIndex_) continue;
        if (!isTroopVisibleToViewer(it->list, it->index)) continue;
        const std::string name(t.name, strnlen(t.name, sizeof t.name));
        drawLabelText(x, y, col, row, name.c_str(), kLabelStarred, victoryHeight, sideColourIndex(it->country));
    }
    // Each set bit i stands for a goal of side i. Several goals on one hex are drawn over each
    // other, the highest bit ending on top.
    const uint16_t goals = game->hexOccupancy(col, row).transportGoals;
    for (int i = 0; i <= 8; ++i)
        if (goals & (1 << i)) drawLabelText(x, y, col, row, "", kLabelTransportGoal, victoryHeight, sideColourIndex(i));
}
