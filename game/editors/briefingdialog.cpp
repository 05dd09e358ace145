/*
 * Shows a scenario's briefing as a sequence of story, mission, orders and, for a transferred
 * campaign being started, a choice of side. The constructor copies the scenario's text block,
 * loads the pictures and splits the texts into pages; onInitDialog() then makes the buttons and
 * the scrolling view. Moves between sections go through enterSection(), which composes the
 * background into pageBitmap_ and has drawPage() write the current page over it. Texts of the
 * scrolled form are drawn once into textLayer_, which the child view combines with background and
 * pictures in its own buffer. The dialog ends with 1 when confirmed and 0 when left.
 */
#include "game/editors/briefingdialog.h"

#include "framework/dc.h"
#include "framework/error.h"
#include "framework/file.h"
#include "game/data/datapath.h"
#include "game/data/game.h"
#include "game/data/gameoptions.h"
#include "game/data/sjistext.h"
#include "game/data/utility.h"
#include "game/editors/campaigndialogs.h"
#include "game/shell/bitmapbutton.h"
#include "game/shell/imagebuttons.h"
#include "game/shell/mainwindow.h"
#include "game/shell/messagebox.h"
#include "game/shell/scenarioeventwindow.h"
#include "game/shell/windowhelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Where the nine texts of the scenario text block begin, and its trailer.
constexpr int kScenarioName = 0, kStoryText = 66, kMissionTitle = 4868, kMissionText = 4930, kOrdersText = 9732,
              kSidesText = 10294, kStoryForm = 16061, kMissionForm = 16062;
constexpr const char* kFace = "ＭＳ ゴシック";
// Indices passed to gameFont(), not pixel heights.
constexpr int kFont20 = 2, kFont16 = 4;
constexpr int kButtonY = 640;
constexpr int kSoundPage = 10, kSoundConfirm = 11;
constexpr COLORREF kBlack = PALETTERGB(0, 0, 0);
constexpr COLORREF kWhite = PALETTERGB(255, 255, 255);
constexpr int kMinimapBox = 128;
constexpr POINT kMinimapBoxOrigin{20, 134};
// The mission view stands at (20, 126), so its contents land where the paged form has them: a line
// at x 140 in the layer appears at 160, and the minimap box at y 8 appears at 134, as in
// kMinimapBoxOrigin.
constexpr int kStoryViewTop = 128, kStoryViewHeight = 336, kMissionViewTop = 126, kMissionViewHeight = 504;


// A failed load leaves as a ktCError pointer; the caller has to catch and delete it.
std::unique_ptr<ktCBitmap> loadBitmap(const char* name)
{
    auto b = std::make_unique<ktCBitmap>();
    b->loadFile(dataPath(name, DataFolderBitmap).c_str());
    return b;
}

bool usable(const ktCBitmap* b)
{
    return b && b->handle();
}

// A bitmap from a packed BMP image; null when it is not a picture.
std::unique_ptr<ktCBitmap> bitmapFromImage(const std::vector<uint8_t>* image)
{
    if (!image || image->empty()) return nullptr;
    auto b = std::make_unique<ktCBitmap>();
    try {
        b->createFromMemory(image->data(), image->size(), 0, 0);
    } catch (ktCError* e) {
        delete e;
        return nullptr;
    }
    return usable(b.get()) ? std::move(b) : nullptr;
}

void drawFitted(HDC dc, const ktCBitmap& picture, int dx, int dy)
{
    const SIZE s = picture.getSize();
    RECT r = Briefing::fitBriefingPicture(s.cx, s.cy);
    OffsetRect(&r, dx, dy);
    ktCDC(dc).stretchBitmap(r, picture.handle(), {0, 0, s.cx, s.cy});
}

// A picture of w by h scaled down into the box as far as needed, keeping
// its proportions, and centred there.
RECT fitIntoBox(int w, int h, const RECT& box)
{
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    int fw = w, fh = h;
    // The width is fitted first, then the height if it is still too large; a smaller picture is
    // not enlarged. A picture of 400 by 300 in a box of 209 by 160 becomes 209 by 156 and stands 2
    // pixels below the top of the box.
    if (fw > bw) {
        fh = fh * bw / fw;
        fw = bw;
    }
    if (fh > bh && fh > 0) {
        fw = fw * bh / fh;
        fh = bh;
    }
    const int left = box.left + (bw - fw) / 2, top = box.top + (bh - fh) / 2;
    return {left, top, left + fw, top + fh};
}

// The terrain chip colours of the minimap, by terrain, and the owners'.
COLORREF terrainChip(const TerrainRecord& t)
{
    switch (t.category) {
    case TerrainRiver:
    case TerrainDeepRiver: return RGB(80, 140, 220);
    case TerrainFrozenRiver:
    case TerrainSnowField: return RGB(230, 236, 240);
    case TerrainShallows: return RGB(100, 170, 200);
    case TerrainSea: return RGB(36, 70, 150);
    case TerrainWasteland: return RGB(150, 120, 80);
    case TerrainRoad:
    case TerrainTemporaryBridge:
    case TerrainSupplyLine: return RGB(170, 170, 160);
    default: break;
    }
    // Land without a category of its own above is coloured by its first movement cost, with 0, 1
    // and 2 told apart and higher costs sharing the last colour.
    const int cost = t.moveCost[0];
    if (cost == 0) return RGB(110, 100, 90);
    if (cost <= 1) return RGB(120, 180, 90);
    if (cost == 2) return RGB(60, 130, 60);
    return RGB(140, 110, 70);
}

COLORREF ownerChip(int owner)
{
    static const COLORREF kOwners[9] = {RGB(230, 50, 50),   RGB(60, 90, 230),   RGB(40, 180, 60),
                                        RGB(230, 210, 40),  RGB(160, 60, 200),  RGB(240, 140, 30),
                                        RGB(40, 200, 210),  RGB(240, 120, 180), RGB(255, 255, 255)};
    // Owners count from 0 here; a number outside 0 to 7 takes the ninth colour, white, which
    // buildMinimap() uses for a facility without an owner.
    return kOwners[owner >= 0 && owner < 8 ? owner : 8];
}

}  // namespace

// ---- The scrolling view ----

VNQCBriefingBitmapWindow::VNQCBriefingBitmapWindow(ktCWindow* dialog) : ktCWindow(kClassName, dialog, 0), dialog_(dialog)
{
    // Created without WS_VISIBLE: the dialog shows the view in drawPage() once its buffer has been
    // rendered, and hides it when a section is composed.
    style = WS_CHILD | WS_VSCROLL | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    x = y = 0;
    cx = kBufferWidth;
    cy = kStoryViewHeight;
}

VNQCBriefingBitmapWindow::~VNQCBriefingBitmapWindow()
{
    if (buffer_) buffer_->release();
}

