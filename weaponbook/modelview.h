// The panel's 3D model view: a 360 x 150 child window drawn through
// Direct3D 8, redrawn about every 16 ms by its render thread, turned with the
// left button (angles for ground units, the arc-ball for the others), reset
// with the right button and zoomed with the wheel or the panel's track bar.
#pragma once

#include "framework/thread.h"
#include "framework/window.h"
#include "weaponbook/d3d8api.h"
#include "weaponbook/modelmath.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// One set per process: survives model switches.
struct ModelViewState {
    int entryIndex = 0;
    float pitch = 0, yaw = 4.712389f, roll = 0;
    int zoomStep = 0;
    float modelScale = 1.0f;
    std::uint8_t orientationResetPending = 1;
    d3d8::PresentParameters presentParameters{};
};
ModelViewState& viewState();

// View direction of a yaw: 0 front, 1 back, 2 left, 3 right.
int viewDirection(float yaw);
// The limits that keep a ground vehicle to sensible sides (yaw, then pitch
// and roll), applied to the state's angles.
void limitGroundAngles(float& yaw, float& pitch, float& roll);
// An angle wrapped into 0..2π.
float wrapAngle(float a);

class VNQCArcBall {
public:
    VNQCArcBall() { reset(); }
    void reset();
    void setWindow(int width, int height, float radius);
    vnq3d::Vec3 screenToVector(int x, int y) const;
    int handleMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int width = 360, height = 150;
    float radius = 0.85f;
    vnq3d::Quat downRotation, currentRotation;
    vnq3d::Matrix rotationMatrix = vnq3d::identity();
    int dragging = 0;
    vnq3d::Vec3 dragStart;
};
VNQCArcBall& theArcBall();

class VNQCModelRenderThread : public ktCThread {
public:
    VNQCModelRenderThread(void* device, std::uint8_t deviceReady);
    ~VNQCModelRenderThread() override;
    void run() override;
    void lock() { EnterCriticalSection(&renderLock); }
    // The user-interface thread's form: window calls that a frame being
    // drawn makes into this thread are answered while it waits.
    void lockAnswering();
    void unlock() { LeaveCriticalSection(&renderLock); }
    // The pause after a frame whose period was elapsed milliseconds.
    static DWORD pauseAfter(DWORD elapsed);

    CRITICAL_SECTION renderLock;
    void* device;
    std::uint8_t deviceReady;
    std::atomic<int> framesDrawn{0};
};

class VNQCModelView;

// A copy of a device's back buffer, 0x00RRGGBB per pixel (the front buffer
// cannot be read back everywhere); false when it cannot be read.
bool readDeviceBackBuffer(void* device, std::vector<std::uint32_t>& pixels, int& width, int& height);

// Holds the render lock while the user-interface thread shows or destroys a
// top-level window, so that no frame is being presented meanwhile.
class VNQCRenderPause {
public:
    explicit VNQCRenderPause(VNQCModelView* view);
    ~VNQCRenderPause();
    VNQCRenderPause(const VNQCRenderPause&) = delete;
    VNQCRenderPause& operator=(const VNQCRenderPause&) = delete;

private:
    VNQCModelRenderThread* thread_;
};

class VNQCModelView : public ktCWindow {
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 150;
    static constexpr DWORD kClearColour = 0xFF506EBF;

    VNQCModelView(ktCWindow* panel, int entryIndex, int left, int top);
    ~VNQCModelView() override;

    int onMessage(WindowMessage& m) override;
    int onCommand(WindowMessage&, int, int) override { return 0; }

    // Starts the render thread once the windows around the view are shown;
    // ends it (also done by the destructor) before they go: a frame
    // presented while a top-level window is shown or destroyed can block
    // both threads.
    void startRendering();
    void stopRendering();
    // Ends the rendering and releases the device and every model resource;
    // the view then shows nothing. Called again (by the destructor), it
    // does nothing.
    void releaseDevice();

    void setModelIndex(int index) { viewState().entryIndex = index; }
    // False for an entry shown by its photograph (model number 0): the view
    // then draws the unit's picture instead of a model, without zoom.
    bool hasModel() const;
    bool showsModel() const { return deviceReady == 1 && hasModel(); }
    void reloadModel();
    void setZoom(int step) { viewState().zoomStep = step < 0 ? 0 : step > 10 ? 10 : step; }
    int zoom() const { return viewState().zoomStep; }

    // One frame between BeginScene and EndScene.
    void renderModelFrame();
    // The world rotation of this frame.
    void frameRotation();
    // A copy of the back buffer (0x00RRGGBB per pixel) taken under the
    // render lock; false without a device.
    bool readBackBuffer(std::vector<std::uint32_t>& pixels, int& width, int& height);
    int framesDrawn() const { return renderThread ? renderThread->framesDrawn.load() : 0; }
    // The last frame as the view shows it (0x00RRGGBB, top row first);
    // false before the first frame.
    bool shownFrame(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // After a frame's EndScene: its picture becomes the view's and the view
    // is repainted from it.
    void takeFrame();

    void* direct3D = nullptr;
    void* device = nullptr;
    int left, top;
    int lastMouseX = 0, lastMouseY = 0;
    std::uint8_t deviceReady = 0;
    ktCWindow* panel;
    VNQCModelRenderThread* renderThread = nullptr;
    // The device draws into a top-level window of its own that is never
    // shown; each frame's picture is copied into this view with GDI. A
    // present into a child window does not reach the screen everywhere, a
    // GDI copy into one always does.
    HWND deviceWindow = nullptr;

private:
    void createView();
    HRESULT createDevice();
    // Fails when the model cannot make its device objects (the background,
    // the shaders): the view is then as without a device.
    HRESULT setUpScene();
    void drawFrame();
    std::string modelPath() const;
    // The model of the entry, or its photograph when it has none; the text
    // for the user of what could not be read, empty when all was.
    std::string loadEntry();
    void reportLoadProblem(const std::string& problem);
    std::string pendingProblem_;
    void handleMouse(WindowMessage& m);
    HWND createDeviceWindow();
    void paintFrame();

    // A system-memory surface that each frame's back buffer is copied to.
    void* frameCopy_ = nullptr;
    std::mutex frameLock_;
    std::vector<std::uint32_t> frame_;
    std::atomic<bool> framePosted_{false};
    int frameWidth_ = 0, frameHeight_ = 0;
};
