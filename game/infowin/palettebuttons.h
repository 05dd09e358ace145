// What the tool window and the auto-move palette do alike with their
// picture buttons (found by id, enabled, shown, latched, redrawn at once,
// labelled) and with their own picture (painted and erased from it).
#pragma once

#include "framework/window.h"

#include <vector>

class ktCBitmap;
class VNQCBitmapButton;

class VNQCPaletteButtons {
public:
    // Takes a button the palette made (the button belongs to its window)
    // and writes the label over its plain face; null label for none.
    VNQCBitmapButton* add(VNQCBitmapButton* button, const char* label);
    VNQCBitmapButton* find(int id) const;
    void enable(int id, bool on);
    void show(int id, bool on);
    // Latched or not, and drawn at once (the skip of the next drawing
    // a pressed-look button keeps is dropped).
    void setLatch(int id, bool on);
    void flipLatch(int id);
    void redraw(int id);

private:
    std::vector<VNQCBitmapButton*> buttons_;
};

// The face of a palette painted from its picture (nothing without one): all
// of it, or only the part under only.
void paintPaletteFace(HDC dc, const ktCBitmap* picture, const RECT* only);