bool VNQCBriefingBitmapWindow::create()
{
    // The buffer is made after the window exists. If the window fails there is no buffer, and the
    // dialog drops its pointer to the view.
    if (!ktCWindow::create()) return false;
    HDC screen = GetDC(nullptr);
    buffer_ = std::make_unique<ktCBitmap>(screen, kBufferWidth, kBufferHeight);
    ReleaseDC(nullptr, screen);
    return true;
}

// Takes the height of the whole content in pixels and scrolls back to the top. The page size
// depends on layout_, so setLayout() must come first. Ten further story lines give 336 + 240 =
// 576, a range of 0 to 575 and a last position of 240.
void VNQCBriefingBitmapWindow::setScrollRange(int height)
{
    page_ = layout_ == StoryLayout ? kStoryViewHeight : kMissionViewHeight;
    rangeMax_ = std::max(0, height - 1);
    position_ = 0;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, rangeMax_, static_cast<UINT>(page_), 0, 0};
    if (hwnd) SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Answers whether the position changed. Requests that lead nowhere, such as a line up at the top,
// return before any redrawing.
bool VNQCBriefingBitmapWindow::scrollBy(int request, int thumb)
{
    int p = position_;
    switch (request) {
    case SB_LINEUP: p -= 12; break;
    case SB_LINEDOWN: p += 12; break;
    // A page step moves three quarters of the view, 252 pixels for a story and 378 for a mission,
    // so that a quarter of the text stays visible.
    case SB_PAGEUP: p -= page_ * 3 / 4; break;
    case SB_PAGEDOWN: p += page_ * 3 / 4; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = thumb; break;
    default: return false;
    }
    // The range ends at the last pixel row, not one past it, hence the + 1: the last position puts
    // the end of the content at the bottom edge. Content shorter than a page stays at 0.
    p = std::clamp(p, 0, std::max(0, rangeMax_ - page_ + 1));
    if (p == position_) return false;
    position_ = p;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, position_, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    render();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    return true;
}

// Rebuilds the visible part from back to front: background, picture, minimap, text. It draws into
// the buffer and not to the screen, so callers invalidate the window afterwards.
void VNQCBriefingBitmapWindow::render()
{
    if (!buffer_ || !buffer_->handle()) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    ktCMemoryDC dc(nullptr);
    dc.select(buffer_->handle());
    const int p = position_;
    if (usable(background_)) {
        // The view's own place on the dialog is its area of the background.
        POINT origin{0, 0};
        // The view's place on the dialog serves as source offset in the background, so that the
        // unscrolled view continues the page around it without a seam.
        MapWindowPoints(hwnd, dialog_ ? dialog_->hwnd : nullptr, &origin, 1);
        // Below the end of the background the view is filled with copies of one 30-pixel strip,
        // taken from the background near the bottom of the view, higher up for the story than for
        // the mission.
        const int stripTop = origin.y + h - (layout_ == StoryLayout ? 192 : 30);
        auto strips = [&](int from, int first) {
            for (int y = first; y < h; y += 30)
                if (y + 30 > from) dc.drawBitmap(0, y, background_->handle(), {origin.x, stripTop, origin.x + w, stripTop + 30});
        };
        if (p <= 0) {
            dc.drawBitmap(0, 0, background_->handle(), {origin.x, origin.y, origin.x + w, origin.y + h});
        } else if (p < h) {
            // The part of the background still in view moves up with the text and strips fill the
            // rest: at p = 100 in the 336-pixel story view, 236 rows are copied and the strips
            // start at 236. From p = h on there are strips alone.
            dc.drawBitmap(0, 0, background_->handle(), {origin.x, origin.y + p, origin.x + w, origin.y + h});
            strips(h - p, h - p);
        } else {
            strips(0, -(p % 24));
        }
    } else {
        dc.fillRect(0, 0, w, h, kWhite);
    }
    if (layout_ == StoryLayout && usable(picture_)) {
        // The layer leaves the left of its second seven lines free (they
        // start at 221): the picture goes there, fitted, and scrolls with
        // the text.
        const SIZE s = picture_->getSize();
        dc.stretchBitmap(fitIntoBox(s.cx, s.cy, {4, 168 - p, 213, 328 - p}), picture_->handle(), {0, 0, s.cx, s.cy});
    }
    if (usable(minimap_)) {
        // Centred in its 128-pixel box on each axis by its own size there.
        const SIZE s = minimap_->getSize();
        const int dx = (kMinimapBox - s.cx) / 2, dy = (kMinimapBox - s.cy) / 2;
        const int mx = layout_ == StoryLayout ? 460 + dx : dx, my = layout_ == StoryLayout ? 4 + dy - p : 8 + dy - p;
        dc.drawBitmap(mx, my, minimap_->handle(), {0, 0, s.cx, s.cy});
    }
    if (usable(textLayer_)) {
        const SIZE s = textLayer_->getSize();
        // Rows of the layer left below the scroll position, at most a buffer full. White is the
        // transparent colour here, which is why the layers are filled with pure white before their
        // black text is drawn.
        const int rows = std::min(kBufferHeight, static_cast<int>(s.cy) - p);
        if (rows > 0) dc.drawBitmapTransparent(0, 0, textLayer_->handle(), {0, p, s.cx, p + rows}, RGB(255, 255, 255));
    }
    dc.deselect();
}

// The minimap lies between background and text, so a blink step has to repeat the whole
// composition to keep the text on top.
void VNQCBriefingBitmapWindow::renderMinimap()
{
    render();
}

int VNQCBriefingBitmapWindow::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_PAINT: {
        ktCPaintDC dc(hwnd);
        if (buffer_ && buffer_->handle()) dc.drawBitmap(0, 0, buffer_->handle(), {0, 0, kBufferWidth, kBufferHeight});
        return 1;
    }
    case WM_ERASEBKGND: {
        RECT update{};
        if (buffer_ && buffer_->handle() && GetUpdateRect(hwnd, &update, FALSE))
            ktCDC(reinterpret_cast<HDC>(m.wParam)).drawBitmap(update.left, update.top, buffer_->handle(), update);
        m.result = TRUE;
        return 1;
    }
    case WM_VSCROLL: {
        // The thumb position is asked from the scroll bar, because the message itself carries just
        // 16 bits of it.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        scrollBy(LOWORD(m.wParam), si.nTrackPos);
        return 1;
    }
    default:
        return 0;
    }
}

// ---- The dialog ----

