/*
 * Looks up and removes records in the scenario's picture tables, carries the scenario header and
 * its map picture through the save stream, and works out where a bitmap lands in a fixed box. The
 * searches scan from record 0 and answer an index or -1. save() writes the header size, the
 * header, a picture size and then the picture; load() must read them in that same order before
 * handing the picture to the receiver.
 */
#include "game/data/scenariotables.h"

#include "framework/error.h"

#include <algorithm>

int VNQCScenarioEventTable::findByUnit(int side, int troopIndex) const
{
    // The inUse() test is needed because a cleared record has side 0 and troop 0 and would
    // otherwise match that troop.
    for (int i = 0; i < kSize; ++i)
        if (records_[i].inUse() && records_[i].side == side && records_[i].troopIndex == troopIndex) return i;
    return -1;
}

int VNQCScenarioEventTable::findByHex(int col, int row) const
{
    for (int i = 0; i < kSize; ++i)
        if (records_[i].inUse() && records_[i].col == col && records_[i].row == row) return i;
    return -1;
}

int VNQCScenarioEventTable::findBySideKey(int side, int key) const
{
    for (int i = 0; i < kSize; ++i)
        if (records_[i].inUse() && records_[i].side == side && records_[i].arrivalKey == key) return i;
    return -1;
}

void VNQCScenarioEventTable::removeByUnit(int side, int troopIndex)
{
    int last = -1;
    for (int i = 0; i < kSize; ++i) {
        ScenarioEvent& e = records_[i];
        if (!e.inUse() || e.side != side || e.troopIndex != troopIndex) continue;
        // The blob has to go first, as clearing the record loses its key.
        if (e.pictureKey != 0) freeBlob(e.pictureKey);
        e = ScenarioEvent{};
        last = i;
    }
    if (last < 0) return;
    // Only the last cleared slot is closed up. With events at 2 and 5, records from 6 on move down
    // by one while slot 2 stays blank. Pictures are found by key, not position, so the blob index
    // needs no shifting.
    std::move(records_.begin() + last + 1, records_.end(), records_.begin() + last);
    records_[kSize - 1] = ScenarioEvent{};
}

int VNQCHexPictureTable::findByHex(int col, int row) const
{
    for (int i = 0; i < kSize; ++i)
        if (records_[i].inUse() && records_[i].col == col && records_[i].row == row) return i;
    return -1;
}

bool VNQCHexPictureTable::hasPicture(int col, int row) const
{
    const int i = findByHex(col, row);
    // Looks at the key only, so this can be true while pictureAt() gives null because the blob
    // itself is not held.
    return i >= 0 && records_[i].pictureKey != 0;
}

const std::vector<uint8_t>* VNQCHexPictureTable::pictureAt(int col, int row) const
{
    // A miss passes -1 on, which recordPicture() answers with null.
    return recordPicture(findByHex(col, row));
}

int VNQCHexPictureTable::linkToHexes(int mapWidth, const std::function<void(int hex, int value)>& link) const
{
    int linked = 0;
    const int used = usedCount();
    for (int i = 0; i < used; ++i) {
        if (!records_[i].inUse()) continue;
        // Record 0 at col 3, row 2 of a map 40 wide gives link(83, 1). Blank records are skipped
        // without renumbering those after them.
        link(records_[i].col + records_[i].row * mapWidth, i + 1);
        ++linked;
    }
    return linked;
}

int VNQCNewsPictureTable::find(int pageKey, int kind) const
{
    for (int i = 0; i < kSize; ++i)
        if (records_[i].inUse() && records_[i].pageKey == pageKey && records_[i].kind == kind) return i;
    return -1;
}

void VNQCScenarioHeaderHolder::reset()
{
    std::memset(&header_, 0, sizeof header_);
    freePendingPicture();
}

void VNQCScenarioHeaderHolder::applyPicture(VNQCPictureReceiver& receiver, const std::vector<uint8_t>* picture)
{
    const std::vector<uint8_t>& packed = picture ? *picture : pending_;
    if (packed.empty()) return;
    receiver.receivePicture(header_.pictureFitsMap != 0, header_.pictureColumn, header_.pictureRow, packed);
}

namespace {
void writeU32(ktCFile& out, uint32_t v)
{
    writeStreamU32(out, v);
}
uint32_t readU32(ktCFile& in)
{
    uint32_t v = 0;
    if (!readStreamExact(in, &v, 4)) throw new ktCFileError(ktCFileError::Read, in.name().c_str());
    return v;
}
}  // namespace

void VNQCScenarioHeaderHolder::save(ktCFile& out, const VNQCPictureReceiver* receiver, bool leavePicturesOut) const
{
    writeU32(out, sizeof header_);
    out.write(&header_, sizeof header_);
    std::vector<uint8_t> picture;
    // The receiver is asked last, so a null one is never called; if it shows no picture, size 0 is
    // written below.
    if (header_.hasPicture == 1 && !leavePicturesOut && receiver && receiver->exportPicture(picture)) {
        writeU32(out, static_cast<uint32_t>(picture.size()));
        out.write(picture.data(), static_cast<uint32_t>(picture.size()));
        return;
    }
    writeU32(out, 0);
}

void VNQCScenarioHeaderHolder::load(ktCFile& in, VNQCPictureReceiver& receiver, const PictureRefetch& refetch)
{
    reset();
    const uint32_t stored = readU32(in);
    std::vector<uint8_t> bytes;
    if (!readStreamBytes(in, stored, bytes)) throw new ktCFileError(ktCFileError::Read, in.name().c_str());
    // A shorter stored header leaves the rest at the 0 set by reset(). A longer one was still read
    // whole, so the stream stands at the picture size, and its surplus is dropped.
    std::memcpy(&header_, bytes.data(), std::min<size_t>(stored, sizeof header_));
    const uint32_t size = readU32(in);
    std::vector<uint8_t> picture;
    if (size) {
        // Size 0 with hasPicture set means the save carries no picture data, so the map is asked
        // for it instead.
        if (!readStreamBytes(in, size, picture)) throw new ktCFileError(ktCFileError::Read, in.name().c_str());
    } else if (header_.hasPicture == 1 && refetch) {
        picture = refetch();
    }
    if (!picture.empty()) applyPicture(receiver, &picture);
}

FittedPicture fitPicture(int x, int y, int w, int h)
{
    constexpr int boxW = 280, boxH = 240;
    if (w > boxW) {
        int width = boxW, height = h * boxW / w;
        // Fitting the width may still leave the picture too tall. 560 x 600 first becomes 280 x
        // 300, then 224 x 240, placed 28 to the right of x.
        if (height > boxH) {
            height = boxH;
            width = w * boxH / h;
        }
        return {x + (boxW - width) / 2, y + (boxH - height) / 2, width, height, true};
    }
    // The width already fits here, so shrinking by height is enough: 200 x 480 becomes 100 x 240
    // at x + 90.
    if (h > boxH) {
        const int width = w * boxH / h;
        return {x + (boxW - width) / 2, y, width, boxH, true};
    }
    // Smaller bitmaps are centred but not enlarged.
    return {x + (boxW - w) / 2, y + (boxH - h) / 2, w, h, false};
}
