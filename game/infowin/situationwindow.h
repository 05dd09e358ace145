// The situation table ("状況表"): a line graph over the turns of one of
// seven per-turn statistics, one line per country the viewer may see, with
// a row of country-mark buttons that switch single lines off and on. The
// close request is WMUS_CLOSE_CONDITIONINFO.
#pragma once

#include "framework/bitmap.h"
#include "framework/window.h"
#include "game/infowin/drawntext.h"
#include "game/infowin/infowindowmessages.h"

#include <cstdint>
#include <memory>
#include <vector>

class ktCDC;
class VNQCGame;
class VNQCCountryMarkButton;
struct WarStatsSnapshot;

// The axes: the top value (or last turn), the distance of the ticks and of
// the labelled ticks.
struct SituationScale {
    int top;
    int step;
    int labelEvery;
};
SituationScale situationValueScale(int64_t largest, int tab);
SituationScale situationTurnScale(int turn);
// The statistic a tab shows (0-6) of one country in one snapshot.
int32_t situationValue(const WarStatsSnapshot& snapshot, int country, int tab);
const char* situationTabCaption(int tab);

// One drawn graph segment in bitmap pixels.
struct SituationSegment {
    int country;
    int x1, y1, x2, y2;
};

class VNQCConditionInfoWindow;

// The graph's page: shows the graph picture and hands its buttons'
// commands to the situation window as its kForwardedCommand.
class VNQCConditionInfoPageWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_CONDITIONINFOPAGEWINDOW_CNAME";
    // parent: the window it lies on; situation: the window its buttons'
    // commands go to.
    VNQCConditionInfoPageWindow(ktCWindow* parent, ktCWindow* situation, const ktCBitmap* graph);
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;

private:
    ktCWindow* situation_;
    const ktCBitmap* graph_;
};

class VNQCConditionInfoWindow : public ktCWindow {
public:
    static constexpr const char* kClassName = "VNQC_CONDITIONINFOWINDOW_CNAME";
    static constexpr UINT kRepaintPage = WM_USER + 107;
    static constexpr UINT kForwardedCommand = WM_USER + 205;
    static constexpr int kWidth = 590, kHeight = 470;
    static constexpr int kGraphWidth = 582, kGraphHeight = 438;
    static constexpr int kTabs = 1000, kFirstMark = 1001;
    static constexpr int kTabCount = 7;

    explicit VNQCConditionInfoWindow(ktCWindow* mainWindow);
    bool create() override;
    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onNotify(WindowMessage& m, int id, NMHDR* header) override;

    void updateMasks();
    void drawGraph();

    uint8_t shownMask() const { return shown_; }
    uint8_t permittedMask() const { return permitted_; }
    const ktCBitmap* graph() const { return graph_.get(); }
    ktCWindow* page() const { return page_; }
    VNQCCountryMarkButton* markButton(int country) const { return marks_[country]; }
    // The tab of every situation window of the run.
    static int currentTab();
    static void setCurrentTab(int tab);

    // Records of the last drawing, kept while asked for.
    void setLogs(VNQCTextLog* texts, std::vector<SituationSegment>* segments)
    {
        texts_ = texts;
        segments_ = segments;
    }

private:
    void drawCountryLines(ktCDC& dc, const std::vector<WarStatsSnapshot>& stats, int turnsTop, int valuesTop, int tab);
    void repaintPage();
    ktCWindow* main_;
    std::unique_ptr<ktCBitmap> graph_;
    ktCWindow* page_ = nullptr;
    uint8_t shown_ = 0xFF;
    uint8_t permitted_ = 0xFF;
    VNQCCountryMarkButton* marks_[8] = {};
    VNQCTextLog* texts_ = nullptr;
    std::vector<SituationSegment>* segments_ = nullptr;
};

// The slot maker the program gives the main window.
ktCWindow* makeSituationWindow(ktCWindow* owner, ktCWindow*);
void installSituationWindow();