VNQCBriefingDialog::VNQCBriefingDialog(ktCWindow* owner, int mode)
    : VNQCNoticeDialog(kBriefingTemplate, owner), mode_(mode == ReviewMode ? ReviewMode : StartMode),
      texts_(kTextsSize + 1, 0)
{
    dragByAnyPoint_ = true;
    VNQCGame* game = theGame();
    if (game) game->copyScenarioTexts(texts_.data());
    // The buffer has one byte more than the text block; the zero in it ends the last text even if
    // the block fills its space.
    texts_[kTextsSize] = 0;
    transferred_ = game && game->isTransferredCampaign();
    // A review of the briefing does not ask for a side, even in a transferred campaign.
    sideChoice_ = transferred_ && mode_ != ReviewMode;
    if (sideChoice_ && game)
        for (int c = 0; c < kCountryCount && chosenSide_ < 0; ++c)
            if (game->country(c).control != ControlAbsent) chosenSide_ = c;
    // Must come before paginate(), since ordersFirstText() answers with this text in a transferred
    // campaign.
    if (transferred_) loadCampaignMapText();
    if (game) {
        game->collectObjectiveMarks(objectives_);
        game->collectTransportGoals(transportGoals_);
    }
    loadBitmaps();
    // The page starts and counts come from here, so it has to precede pageCountOf(); the texts it
    // splits must not change afterwards, as the pages hold positions in them.
    paginate();
    section_ = firstSection();
    page_ = 0;
    pageCount_ = pageCountOf(section_);
    titleFont_.create(48, 400, kFace);
    headingFont_.create(24, 400, kFace);
}

VNQCBriefingDialog::~VNQCBriefingDialog()
{
    for (std::unique_ptr<ktCBitmap>* b : {&pageBitmap_, &storyBackground_, &missionBackground_, &ordersBackground_,
                                          &sideBackground_, &briefingPicture_, &minimap_, &textLayer_})
        if (*b) (*b)->release();
}

