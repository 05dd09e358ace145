// The real program's windows as the rules engine reaches them: the main
// window and its map window, panels and tool windows. Every notice only
// posts to the windows that are open.
#pragma once

#include "game/rules/windowservices.h"

class VNQCMainWindow;

class VNQCShellWindowServices : public VNQCWindowServices {
public:
    HWND mainWindow() const override;
    HWND mapWindow() const override;
    bool isMainWindowShown() const override;

    void notifyGameStart() override;
    void notifyPhaseChanged() override;
    void notifyProductionPhase() override;
    void notifyCountryInfoChanged() override;
    void notifyConditionTableChanged() override;
    void notifyResultTableChanged() override;
    void notifyHistoryChanged() override;
    void notifyTroopListsChanged(int flag) override;
    void selectCountryInTroopLists(int country) override;
    void refreshInfoPanel() override;
    void refreshPanelTroop() override;
    void refreshPanelHex() override;
    void updateToolWindowButtons() override;
    void showZeroMovesNotice() override;
    void requestRedraw(ktCEvent* done) override;

private:
    static VNQCMainWindow* main();
    void postToInfoPanel(UINT message, WPARAM wParam = 0) const;
};

// The one instance the program's game talks to.
VNQCShellWindowServices& shellWindowServices();
