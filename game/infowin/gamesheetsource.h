// The game's side of the data sheets: fonts, pictures and records of the
// running game object.
#pragma once

#include "game/infowin/datasheet.h"

class VNQCGame;

class VNQCGameSheetSource : public VNQCSheetSource {
public:
    explicit VNQCGameSheetSource(VNQCGame& game) : game_(game) {}

    bool isGameRunning() const override;
    int rule(int n) const override;
    HFONT sheetFont(int height) const override;
    HBITMAP categorySymbols() const override;
    HBITMAP infoButtons() const override;
    const VNQCMasterData& records() const override;
    void drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId) const override;
    int categoryColumn(const UnitTypeRecord& type) const override;
    void unitPictureFile(const UnitTypeRecord& type, std::string& path, int& variant) const override;
    std::string filePath(const char* name, int folderKind) const override;
    // The sheet is drawn without the picture; the fault goes to the
    // debugger output, as a box per repaint would lock the window.
    void reportPictureFault(const std::string& path, const char* reason) const override;

private:
    VNQCGame& game_;
};
