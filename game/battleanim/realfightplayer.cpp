/*
 * Plays a battle animation with a worker thread that paints frames while the user-interface thread
 * sets up fights and shows the panels. realFightStart builds the single shared player and must
 * come before realFightPlay, which prepares a fight under realFightLock(), wakes the worker
 * through fightEvent and waits for a picture before showing the panels. When the last frame is
 * reached the worker hides the panels, resets the fight and posts WMUS_BATTLE_ANIMATION_DONE to
 * the owner. realFightStop ends the thread before it frees what the thread uses.
 * VNQCRealFightDialog is a modal host that starts a fight and stays open until it receives
 * WM_CLOSE.
 */
#include "game/battleanim/realfightplayer.h"

#include "game/battleanim/realfightdraw.h"
#include "game/battleanim/realfightpanels.h"
#include "game/battleanim/realfightscene.h"
#include "game/battleanim/realfightsound.h"
#include "game/battleanim/realfightsprite.h"
#include "game/battleanim/realfightstate.h"
#include "game/data/datapath.h"
#include "game/shell/mainwindow.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct Player {
    ktCWindow* owner = nullptr;
    const VNQCRealFightData* store = nullptr;
    VNQCRealFightWindow* panels[2] = {};
    std::unique_ptr<RealFightLayer> layers[2];
    RealFightSoundPlayer sound;
    std::unique_ptr<RealFightState> state;
    RealFightSide sides[2];
    RealFightSpriteStore sprites;
    int frameSprite = -1;
    HBITMAP iconSheet = nullptr;
    // Atomic because realFightStop clears it while the worker tests it without the lock.
    std::atomic<bool> run{false};
    HANDLE worker = nullptr;
    bool panelsCreated = false;
    std::atomic<long> framesDrawn{0};
};

// Deleted only after the worker has ended, which is why workerMain uses it without a null test.
Player* player = nullptr;

// Gathers borrowed pointers for the painters; the player keeps ownership. It is rebuilt for each
// painted frame, so the copied frameSprite is the current one.
RealFightScene sceneOf(Player& p)
{
    RealFightScene scene;
    scene.state = p.state.get();
    scene.sides = p.sides;
    scene.sprites = &p.sprites;
    scene.layers[0] = p.layers[0].get();
    scene.layers[1] = p.layers[1].get();
    scene.sound = &p.sound;
    scene.frameSprite = p.frameSprite;
    scene.iconSheet = p.iconSheet;
    return scene;
}

DWORD WINAPI workerMain(void*)
{
    while (player->run) {
        WaitForSingleObject(player->state->fightEvent.event, INFINITE);
        // realFightStop wakes the thread with the same event, so run is tested again before the
        // state is touched.
        if (!player->run) break;
        bool ended = false;
        {
            std::lock_guard<RealFightLock> hold(realFightLock());
            RealFightState& st = *player->state;
            // A negative frame means no fight is running, so a late wake-up does nothing.
            if (st.frame >= 0) {
                // Noted before tick(), because the start time is what tells the first tick from
                // later ones.
                const bool firstTick = st.startTime == RealFightState::kNotStarted;
                if (st.tick()) {
                    const int slot = st.frame / kFramesPerSlot;
                    // The frame may already have reached frameCount, which is past the last
                    // picture: with 100 frames, frame 100 paints number 99. The slot above is
                    // taken from the unclamped frame.
                    const int f = std::min(st.frame, st.frameCount - 1);
                    RealFightScene scene = sceneOf(*player);
                    // GDI batches its calls for each thread. Flushing before and after painting
                    // makes sure finished GDI drawing is in the layer's pixels before they are
                    // touched directly or copied by another thread.
                    GdiFlush();
                    for (int s = 0; s < 2; ++s) paintFightSide(scene, f, s, slot);
                    GdiFlush();
                    // This only marks the windows; the copying happens in their WM_PAINT, which
                    // waits until this thread releases the lock.
                    for (VNQCRealFightWindow* w : player->panels)
                        if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
                    ++player->framesDrawn;
                    st.doneEvent.set();
                }
                if (firstTick)
                    for (int s = 0; s < 2; ++s) player->sound.play(player->sides[s], s, CueUnit);
                // Kept in a local so that the ending runs without the lock: EnableWindow sends
                // messages to the owner's thread, which may itself be waiting for that lock in a
                // panel's WM_PAINT.
                ended = st.frame >= st.frameCount;
            }
        }
        if (ended) {
            // Asynchronously: the user-interface thread may be waiting for
            // this thread (stop) and must not be asked to answer first.
            for (VNQCRealFightWindow* w : player->panels)
                if (w && w->hwnd) ShowWindowAsync(w->hwnd, SW_HIDE);
            // Done before the message is posted, so that a fight the owner starts in answer to it
            // is not wiped by this reset.
            realFightReset();
            HWND owner = player->owner ? player->owner->hwnd : nullptr;
            if (owner) {
                PostMessageA(owner, WMUS_BATTLE_ANIMATION_DONE, 0, 0);
                EnableWindow(owner, TRUE);
            }
        }
    }
    return 1;
}

}  // namespace

