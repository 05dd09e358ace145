// The two small windows of a building click: the chooser at the hex that
// leads to production or to the deployment of stored troops, and the
// question where a carried troop goes when the hex takes it both on the map
// and into its facility.
#pragma once

#include "framework/dialog.h"

// A borderless pop-up at a screen point: "生産" above "配置", or "配置"
// alone. run(): 1 when a button was pressed, 0 when the right button or a
// close dismissed it.
class VNQCProduceOrDeployPopup : public ktCDialog {
public:
    static constexpr int kTemplate = 101;
    static constexpr int ItemProduce = 1000, ItemDeploy = 1001;
    static constexpr int kWidth = 96, kButtonHeight = 24;
    static constexpr unsigned kPollTimer = 1;

    VNQCProduceOrDeployPopup(ktCWindow* owner, int x, int y, bool deployOnly);
    bool deployChosen() const { return deployChosen_; }
    // The BuildingChoice of a finished run.
    int choice() const;

    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

private:
    int x_, y_;
    bool deployOnly_;
    bool deployChosen_ = false;
};

// "マップ上に配置しますか？それとも収納しますか？" with the buttons 配置 (id
// 6, run() 1) and 収納 (id 7, run() 0); it closes only through them.
class VNQCDeployOrStoreDialog : public ktCDialog {
public:
    static constexpr int kTemplate = 144;
    static constexpr int ItemDeploy = 6, ItemStore = 7, ItemText = 1000;

    explicit VNQCDeployOrStoreDialog(ktCWindow* owner);
    int onInitDialog() override;
    int onCommand(WindowMessage& m, int id, int code) override;
    int onMessage(WindowMessage& m) override;

private:
    ktCWindow* owner_;
};