void VNQCBriefingDialog::loadBitmaps()
{
    // A page that cannot be read is left out: the dialog still shows its
    // texts on what it has, and nothing is drawn from a failed load.
    auto load = [](std::unique_ptr<ktCBitmap>& slot, const char* name) {
        try {
            slot = loadBitmap(name);
        } catch (ktCError* e) {
            delete e;
            slot.reset();
        }
        if (slot && !slot->handle()) slot.reset();
    };
    // The same picture is loaded twice on purpose: pageBitmap_ is the canvas that gets drawn over,
    // while storyBackground_ stays clean for restore() to copy from.
    load(pageBitmap_, "news3.bmp");
    load(storyBackground_, "news3.bmp");
    load(missionBackground_, "mission03.bmp");
    load(ordersBackground_, "mission04.bmp");
    load(sideBackground_, "mission05.bmp");
    if (!pageBitmap_) {
        // The page itself is always there to compose into.
        HDC screen = GetDC(nullptr);
        pageBitmap_ = std::make_unique<ktCBitmap>(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        ktCMemoryDC dc(nullptr);
        dc.select(pageBitmap_->handle());
        dc.fillRect(0, 0, kWidth, kHeight, RGB(236, 228, 204));
        dc.deselect();
    }
    // The scenario's own picture may be missing or unreadable; briefingPicture_ is then null and
    // the places that draw it test for that.
    if (VNQCGame* game = theGame()) briefingPicture_ = bitmapFromImage(&game->briefingPicture());
}

bool VNQCBriefingDialog::hasBackgrounds() const
{
    return usable(storyBackground_.get()) && usable(missionBackground_.get()) && usable(ordersBackground_.get()) &&
           usable(sideBackground_.get());
}

void VNQCBriefingDialog::loadCampaignMapText()
{
    campaignText_.clear();
    VNQCGame* game = theGame();
    if (!game) return;
    // The path field is read up to its size at most, so it need not end with a zero.
    std::string path(game->progress().mapFilePath, strnlen(game->progress().mapFilePath, sizeof game->progress().mapFilePath));
    if (path.size() < 3) return;
    // Exchanges the last three characters, which fits a three-letter extension: a path ending in
    // map01.abc looks for map01.txt beside it.
    path.replace(path.size() - 3, 3, "txt");
    if (!fileExists(path)) return;
    try {
        const std::vector<uint8_t> bytes = readWholeFile(path);
        campaignText_.assign(bytes.begin(), bytes.end());
        // The text is cut at its first zero byte, so that its length agrees with what c_str()
        // shows to the pagination.
        const size_t zero = campaignText_.find('\0');
        if (zero != std::string::npos) campaignText_.resize(zero);
    } catch (ktCError* e) {
        delete e;
        campaignText_.clear();
    }
}

const char* VNQCBriefingDialog::storyText() const { return field(kStoryText); }
// The form is one byte behind the texts. A form of 0 means that the scenario has no such section,
// and the moves pass over it.
int VNQCBriefingDialog::storyForm() const { return texts_[kStoryForm]; }
int VNQCBriefingDialog::missionForm() const { return texts_[kMissionForm]; }

// In a transferred campaign the text file beside the map takes the place of the scenario's orders.
// The pointer leads into campaignText_, so it holds until that string is changed.
const char* VNQCBriefingDialog::ordersFirstText() const
{
    return transferred_ ? campaignText_.c_str() : field(kOrdersText);
}

void VNQCBriefingDialog::paginate()
{
    Briefing::paginateStory(storyText(), storyForm(), storyPages_);
    Briefing::paginateMission(field(kMissionText), missionForm(), missionPages_);
    Briefing::paginateOrders(ordersFirstText(), field(kSidesText), transferred_, ordersPages_);
}

int VNQCBriefingDialog::pageCountOf(int section) const
{
    switch (section) {
    // A scrolled text has no pages to turn, as the view moves it instead. The side choice, in the
    // default case, is a single page.
    case StorySection: return storyForm() == Briefing::FormScrolled ? 0 : storyPages_.count();
    case MissionSection: return missionForm() == Briefing::FormScrolled ? 0 : missionPages_.count();
    case OrdersSection: return ordersPages_.count();
    default: return 1;
    }
}

// The section the dialog opens with, and the one where moving back leaves it. A review starts
// behind the story; the orders are the last resort and need no form.
int VNQCBriefingDialog::firstSection() const
{
    if (mode_ != ReviewMode && storyForm() != 0) return StorySection;
    if (missionForm() != 0) return MissionSection;
    return OrdersSection;
}

// ---- Drawing ----

void VNQCBriefingDialog::restore(HDC dc, ktCBitmap* from, const RECT& r)
{
    if (!usable(from)) return;
    ktCDC(dc).drawBitmap(r.left, r.top, from->handle(), r);
}

void VNQCBriefingDialog::drawLine(HDC dc, const char* text, const RECT& box)
{
    RECT r = box;
    DrawTextA(dc, text, -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    // Keeps the lines as drawn, in order. Whoever starts a new page or layer clears the list
    // first, otherwise it would mix the lines of two pages.
    drawnLines_.emplace_back(text);
}

void VNQCBriefingDialog::drawTitle(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, titleFont_.handle ? titleFont_.handle : gameFont(0));
    static constexpr POINT kOutline[] = {{2, 2}, {-2, -2}, {2, -2}, {-2, 2}, {-2, 0}, {2, 0}, {0, -2}, {0, 1}};
    SetTextColor(dc, kWhite);
    // The white outline is the same title drawn at eight small offsets; the black one has to come
    // last to lie on top of them.
    for (const POINT& o : kOutline) {
        RECT r{57 + o.x, 20 + o.y, 57 + 528 + o.x, 20 + 48 + o.y};
        DrawTextA(dc, field(kScenarioName), -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    }
    SetTextColor(dc, kBlack);
    RECT r{57, 20, 57 + 528, 68};
    DrawTextA(dc, field(kScenarioName), -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
}

void VNQCBriefingDialog::drawHeading(HDC dc)
{
    const RECT band{80, 72, 560, 96};
    restore(dc, missionBackground_.get(), band);
    HGDIOBJ old = SelectObject(dc, headingFont_.handle ? headingFont_.handle : gameFont(0));
    RECT r = band;
    DrawTextA(dc, field(kMissionTitle), -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
}

void VNQCBriefingDialog::drawStoryPicture(HDC dc)
{
    pictureShown_ = false;
    // The picture's area is cleaned first, so that leaving early below shows an empty place and
    // not the picture of the page before.
    restore(dc, storyBackground_.get(), {20, 88, 620, 328});
    VNQCGame* game = theGame();
    if (!game) return;
    VNQCNewsPictureTable& table = game->newsPictures();
    // A picture recorded for this page wins. Without a record the first page falls back to the
    // scenario's picture, and later pages have none.
    const int record = table.find(page_, 0);
    std::unique_ptr<ktCBitmap> own;
    ktCBitmap* picture = nullptr;
    if (record >= 0) {
        own = bitmapFromImage(table.pictureAt(record));
        picture = own.get();
    } else if (page_ == 0) {
        picture = briefingPicture_.get();
    }
    // A page without its own picture shows none: never the page's before.
    if (!usable(picture)) return;
    drawFitted(dc, *picture, 0, 0);
    pictureShown_ = true;
    // A picture made for this page is released here; briefingPicture_ belongs to the dialog and is
    // released in its destructor.
    if (own) own->release();
}

// Draws what stays the same within a section, then lets drawPage() add the current page. The view
// is hidden at the start and comes back in drawPage() when the section is of the scrolled form.
void VNQCBriefingDialog::composeSection()
{
    if (view_) ShowWindow(view_->hwnd, SW_HIDE);
    drawnLines_.clear();
    ktCMemoryDC dc(nullptr);
    dc.select(pageBitmap_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, kBlack);
    // Without its background a section gets a plain paper colour, so nothing of the section before
    // shows through.
    auto whole = [&](ktCBitmap* background) {
        if (usable(background)) dc.drawBitmap(0, 0, background->handle(), {0, 0, kWidth, kHeight});
        else dc.fillRect(0, 0, kWidth, kHeight, RGB(236, 228, 204));
    };
    switch (section_) {
    case StorySection:
        whole(storyBackground_.get());
        drawTitle(dc.hdc);
        if (storyForm() == Briefing::FormScrolled && view_) showStoryView();
        break;
    case MissionSection:
        whole(missionBackground_.get());
        drawHeading(dc.hdc);
        // buildMinimap() is called with the page bitmap out of this DC. It must run before
        // showMissionView(), because it hands the new minimap to the view and sets where the
        // minimap goes on the page.
        dc.deselect();
        buildMinimap();
        dc.select(pageBitmap_->handle());
        SetBkMode(dc.hdc, TRANSPARENT);
        if (missionForm() == Briefing::FormScrolled && view_) showMissionView();
        break;
    case OrdersSection: {
        whole(ordersBackground_.get());
        drawHeading(dc.hdc);
        restore(dc.hdc, ordersBackground_.get(), {20, 650, 200, 670});
        VNQCGame* game = theGame();
        char text[64];
        std::snprintf(text, sizeof text, "難易度 %s", starRatingText(game ? game->scenarioHeader().difficulty : 0));
        HGDIOBJ old = SelectObject(dc.hdc, gameFont(kFont20));
        RECT r{20, 650, 200, 670};
        DrawTextA(dc.hdc, text, -1, &r, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE);
        SelectObject(dc.hdc, old);
        break;
    }
    default: {
        drawnLines_.clear();
        whole(sideBackground_.get());
        drawSideTexts(dc.hdc);
        break;
    }
    }
    // drawPage() selects the same bitmap into a DC of its own, and a bitmap can be selected into
    // one DC at a time.
    dc.deselect();
    drawPage();
}

// A scrolled story: its picture and text scroll in the view window.
void VNQCBriefingDialog::showStoryView()
{
    view_->setBackground(storyBackground_.get());
    view_->setPicture(briefingPicture_.get());
    view_->setMinimap(nullptr);
    // The view keeps bare pointers. Building the layer replaces the old bitmap, so the new one has
    // to be handed over before the view renders again.
    buildStoryLayer();
    view_->setTextLayer(textLayer_.get());
    view_->setLayout(VNQCBriefingBitmapWindow::StoryLayout);
    SetWindowPos(view_->hwnd, nullptr, 20, kStoryViewTop, VNQCBriefingBitmapWindow::kBufferWidth,
                 kStoryViewHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // One view height plus 24 pixels for each further line; buildStoryLayer() uses the same sum
    // for the height of the layer, and the two must agree.
    view_->setScrollRange(kStoryViewHeight + 24 * storyPages_.scrollLines);
}

void VNQCBriefingDialog::showMissionView()
{
    view_->setBackground(missionBackground_.get());
    // A mission has no picture in the view; its minimap was already set by buildMinimap().
    view_->setPicture(nullptr);
    buildMissionLayer();
    view_->setTextLayer(textLayer_.get());
    view_->setLayout(VNQCBriefingBitmapWindow::MissionLayout);
    SetWindowPos(view_->hwnd, nullptr, 20, kMissionViewTop, VNQCBriefingBitmapWindow::kBufferWidth,
                 kMissionViewHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    view_->setScrollRange(kMissionViewHeight + 30 * missionPages_.scrollLines);
}

// The sides' text, or the names of the countries that take part.
void VNQCBriefingDialog::drawSideTexts(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, gameFont(kFont20));
    char line[256];
    int position = 0;
    for (int i = 0; i < 8 && position >= 0; ++i) {
        // nextLine() copies one line and returns where the next one starts, negative at the end of
        // the text. The last line can arrive together with that negative value, so the loop stops
        // early just when the line is also empty.
        position = Briefing::nextLine(line, field(kSidesText), position, Briefing::kOrdersWidth);
        if (position < 0 && !line[0]) break;
        drawLine(dc, line, {60, 156 + 30 * i, 340, 176 + 30 * i});
    }
    // A map without a text of its sides names them beside their chips,
    // so that the user still sees which side a button joins.
    VNQCGame* game = theGame();
    if (!field(kSidesText)[0] && game) {
        // k counts the countries taking part, not the country numbers. createSideButtons() skips
        // the same countries and uses the same 30-pixel rows, which keeps name, chip and button
        // side by side.
        int k = 0;
        for (int c = 0; c < kCountryCount; ++c) {
            const CountryRecord& country = game->country(c);
            if (country.control == ControlAbsent) continue;
            drawLine(dc, fieldText(country.name, sizeof country.name).c_str(),
                     {60, 156 + 30 * k, 340, 176 + 30 * k});
            ++k;
        }
    }
    SelectObject(dc, old);
}

// Redraws what changes from page to page and leaves the rest of the section as composeSection()
// made it. Scrolled sections have their text in the layer already, so for them the view is
// rendered and shown.
void VNQCBriefingDialog::drawPage()
{
    ktCMemoryDC dc(nullptr);
    dc.select(pageBitmap_->handle());
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, kBlack);
    HGDIOBJ old = SelectObject(dc.hdc, gameFont(kFont20));
    char line[256];
    switch (section_) {
    case StorySection:
        if (storyForm() == Briefing::FormScrolled) {
            pictureShown_ = usable(briefingPicture_.get());
            break;
        }
        drawnLines_.clear();
        restore(dc.hdc, storyBackground_.get(), {20, 336, 680, 636});
        if (page_ < Briefing::kMaxPages) {
            int position = storyPages_.starts[page_];
            for (int i = 0; i < Briefing::kStoryLines && position >= 0; ++i) {
                position = splitTextLine(line, storyText(), position, Briefing::kStoryWidth);
                if (position < 0 && !line[0]) break;
                const size_t n = std::strlen(line);
                // The splitter can leave the line break at the end of the line, where DrawText
                // should not see it.
                if (n && line[n - 1] == '\n') line[n - 1] = '\0';
                drawLine(dc.hdc, line, {20, 336 + 30 * i, 620, 356 + 30 * i});
            }
        }
        drawStoryPicture(dc.hdc);
        break;
    case MissionSection:
        if (missionForm() != Briefing::FormPaged || page_ >= Briefing::kMaxPages) break;
        drawnLines_.clear();
        restore(dc.hdc, missionBackground_.get(), {160, 126, 620, 276});
        restore(dc.hdc, missionBackground_.get(), {20, 276, 620, 636});
        {
            int position = missionPages_.starts[page_];
            for (int i = 0; i < Briefing::kMissionLines && position >= 0; ++i) {
                const bool narrow = i < Briefing::kMissionNarrowLines;
                position = Briefing::nextLine(line, field(kMissionText), position,
                                              narrow ? Briefing::kMissionNarrowWidth : Briefing::kMissionWidth);
                if (position < 0 && !line[0]) break;
                const RECT box = narrow ? RECT{160, 126 + 30 * i, 620, 146 + 30 * i}
                                        : RECT{20, 276 + 30 * (i - 5), 620, 296 + 30 * (i - 5)};
                drawLine(dc.hdc, line, box);
            }
        }
        if (usable(minimap_.get())) {
            const SIZE s = minimap_->getSize();
            dc.drawBitmap(minimapOrigin_.x, minimapOrigin_.y, minimap_->handle(), {0, 0, s.cx, s.cy});
        }
        break;
    case OrdersSection: {
        drawnLines_.clear();
        restore(dc.hdc, ordersBackground_.get(), {20, 126, 620, 636});
        Briefing::OrdersLine lines[Briefing::kOrdersLines];
        // The page is described by kinds and text positions, not by copies of the text, so a text
        // line is cut out again below with the same width.
        const int n = Briefing::ordersPageLines(ordersFirstText(), field(kSidesText), transferred_, ordersPages_, page_, lines);
        for (int i = 0; i < n; ++i) {
            const RECT box{20, 126 + 30 * i, 620, 146 + 30 * i};
            if (lines[i].kind == Briefing::OrdersLine::Heading) {
                drawLine(dc.hdc, "参戦陣営", {20, box.top, 100, box.top + 18});
            } else if (lines[i].kind == Briefing::OrdersLine::Blank) {
                // An empty line draws nothing but is recorded, so that an entry's number in
                // drawnLines_ still matches its row.
                drawnLines_.emplace_back();
            } else {
                const char* body = lines[i].text == 0 ? ordersFirstText() : field(kSidesText);
                Briefing::nextLine(line, body, lines[i].position, Briefing::kOrdersWidth);
                drawLine(dc.hdc, line, box);
            }
        }
        break;
    }
    default:
        break;
    }
    SelectObject(dc.hdc, old);
    dc.deselect();
    // Comes after the deselect, because createSideButtons() selects the page bitmap into another
    // DC to draw the chips.
    if (section_ == SideSection) {
        createSideButtons();
        showSideButtons();
    }
    if (view_ && ((section_ == StorySection && storyForm() == Briefing::FormScrolled) ||
                  (section_ == MissionSection && missionForm() == Briefing::FormScrolled))) {
        // The buffer is rendered before the window is shown, so the view does not appear with its
        // former contents.
        view_->render();
        ShowWindow(view_->hwnd, SW_SHOW);
        InvalidateRect(view_->hwnd, nullptr, FALSE);
    }
}

// Draws the map in chips of pixelSize_ pixels, one for every step_ cells in both directions, and
// collects the places where the objectives blink. The old minimap is released first; without a
// game or a map there is none.
void VNQCBriefingDialog::buildMinimap()
{
    VNQCGame* game = theGame();
    if (minimap_) minimap_->release();
    minimap_.reset();
    blinkPoints_.clear();
    if (!game || game->mapWidth() <= 0 || game->mapHeight() <= 0) return;
    const int mw = game->mapWidth(), mh = game->mapHeight();
    pixelSize_ = Briefing::minimapPixelSize(mw, mh);
    step_ = Briefing::minimapStep(mw, mh);
    // A map 200 cells wide with a pixel size of 1 and a step of 2 becomes 100 pixels wide and is
    // set in by 14 in the 128-pixel box.
    const int w = mw * pixelSize_ / step_, h = mh * pixelSize_ / step_;
    HDC screen = GetDC(nullptr);
    minimap_ = std::make_unique<ktCBitmap>(screen, w, h);
    ReleaseDC(nullptr, screen);
    minimapOrigin_ = {kMinimapBoxOrigin.x + (kMinimapBox - w) / 2, kMinimapBoxOrigin.y + (kMinimapBox - h) / 2};
    ktCMemoryDC dc(nullptr);
    dc.select(minimap_->handle());
    dc.fillRect(0, 0, w, h, RGB(0, 0, 0));
    for (int i = 0; i * pixelSize_ < h; ++i) {
        for (int j = 0; j * pixelSize_ < w; ++j) {
            const int col = j * step_, row = i * step_;
            if (col >= mw || row >= mh) continue;
            int type = game->effectiveTerrainType(col, row);
            int atCol = col, atRow = row;
            // With a step of 2 a chip stands for a block of four cells. If the first is plain
            // terrain, the other three are searched for a category above 12, so that a facility
            // among them is not lost. Its cell is remembered, because the owner is looked up
            // there.
            if (step_ == 2 && game->terrainRecord(type).category <= 12) {
                static constexpr int kBlock[3][2] = {{1, 0}, {0, 1}, {1, 1}};
                for (const auto& d : kBlock) {
                    const int c = col + d[0], r = row + d[1];
                    if (c >= mw || r >= mh) continue;
                    const int t = game->effectiveTerrainType(c, r);
                    if (game->terrainRecord(t).category > 12) {
                        type = t;
                        atCol = c;
                        atRow = r;
                        break;
                    }
                }
            }
            const TerrainRecord& terrain = game->terrainRecord(type);
            COLORREF chip;
            if (terrain.category <= 12) {
                chip = terrainChip(terrain);
            } else {
                const FacilityRecord* f = game->facilityAt(atCol, atRow);
                // The record counts owners from 1 and uses 0 for none, while ownerChip() counts
                // from 0: owner 3 takes colour 2, and no owner takes 8, the white one.
                chip = ownerChip(f && f->owner ? f->owner - 1 : 8);
            }
            dc.fillRect(j * pixelSize_, i * pixelSize_, (j + 1) * pixelSize_, (i + 1) * pixelSize_, chip);
        }
    }
    for (const HexPoint& o : objectives_)
        blinkPoints_.push_back(Briefing::markPoint(o.col, o.row, pixelSize_, step_, w, h));
    // Transport goals get a fixed white frame, drawn once into the minimap; the objectives are
    // filled anew at each timer tick by blinkObjectives().
    for (const HexPoint& g : transportGoals_) {
        const POINT p = Briefing::markPoint(g.col, g.row, pixelSize_, step_, w, h);
        HBRUSH white = CreateSolidBrush(kWhite);
        RECT frame{p.x, p.y, p.x + 5, p.y + 5};
        FrameRect(dc.hdc, &frame, white);
        DeleteObject(white);
    }
    dc.deselect();
    if (missionForm() == Briefing::FormScrolled && view_) view_->setMinimap(minimap_.get());
}

// One timer step: paints the objective marks into the minimap in the grey for the current count,
// then brings the minimap to the screen by way of the page or the view, depending on the mission's
// form.
void VNQCBriefingDialog::blinkObjectives()
{
    if (!usable(minimap_.get())) return;
    const int g = Briefing::blinkGrey(blinkCounter_);
    {
        ktCMemoryDC dc(nullptr);
        dc.select(minimap_->handle());
        HBRUSH brush = CreateSolidBrush(PALETTERGB(g, g, g));
        for (const POINT& p : blinkPoints_) {
            RECT r{p.x, p.y, p.x + 5, p.y + 5};
            FillRect(dc.hdc, &r, brush);
        }
        DeleteObject(brush);
        dc.deselect();
    }
    const SIZE s = minimap_->getSize();
    // On the page the minimap is copied into the canvas and just its rectangle is invalidated; in
    // the view it is composed with the scrolled text.
    if (missionForm() == Briefing::FormPaged) {
        ktCMemoryDC dc(nullptr);
        dc.select(pageBitmap_->handle());
        dc.drawBitmap(minimapOrigin_.x, minimapOrigin_.y, minimap_->handle(), {0, 0, s.cx, s.cy});
        dc.deselect();
        RECT r{minimapOrigin_.x, minimapOrigin_.y, minimapOrigin_.x + s.cx, minimapOrigin_.y + s.cy};
        InvalidateRect(hwnd, &r, FALSE);
    } else if (view_) {
        view_->renderMinimap();
        InvalidateRect(view_->hwnd, nullptr, FALSE);
    }
    ++blinkCounter_;
}

void VNQCBriefingDialog::buildStoryLayer()
{
    if (textLayer_) textLayer_->release();
    const int height = kStoryViewHeight + 24 * storyPages_.scrollLines;
    HDC screen = GetDC(nullptr);
    textLayer_ = std::make_unique<ktCBitmap>(screen, VNQCBriefingBitmapWindow::kBufferWidth, height);
    ReleaseDC(nullptr, screen);
    ktCMemoryDC dc(nullptr);
    dc.select(textLayer_->handle());
    dc.fillRect(0, 0, VNQCBriefingBitmapWindow::kBufferWidth, height, RGB(255, 255, 255));
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc.hdc, gameFont(kFont16));
    drawnLines_.clear();
    char line[256];
    int position = storyPages_.starts[0];
    // The first block of lines is wide, the second starts at x 221 to leave room for the picture.
    // Both keep the 24-pixel grid: the second begins at 168, which is 7 lines down.
    for (int i = 0; i < 2 * Briefing::kStoryLayerWideLines && position >= 0; ++i) {
        const bool wide = i < Briefing::kStoryLayerWideLines;
        position = Briefing::nextLine(line, storyText(), position,
                                      wide ? Briefing::kStoryLayerWideWidth : Briefing::kStoryLayerNarrowWidth);
        if (position < 0 && !line[0]) break;
        const RECT box = wide ? RECT{0, 24 * i, 8 * 56, 24 * i + 16}
                              : RECT{221, 168 + 24 * (i - 7), 221 + 8 * 46, 168 + 24 * (i - 7) + 16};
        drawLine(dc.hdc, line, box);
    }
    // Goes on where the first loop stopped reading. These lines start at 336, the height of the
    // view, so they come into sight by scrolling.
    for (int k = 0; k < storyPages_.scrollLines && position >= 0; ++k) {
        position = Briefing::nextLine(line, storyText(), position, Briefing::kStoryScrollWidth);
        if (position < 0 && !line[0]) break;
        drawLine(dc.hdc, line, {0, 336 + 24 * k, 592, 352 + 24 * k});
    }
    SelectObject(dc.hdc, old);
    dc.deselect();
}

void VNQCBriefingDialog::buildMissionLayer()
{
    if (textLayer_) textLayer_->release();
    // Must equal the height given to setScrollRange() in showMissionView(). With n further lines
    // the last one ends at 500 + 30n, inside the 504 + 30n of the layer.
    const int height = kMissionViewHeight + 30 * missionPages_.scrollLines;
    HDC screen = GetDC(nullptr);
    textLayer_ = std::make_unique<ktCBitmap>(screen, VNQCBriefingBitmapWindow::kBufferWidth, height);
    ReleaseDC(nullptr, screen);
    ktCMemoryDC dc(nullptr);
    dc.select(textLayer_->handle());
    dc.fillRect(0, 0, VNQCBriefingBitmapWindow::kBufferWidth, height, RGB(255, 255, 255));
    SetBkMode(dc.hdc, TRANSPARENT);
    SetTextColor(dc.hdc, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc.hdc, gameFont(kFont20));
    drawnLines_.clear();
    char line[256];
    int position = 0;
    // The narrow lines leave the left 140 pixels to the minimap, which the view draws under the
    // text; the wide ones follow from 150 on.
    for (int i = 0; i < Briefing::kMissionLines && position >= 0; ++i) {
        const bool narrow = i < Briefing::kMissionNarrowLines;
        position = Briefing::nextLine(line, field(kMissionText), position,
                                      narrow ? Briefing::kMissionNarrowWidth : Briefing::kMissionWidth);
        if (position < 0 && !line[0]) break;
        const RECT box = narrow ? RECT{140, 30 * i, 600, 30 * i + 20} : RECT{0, 150 + 30 * (i - 5), 600, 170 + 30 * (i - 5)};
        drawLine(dc.hdc, line, box);
    }
    for (int k = 0; k < missionPages_.scrollLines && position >= 0; ++k) {
        position = Briefing::nextLine(line, field(kMissionText), position, Briefing::kMissionWidth);
        if (position < 0 && !line[0]) break;
        drawLine(dc.hdc, line, {0, 510 + 30 * k, 600, 530 + 30 * k});
    }
    SelectObject(dc.hdc, old);
    dc.deselect();
}

// ---- Buttons and moves ----

void VNQCBriefingDialog::applyButtonRule()
{
    HWND next = GetDlgItem(hwnd, NextButton), ok = GetDlgItem(hwnd, OkButton), settings = GetDlgItem(hwnd, MapSettingsButton);
    bool showNext = true, showOk = false;
    // Next and OK share one place, so exactly one of them is shown. OK takes over on the last page
    // of the orders, or, when a side is to be chosen, not until the side section.
    const bool lastOrders = section_ == OrdersSection && page_ >= lastPage();
    if (section_ == OrdersSection && lastOrders && !sideChoice_) {
        showNext = false;
        showOk = true;
    } else if (section_ == SideSection) {
        showNext = false;
        showOk = true;
    }
    ShowWindow(next, showNext ? SW_SHOW : SW_HIDE);
    ShowWindow(ok, showOk ? SW_SHOW : SW_HIDE);
    // Next has just been hidden, so the focus moves to the button that stands in its place.
    if (showOk) SetFocus(ok);
    // The map settings are offered on the last page of the orders before a start, provided a
    // runner for them is registered.
    const bool settingsShown = mode_ == StartMode && lastOrders && briefingMapSettingsRunner();
    ShowWindow(settings, settingsShown ? SW_SHOW : SW_HIDE);
}

void VNQCBriefingDialog::updateBackButton()
{
    VNQCGame* game = theGame();
    // On the first page Back would end the dialog with 0. From the second map of a campaign on,
    // the button is hidden there.
    const bool hide = game && game->isCampaignGame() && mode_ == StartMode && game->campaignState().mapNumber >= 2 &&
                      section_ == firstSection() && page_ == 0;
    ShowWindow(GetDlgItem(hwnd, BackButton), hide ? SW_HIDE : SW_SHOW);
}

void VNQCBriefingDialog::repaint()
{
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

void VNQCBriefingDialog::startTimer()
{
    // The flag lets startTimer() and stopTimer() be called repeatedly without setting or killing
    // the timer twice.
    if (timerRunning_) return;
    SetTimer(hwnd, kBlinkTimer, kBlinkMs, nullptr);
    timerRunning_ = true;
}

void VNQCBriefingDialog::stopTimer()
{
    if (timerRunning_) KillTimer(hwnd, kBlinkTimer);
    timerRunning_ = false;
}

// Changes the section. The clean-up at the top looks at the section being left, so it must run
// before section_ is overwritten. Moving back passes atLastPage, so the user returns to the page
// just before.
void VNQCBriefingDialog::enterSection(int section, bool atLastPage)
{
    if (section_ == MissionSection && section != MissionSection) stopTimer();
    if (section_ == SideSection && section != SideSection) removeSideButtons();
    section_ = section;
    pageCount_ = pageCountOf(section);
    page_ = atLastPage ? lastPage() : 0;
    composeSection();
    // Started after composeSection(), which builds the minimap and the marks that the timer
    // blinks.
    if (section_ == MissionSection) startTimer();
    applyButtonRule();
    updateBackButton();
    repaint();
}

void VNQCBriefingDialog::playMoveSound(int slot)
{
    VNQCGame* game = theGame();
    // Sounds go through the main window; with a different owner, or with sound effects switched
    // off, the move is silent.
    auto* main = dynamic_cast<VNQCMainWindow*>(owner_);
    if (main && game && game->options().flag(OptPlaySE)) main->playSound(slot);
}

// Turns the page while the section has another one, then goes to the next section. After the last
// orders page nothing follows unless a side is to be chosen; the dialog is then finished with OK.
void VNQCBriefingDialog::moveNext()
{
    playMoveSound(kSoundPage);
    if (page_ < lastPage()) {
        ++page_;
        drawPage();
        applyButtonRule();
        updateBackButton();
        repaint();
        return;
    }
    switch (section_) {
    case StorySection: enterSection(missionForm() != 0 ? MissionSection : OrdersSection, false); break;
    case MissionSection: enterSection(OrdersSection, false); break;
    case OrdersSection:
        if (sideChoice_) enterSection(SideSection, false);
        break;
    default: break;
    }
}

void VNQCBriefingDialog::moveBack()
{
    playMoveSound(kSoundPage);
    if (page_ > 0) {
        --page_;
        drawPage();
        applyButtonRule();
        updateBackButton();
        repaint();
        return;
    }
    // Without a story ahead, in a review or when its form is 0, moving back from the first section
    // shown ends the dialog with 0.
    const bool noStory = mode_ == ReviewMode || storyForm() == 0;
    switch (section_) {
    case StorySection: end(0); break;
    case MissionSection:
        stopTimer();
        if (noStory) end(0);
        else enterSection(StorySection, true);
        break;
    case OrdersSection:
        if (missionForm() != 0) enterSection(MissionSection, true);
        else if (noStory) end(0);
        else enterSection(StorySection, true);
        break;
    default: enterSection(OrdersSection, true); break;
    }
}

void VNQCBriefingDialog::confirm()
{
    // The choice of side reaches the game here and not earlier; until then it is kept in
    // chosenSide_, so the user can still go back and change it.
    if (sideChoice_) {
        VNQCGame* game = theGame();
        // Every country slot of the map is taken: the army has no country of
        // its own and is led as the chosen side, which the user is told.
        if (game && !game->addCampaignUserCountry(chosenSide_)) {
            const CountryRecord& side = game->country(chosenSide_);
            const std::string name = fieldText(side.name, sizeof side.name);
            showMessageBox(this, ("このマップにはすべての国が参加しているため、転戦部隊は\n" + name + "として戦います。").c_str(),
                           "注意", MB_OK);
        }
    }
    playMoveSound(kSoundConfirm);
    stopTimer();
    end(1);
}

// The Return key passes over the remaining pages. An ordinary scenario starts at once, but a
// transferred campaign stops at the side choice, because a side has to be settled first.
void VNQCBriefingDialog::onEnter()
{
    if (mode_ == ReviewMode) return;
    if (!transferred_) {
        stopTimer();
        end(1);
        return;
    }
    if (section_ != SideSection) {
        stopTimer();
        enterSection(SideSection, false);
    }
}

void VNQCBriefingDialog::createSideButtons()
{
    // drawPage() calls this each time it draws the side section, so the buttons of the last call
    // have to go first.
    removeSideButtons();
    VNQCGame* game = theGame();
    if (!game) return;
    std::unique_ptr<ktCBitmap> chips;
    try {
        chips = loadBitmap("event.bmp");
    } catch (ktCError* e) {
        delete e;
    }
    ktCMemoryDC dc(nullptr);
    dc.select(pageBitmap_->handle());
    int k = 0;
    for (int i = 0; i < kCountryCount; ++i) {
        if (game->country(i).control == ControlAbsent) continue;
        // The id follows the country number and the row follows k. If countries 0 and 2 take part,
        // they stand in rows 0 and 1 with the ids FirstSideButton and FirstSideButton + 2, from
        // which onCommand() gets the country back.
        auto* b = new VNQCEventBackedButton88x24(this, 0, FirstSideButton + i, 360, 152 + 30 * k, sideBackground_.get());
        SetWindowTextA(b->hwnd, game->country(i).name);
        sideButtons_.push_back(b);
        // The chips are drawn into the page itself, one 20-pixel square per country number;
        // without the picture the buttons still work.
        if (usable(chips.get())) dc.drawBitmap(32, 156 + 30 * k, chips->handle(), {768, 72 + 20 * i, 788, 92 + 20 * i});
        ++k;
    }
    dc.deselect();
    if (chips) chips->release();
}

void VNQCBriefingDialog::showSideButtons()
{
    for (VNQCBitmapButton* b : sideButtons_) {
        b->setLatched(b->id - FirstSideButton == chosenSide_);
        ShowWindow(b->hwnd, SW_SHOW);
        InvalidateRect(b->hwnd, nullptr, FALSE);
    }
}

void VNQCBriefingDialog::removeSideButtons()
{
    std::vector<VNQCBitmapButton*> buttons;
    // The list is emptied before the windows are destroyed, so messages sent meanwhile do not find
    // dying buttons in it.
    buttons.swap(sideButtons_);
    for (VNQCBitmapButton* b : buttons) {
        ShowWindow(b->hwnd, SW_HIDE);
        DestroyWindow(b->hwnd);
    }
}

void VNQCBriefingDialog::showMapSettings()
{
    VNQCGame* game = theGame();
    // In a campaign game, or when a side is to be chosen, the settings can be looked at but not
    // changed.
    const bool changeable = game && !game->isCampaignGame() && !sideChoice_;
    if (const BriefingMapSettingsRunner& runner = briefingMapSettingsRunner()) runner(this, changeable);
}

// ---- Messages ----

int VNQCBriefingDialog::onInitDialog()
{
    SetWindowTextA(hwnd, "指令書");
    new VNQCEventButton128x32(this, 0, BackButton, 352, kButtonY);
    new VNQCEventButton128x32(this, 1, NextButton, 492, kButtonY);
    if (mode_ == StartMode) new VNQCEventButton128x32(this, 2, OkButton, 492, kButtonY);
    else (new VNQCEventButton120x32(this, 0, OkButton, 492, kButtonY))->setCaption("OK");
    new VNQCEventButton128x32(this, 3, MapSettingsButton, 212, kButtonY);
    view_ = new VNQCBriefingBitmapWindow(this);
    // If the view cannot be made the pointer becomes null, and the drawing code tests for that
    // before it uses the view.
    if (!view_->create()) view_ = nullptr;
    if (sideChoice_ && theGame())
        for (int c = 0; c < kCountryCount; ++c)
            if (theGame()->country(c).control != ControlAbsent) {
                chosenSide_ = c;
                break;
            }
    // Needs the buttons and the view to exist, since it may fill the view and create the side
    // buttons.
    composeSection();
    if (section_ == MissionSection) startTimer();
    applyButtonRule();
    updateBackButton();
    // Shown only now, with every button in its state.
    RECT frame{0, 0, kWidth, kHeight};
    // Turns the wanted client size into the outer size for the window's actual styles, so that the
    // page picture fits exactly.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
    placeOverOwner(frame.right - frame.left, frame.bottom - frame.top);
    return 0;
}

int VNQCBriefingDialog::onCommand(WindowMessage&, int id, int)
{
    switch (id) {
    case NextButton: moveNext(); return 1;
    case BackButton: moveBack(); return 1;
    case OkButton: confirm(); return 1;
    case MapSettingsButton:
        if (mode_ == StartMode && section_ == OrdersSection) showMapSettings();
        return 1;
    case IDOK:
        // Left to the default handling in a review and at the side choice, where Return must not
        // skip the confirmation by OK.
        if (mode_ == ReviewMode || (transferred_ && section_ == SideSection)) return 0;
        onEnter();
        return 1;
    case IDCANCEL:
        // Taken without effect, so the Escape key does not close the briefing.
        return 1;
    default:
        // Ids of side buttons count in the side section alone. The pick just moves the latch;
        // confirm() acts on it.
        if (id >= FirstSideButton && id < FirstSideButton + kCountryCount && section_ == SideSection) {
            chosenSide_ = id - FirstSideButton;
            showSideButtons();
            return 1;
        }
        return 0;
    }
}

int VNQCBriefingDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_TIMER:
        // A tick that was already waiting when the section changed is dropped by the test of the
        // section.
        if (m.wParam == kBlinkTimer && section_ == MissionSection) blinkObjectives();
        return 1;
    // A right click leaves the dialog from wherever it is, with the same answer as moving back
    // from the first page.
    case WM_RBUTTONDOWN:
        stopTimer();
        end(0);
        return 1;
    case WM_DESTROY:
        stopTimer();
        return 0;
    default:
        return onNoticeMessage(m, pageBitmap_.get()) ? 1 : 0;
    }
}