bool realFightStart(ktCWindow* owner, const VNQCRealFightData* store)
{
    // A second call succeeds but keeps the first owner and store.
    if (player) return true;
    player = new Player;
    player->owner = owner;
    player->store = store;
    player->state = std::make_unique<RealFightState>();
    // Must be set before the thread exists, or workerMain could leave its loop at once.
    player->run = true;
    player->sound.open(owner ? owner->hwnd : nullptr);
    player->iconSheet = static_cast<HBITMAP>(LoadImageA(nullptr, dataPath("category.bmp", DataFolderBitmap).c_str(),
                                                        IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    std::srand(timeGetTime());
    for (int i = 0; i < 2; ++i) player->panels[i] = new VNQCRealFightWindow(owner, i);
    player->panelsCreated = true;
    for (int i = 0; i < 2; ++i) {
        player->layers[i] = std::make_unique<RealFightLayer>(i);
        realFightScreen().layers[i] = player->layers[i].get();
    }
    realFightScreen().state = player->state.get();
    // Created after the layers and the state it uses; it then sleeps until fightEvent is set.
    player->worker = CreateThread(nullptr, 0, workerMain, nullptr, 0, nullptr);
    realFightReset();
    return true;
}

// Returns the player to its condition between fights. The sprite numbers refer to the store being
// cleared, so they all go back to -1 under the same lock. Both the worker and the user-interface
// functions come through here.
void realFightReset()
{
    if (!player || !player->panelsCreated) return;
    std::lock_guard<RealFightLock> hold(realFightLock());
    player->state->halt();
    player->sprites.clear();
    player->frameSprite = -1;
    releaseFightSounds(player->sound, player->sides);
    for (RealFightSide& side : player->sides) {
        side.unitSprite = side.weaponSprite = side.backgroundSprite = -1;
        side.unitEffectSprite[0] = side.unitEffectSprite[1] = -1;
        for (std::int32_t& e : side.effectSprite) e = -1;
        side.extraBackground[0] = side.extraBackground[1] = -1;
    }
}

// Unlike a fight that runs to its end, this neither posts the done message nor enables the owner.
void realFightAbort()
{
    if (!player) return;
    realFightReset();
    for (VNQCRealFightWindow* w : player->panels)
        if (w && w->hwnd) ShowWindowAsync(w->hwnd, SW_HIDE);
}

void realFightStop()
{
    if (!player) return;
    realFightReset();
    // Cleared before the event is set; the other way round the worker could wake, still see true
    // and sleep again, and the wait below would not end.
    player->run = false;
    player->state->fightEvent.set();
    if (player->worker) {
        // The worker may be enabling the owner, which this thread answers:
        // sent messages are taken while it waits.
        while (MsgWaitForMultipleObjects(1, &player->worker, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            // Peeking delivers pending sent messages even though it removes nothing from the
            // queue, which frees a worker blocked in such a send.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        CloseHandle(player->worker);
    }
    player->sound.close();
    if (player->iconSheet) DeleteObject(player->iconSheet);
    {
        // Clears the shared pointers before the layers and the state are deleted, so a later paint
        // or click on a surviving panel finds null.
        std::lock_guard<RealFightLock> hold(realFightLock());
        realFightScreen() = RealFightScreen{};
    }
    // The panel windows belong to the owner and go with it.
    delete player;
    player = nullptr;
}

bool realFightPlay(const BattleSceneSide (&scene)[2], bool soundOn, std::string* whyNot)
{
    if (whyNot) whyNot->clear();
    if (!player) {
        if (whyNot) *whyNot = "戦闘アニメが準備されていません";
        return false;
    }
    {
        // Held for the whole setup so that the worker cannot draw a fight that is half loaded. It
        // must be released before the wait below, since the worker needs it to paint.
        std::lock_guard<RealFightLock> hold(realFightLock());
        // Takes the place of a null store, so that setUpFight gets a valid reference.
        static const VNQCRealFightData none;
        player->state->setUpFight(player->store ? *player->store : none, scene, player->sides);
        player->sprites.clear();
        player->frameSprite = -1;
        loadFightSprites(player->sprites, *player->state, player->sides, scene[0].night != 0, player->frameSprite);
        // A picture that cannot be read leaves its sprite empty: the
        // painters draw nothing from it and the fight plays without it.
        for (const std::string& failure : player->sprites.failures())
            OutputDebugStringA(("戦闘アニメの画像を読めません: " + failure + "\n").c_str());
        placeRealFightPanels(player->panels, *player->state, player->sides);
        if (soundOn) loadFightSounds(player->sound, dataPath("", DataFolderBattle), player->sides);
        player->state->begin();
    }
    player->state->fightEvent.set();
    // Lets the worker paint first, so the panels do not open on an old picture. After one second
    // they are shown regardless.
    player->state->doneEvent.wait(1000);
    for (VNQCRealFightWindow* w : player->panels)
        if (w && w->hwnd) ShowWindow(w->hwnd, SW_SHOWNOACTIVATE);
    return true;
}

bool realFightPlaying()
{
    if (!player) return false;
    std::lock_guard<RealFightLock> hold(realFightLock());
    return player->state->frame >= 0;
}

HWND realFightPanel(int side)
{
    if (!player || side < 0 || side > 1 || !player->panels[side]) return nullptr;
    return player->panels[side]->hwnd;
}

long realFightFramesDrawn() { return player ? player->framesDrawn.load() : 0; }

// ---- The host dialog ----

namespace {
std::atomic<HWND> openDialog{nullptr};
constexpr int kHostTemplate = 113;  // the shared captionless popup
}  // namespace

VNQCRealFightDialog::VNQCRealFightDialog(ktCWindow* owner, const BattleSceneSide (&scene)[2], bool soundOn)
    : ktCDialog(MAKEINTRESOURCEA(kHostTemplate), owner, nullptr), scene_(scene), soundOn_(soundOn)
{
}

int VNQCRealFightDialog::run()
{
    // Stays 0 unless WM_CLOSE ends the dialog, which sets it to 1.
    result = 0;
    runModal();
    return result;
}

int VNQCRealFightDialog::onInitDialog()
{
    ktCDialog::onInitDialog();
    // No flag keeps the size or position, so the dialog shrinks to nothing at the top left corner
    // and the panels are what is seen.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW);
    // Published before the fight starts, so that realFightAnimationEnded finds the dialog even if
    // the end comes quickly.
    openDialog = hwnd;
    // Without a player nothing plays and nobody would close the dialog.
    if (!realFightPlay(scene_, soundOn_, &whyNot_)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

int VNQCRealFightDialog::onCommand(WindowMessage& m, int id, int code)
{
    if (id == IDOK || id == IDCANCEL) return 1;  // not from the keyboard
    return ktCDialog::onCommand(m, id, code);
}

int VNQCRealFightDialog::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_CLOSE:
        result = 1;
        endModal();
        return 1;
    case WM_DESTROY: {
        HWND self = hwnd;
        // Clears the handle only if it still names this dialog. The copy is needed because a
        // failed exchange writes the stored value into its first argument.
        openDialog.compare_exchange_strong(self, nullptr);
        return 0;
    }
    default:
        return 0;
    }
}

void realFightAnimationEnded()
{
    // Posted and not sent, so the caller does not wait for the dialog to close; with no dialog
    // open nothing happens.
    if (HWND dialog = openDialog.load()) PostMessageA(dialog, WM_CLOSE, 0, 0);
}

HWND realFightOpenDialog() { return openDialog.load(); }
