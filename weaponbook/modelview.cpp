/*
 * Shows the current entry in a child window, as a Direct3D model the user can turn or as a
 * photograph. createView makes a device on a window of its own, sets up the scene and draws the
 * first frame; then the render thread repeats clear, draw, copy and present under its lock. The
 * copied picture passes under a second lock to the window thread, which paints it on WM_PAINT.
 * Mouse and wheel messages change viewState() and the arc-ball, which later frames read. The
 * window thread takes the render lock before it replaces the model or reads the device.
 */
#include "weaponbook/modelview.h"

#include "weaponbook/bookdata.h"
#include "weaponbook/bookmessages.h"
#include "weaponbook/skinnedmodel.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace vnq3d;

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kTwoPi = 6.2831855f;
// Radians per pixel of mouse travel: 157 pixels make about a quarter turn.
constexpr float kDragStep = 0.01f;

// The two bands lie about 0.97 radians to either side of a quarter turn and of three quarter
// turns, where the model is rolled onto its side.
bool inBandA(float roll) { return roll >= 0.6f && roll <= 2.5415926f; }
bool inBandB(float roll) { return roll >= 3.7415928f && roll <= 5.6831856f; }
bool rolledOver(float roll) { return roll >= kHalfPi && roll <= kThreeHalfPi; }

DWORD systemMilliseconds()
{
    MMTIME t{};
    t.wType = TIME_MS;
    timeGetSystemTime(&t, sizeof t);
    return t.u.ms;
}

}  // namespace

// One state serves the whole program and outlives a view, so a view made later continues with the
// same entry, angles and zoom.
ModelViewState& viewState()
{
    static ModelViewState state;
    return state;
}

VNQCArcBall& theArcBall()
{
    static VNQCArcBall ball;
    return ball;
}

float wrapAngle(float a)
{
    if (a > kTwoPi) return 0.0f;
    if (a < 0.0f) return a + kTwoPi;
    return a;
}

// Sorts the yaw into four sectors: 1 around zero and the full turn, 3 around a quarter turn, 0
// around a half turn and 2 around three quarter turns. The yaw set by the right button, 4.712,
// therefore gives 2. The sectors are unequal: 0 and 1 are wider than 2 and 3.
int viewDirection(float yaw)
{
    if (yaw <= 1.096f) return 1;
    if (yaw < 2.0455928f) return 3;
    if (yaw <= 4.2375927f) return 0;
    if (yaw < 5.1871853f) return 2;
    return 1;
}

// Holds a ground model within the tilts allowed for it by moving a forbidden angle to the nearest
// permitted limit. The yaw is limited first, by the roll or else by the pitch; then the direction
// that results decides whether pitch or roll is limited. The angles are expected between 0 and
// kTwoPi, as wrapAngle leaves them.
void limitGroundAngles(float& yaw, float& pitch, float& roll)
{
    // Both values are taken before a change: the yaw rows need the direction the drag arrived at,
    // and the roll itself is not altered until the last switch.
    const int before = viewDirection(yaw);
    const bool over = rolledOver(roll);
    // Yaw: the first row whose condition holds.
    if (inBandA(roll)) {
        // On its side the model may not take a yaw strictly inside the half turn from 0 to pi.
        // With roll 1.0, a yaw of 1.0 goes to 0 and a yaw of 2.0 goes to pi.
        if (yaw < kHalfPi) yaw = 0;
        else if (yaw < kPi) yaw = kPi;
    } else if (inBandB(roll)) {
        // The mirror case for the half turn from pi to a full turn: a yaw of 5.0 goes to 0, a yaw
        // of 4.0 to pi.
        if (yaw > kThreeHalfPi) yaw = 0;
        else if (yaw > kPi) yaw = kPi;
    } else if (pitch > 0 && pitch <= kHalfPi) {
        // With this pitch an upright model keeps to the yaw side around pi: in sector 3 a yaw of
        // 1.2 is raised to 1.5708, and in sector 2 a yaw of 5.0 is lowered to 4.712. Rolled over,
        // the limits work from the other side.
        if (!over) {
            if (before == 3 && yaw < kHalfPi) yaw = kHalfPi;
            else if (before == 2 && yaw > kThreeHalfPi) yaw = kThreeHalfPi;
        } else {
            if (before == 3 && yaw > kHalfPi) yaw = kHalfPi;
            else if (before == 2 && yaw < kThreeHalfPi) yaw = kThreeHalfPi;
        }
    } else if (pitch > kThreeHalfPi && pitch <= kTwoPi) {
        // The pitch leans the other way here, so the two sets of limits change places.
        if (!over) {
            if (before == 3 && yaw > kHalfPi) yaw = kHalfPi;
            else if (before == 2 && yaw < kThreeHalfPi) yaw = kThreeHalfPi;
        } else {
            if (before == 3 && yaw < kHalfPi) yaw = kHalfPi;
            else if (before == 2 && yaw > kThreeHalfPi) yaw = kThreeHalfPi;
        }
    }
    // Pitch and roll by the direction after the yaw limits.
    auto frontRule = [&](float& a) {
        // Leaves 0 to a quarter turn open. A drag just below zero arrives wrapped, for example as
        // 6.233, and must stop at 0 instead of jumping to the upper limit; 2.0 stops at 1.5708.
        if (a > kThreeHalfPi) a = 0;
        else if (a > kHalfPi) a = kHalfPi;
    };
    auto backRule = [&](float& a) {
        // The counterpart leaves three quarter turns to a full turn open, besides 0 itself: 0.05
        // stops at 0, and 4.0 stops at 4.712.
        if (a < kHalfPi) a = 0;
        else if (a < kThreeHalfPi) a = kThreeHalfPi;
    };
    // The direction is worked out again because the yaw may have moved into another sector above.
    // Sectors 0 and 1 limit the pitch, 2 and 3 the roll, matching the angle that a vertical drag
    // changes.
    switch (viewDirection(yaw)) {
    case 0: over ? backRule(pitch) : frontRule(pitch); break;
    case 1: over ? frontRule(pitch) : backRule(pitch); break;
    case 2: frontRule(roll); break;
    default: backRule(roll); break;
    }
}

// ---- Arc-ball.

void VNQCArcBall::reset()
{
    // The start rotation lies near a yaw of three quarter turns, the one the right button sets, so
    // the next drag begins close to the orientation shown. The matrix is the identity until
    // frameRotation or a drag fills it.
    downRotation = {0.0061453f, -0.693302f, -0.0159835f, 0.720442f};
    currentRotation = {0.023923f, -0.697338f, -0.0170914f, 0.716137f};
    rotationMatrix = identity();
    dragging = 0;
}

void VNQCArcBall::setWindow(int w, int h, float r)
{
    width = w;
    height = h;
    radius = r;
}

// Projects a client point onto a unit ball seen from the front. With a 400 by 400 window and
// radius 0.85 the ball reaches 170 pixels from the middle: (200, 200) gives (0, 0, 1), and (30,
// 200) lies on the rim at (1, 0, 0). x grows to the left. setWindow must have given sizes above
// zero, as they are divisors.
Vec3 VNQCArcBall::screenToVector(int x, int y) const
{
    const int w2 = width / 2, h2 = height / 2;
    float vx = (w2 - x) / (radius * width * 0.5f);
    float vy = (y - h2) / (radius * height * 0.5f);
    const float m = vx * vx + vy * vy;
    // A point outside the ball is pulled to its rim with z = 0, so dragging there turns the model
    // about the line of sight.
    if (m > 1.0f) {
        const float s = 1.0f / std::sqrt(m);
        return {vx * s, vy * s, 0.0f};
    }
    return {vx, vy, std::sqrt(1.0f - m)};
}

int VNQCArcBall::handleMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        dragging = 1;
        SetCapture(window);
        dragStart = screenToVector(x, y);
        // The whole drag is measured from this rotation and start point, so rounding errors do not
        // add up from move to move.
        downRotation = currentRotation;
        break;
    case WM_LBUTTONUP:
        dragging = 0;
        ReleaseCapture();
        break;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) {
            if (dragging) {
                const Vec3 a = normalize(dragStart), b = normalize(screenToVector(x, y));
                // h lies halfway between the start and present vectors. The cross and dot products
                // of a and h form a quaternion with half the angle from a to b, which as a
                // rotation turns by the full angle: 60 degrees on the ball turn the model by 60
                // degrees.
                const Vec3 h = normalize(Vec3{a.x + b.x, a.y + b.y, a.z + b.z});
                const Vec3 axis = cross(a, h);
                currentRotation = multiply(downRotation, Quat{axis.x, axis.y, axis.z, dot(a, h)});
            }
            rotationMatrix = rotationQuaternion(currentRotation);
            dragging = 1;
        }
        break;
    default:
        break;
    }
    return 1;
}

// ---- Render thread.

VNQCModelRenderThread::VNQCModelRenderThread(void* d, std::uint8_t ready) : device(d), deviceReady(ready)
{
    InitializeCriticalSection(&renderLock);
}

VNQCModelRenderThread::~VNQCModelRenderThread() { DeleteCriticalSection(&renderLock); }

void VNQCModelRenderThread::lockAnswering()
{
    // Waits for the render lock while still answering messages sent by other threads. A plain wait
    // could hold both threads for ever if the render thread, inside the lock, sent a message to a
    // window of this thread. PeekMessage delivers such messages, and PM_NOREMOVE leaves posted
    // ones in the queue for the normal loop.
    while (!TryEnterCriticalSection(&renderLock)) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE) == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

// Aims at about 16 ms per round. elapsed spans a whole round, the previous sleep included: 10
// gives a pause of 6, 16 gives 0, and 20 gives 1. From 26 on the pause is 10, which leaves the
// window thread time to take the lock on a slow machine.
DWORD VNQCModelRenderThread::pauseAfter(DWORD elapsed)
{
    if (elapsed >= 26) return 10;
    if (elapsed <= 16) return 16 - elapsed;
    return 1;
}

namespace {

void presentFrame(void* device, VNQCModelView* view)
{
    using namespace d3d8;
    call(device, DevClear, DWORD{0}, static_cast<const void*>(nullptr), DWORD{ClearTarget | ClearZBuffer},
         DWORD{VNQCModelView::kClearColour}, 1.0f, DWORD{0});
    call(device, DevBeginScene);
    view->renderModelFrame();
    call(device, DevEndScene);
    // The copy is taken when the scene is complete and before Present, so what the view paints
    // does not depend on the presented window.
    view->takeFrame();
    if (FAILED(call(device, DevPresent, static_cast<const RECT*>(nullptr), static_cast<const RECT*>(nullptr),
                    static_cast<HWND>(nullptr), static_cast<const void*>(nullptr))))
        call(device, DevReset, &viewState().presentParameters);
}

// The view the thread draws. It is set once the device and scene are ready, and cleared in
// releaseDevice after the thread has ended.
VNQCModelView* renderingView = nullptr;

}  // namespace

void VNQCModelRenderThread::run()
{
    DWORD last = systemMilliseconds();
    while (!isStopRequested()) {
        // The lock covers the drawing and is given back before the sleep; held through the sleep,
        // it would leave the window thread hardly a moment to load a model or open a box.
        lock();
        if (deviceReady == 1 && renderingView) {
            presentFrame(device, renderingView);
            ++framesDrawn;
        }
        const DWORD now = systemMilliseconds();
        // The unsigned difference stays right when the millisecond counter wraps to zero.
        const DWORD elapsed = now - last;
        last = now;
        const DWORD pause = pauseAfter(elapsed);
        unlock();
        Sleep(pause);
    }
}

// ---- The view.

VNQCModelView::VNQCModelView(ktCWindow* parentPanel, int entryIndex, int atLeft, int atTop)
    : ktCWindow(kBookModelViewClass, parentPanel, 0), left(atLeft), top(atTop), panel(parentPanel)
{
    viewState().entryIndex = entryIndex;
    createView();
}

void VNQCModelView::stopRendering()
{
    // The thread's loop needs the render lock to reach its stop test, so the caller must not hold
    // a VNQCRenderPause here: with the unlimited wait, neither side would go on.
    if (!renderThread) return;
    renderThread->stop(INFINITE);
    delete renderThread;
    renderThread = nullptr;
}

void VNQCModelView::releaseDevice()
{
    // The thread must end first, as it draws with the objects released below. The model's objects
    // and the frame copy go before their device, and the device before Direct3D and its window.
    // Pointers are set to null, so the destructor can run this again after closeAll.
    stopRendering();
    renderingView = nullptr;
    deviceReady = 0;
    theModel().releaseAll();
    d3d8::release(frameCopy_);
    frameCopy_ = nullptr;
    // The device's last release waits until the frames it has queued are
    // presented: after it, nothing draws into the windows any more.
    d3d8::release(device);
    device = nullptr;
    d3d8::release(direct3D);
    direct3D = nullptr;
    if (deviceWindow) DestroyWindow(deviceWindow);
    deviceWindow = nullptr;
}

VNQCModelView::~VNQCModelView() { releaseDevice(); }

// Model number 0 marks an entry without a model; loadEntry then shows the photograph.
bool VNQCModelView::hasModel() const
{
    VNQCWeaponBookData* book = theBook();
    const int i = viewState().entryIndex;
    return book && i >= 0 && i < book->entryCount() && book->entry(i).modelNumber != 0;
}

std::string VNQCModelView::modelPath() const
{
    VNQCWeaponBookData* book = theBook();
    if (!book || viewState().entryIndex < 0 || viewState().entryIndex >= book->entryCount()) return "";
    char name[32];
    // Three digits at least: model 7 gives "007.x".
    std::snprintf(name, sizeof name, "%03d.x", book->entry(viewState().entryIndex).modelNumber);
    return book->dataFile(name, BookFolderModel);
}

void VNQCModelView::createView()
{
    // Created hidden, and shown further down once a device and a first frame exist; without a
    // device the view stays hidden.
    style = (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) & ~WS_VISIBLE;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    x = left;
    y = top;
    cx = kWidth;
    cy = kHeight;
    text = "";
    create();
    if (FAILED(createDevice()) || FAILED(setUpScene())) {
        // A device that came without what the model needs on it would draw
        // a view the user cannot read: none, and the user is told.
        releaseDevice();
        if (theApp.mainWindow && theApp.mainWindow->hwnd) PostMessageA(theApp.mainWindow->hwnd, kFrameDeviceFailed, 0, 0);
        deviceReady = 0;
    } else {
        renderingView = this;
        // Drawn on the window's own thread. The render thread does not exist yet, so no lock is
        // needed.
        presentFrame(device, this);
        deviceReady = 1;
    }
    ShowWindow(hwnd, deviceReady ? SW_SHOW : SW_HIDE);
    UpdateWindow(hwnd);
    // Made even without a device: it then carries a ready flag of 0 and draws nothing. It does not
    // run until startRendering.
    renderThread = new VNQCModelRenderThread(device, deviceReady);
    std::string problem;
    // Text from the load in setUpScene waits until here, so that the box opens after the view is
    // in place.
    problem.swap(pendingProblem_);
    reportLoadProblem(problem);
}

void VNQCModelView::startRendering()
{
    if (renderThread && !renderThread->started) renderThread->start();
}

// Holds the render lock for the object's lifetime. With no view, no thread or a thread not yet
// started there is nothing to hold, and both ends do nothing. A critical section can be entered
// again by its owner, so pauses on one thread may nest.
VNQCRenderPause::VNQCRenderPause(VNQCModelView* view) : thread_(view && view->renderThread && view->renderThread->started ? view->renderThread : nullptr)
{
    if (thread_) thread_->lockAnswering();
}

VNQCRenderPause::~VNQCRenderPause()
{
    if (thread_) thread_->unlock();
}

namespace {

const char kDeviceWindowClass[] = "VNQWB_MESH_DEVICE_CNAME";

}  // namespace

HWND VNQCModelView::createDeviceWindow()
{
    // The class is registered on the first call and the outcome kept. A class that already exists
    // counts as success.
    static const bool registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        c.lpszClassName = kDeviceWindowClass;
        return RegisterClassA(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) return nullptr;
    // Borderless, so that its client area, and with it the back buffer, is
    // the view's size.
    return CreateWindowExA(WS_EX_TOOLWINDOW, kDeviceWindowClass, "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// A failure can leave the window or the Direct3D object made; createView then calls releaseDevice,
// which clears them.
HRESULT VNQCModelView::createDevice()
{
    using namespace d3d8;
    deviceWindow = createDeviceWindow();
    if (!deviceWindow) return E_FAIL;
    direct3D = d3d8::create();
    if (!direct3D) return E_FAIL;
    DisplayMode mode{};
    if (FAILED(call(direct3D, D3DGetAdapterDisplayMode, 0u, &mode))) return E_FAIL;
    // The buffer starts as zeros, so a failed capability call reads as shader version 0 and skips
    // the hardware attempt.
    alignas(8) unsigned char caps[kCapsSize] = {};
    call(direct3D, D3DGetDeviceCaps, 0u, std::uint32_t{DeviceHal}, static_cast<void*>(caps));
    DWORD shaderVersion = 0;
    std::memcpy(&shaderVersion, caps + kCapsVertexShaderVersion, sizeof shaderVersion);

    PresentParameters& p = viewState().presentParameters;
    p = windowedParameters(mode.format, deviceWindow);

    static const DWORD order[3] = {CreateHardwareVertexProcessing, CreateMixedVertexProcessing,
                                   CreateSoftwareVertexProcessing};
    // Below vertex shader 1.1 the card cannot run the shaders itself, so the attempts begin with
    // mixed processing; software remains the last choice.
    const int first = shaderVersion < 0xFFFE0101u ? 1 : 0;
    for (int k = first; k < 3; ++k) {
        void* created = nullptr;
        if (SUCCEEDED(call(direct3D, D3DCreateDevice, 0u, std::uint32_t{DeviceHal}, deviceWindow,
                           DWORD{order[k] | CreateMultithreaded}, &p, &created)) &&
            created) {
            device = created;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT VNQCModelView::setUpScene()
{
    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof caps);
    timeBeginPeriod(10);
    const DWORD t0 = timeGetTime();
    VNQCSkinnedModel& model = theModel();
    if (FAILED(model.init(t0, device))) {
        OutputDebugStringA(("The model view's device objects: " + model.lastError() + "\n").c_str());
        return E_FAIL;
    }
    // A view made after another one (the first released its device objects)
    // loads the entry again.
    if (!model.hasElement()) {
        if (VNQCWeaponBookData* book = theBook())
            if (viewState().entryIndex >= 0 && viewState().entryIndex < book->entryCount())
                viewState().modelScale = book->entry(viewState().entryIndex).modelScale;
        // The text is kept and not shown here, because the view is still being built and hidden.
        pendingProblem_ = loadEntry();
    }
    theArcBall().setWindow(kWidth, kHeight, 0.85f);
    return S_OK;
}

void VNQCModelView::frameRotation()
{
    ModelViewState& s = viewState();
    VNQCWeaponBookData* book = theBook();
    VNQCSkinnedModel& model = theModel();
    // Ground entries turn by three limited angles. The limited values are written back, so a drag
    // beyond a limit does not pile up and a drag back takes effect at once.
    if (book && book->isGroundEntry(s.entryIndex)) {
        float yaw = s.yaw, pitch = s.pitch, roll = s.roll;
        limitGroundAngles(yaw, pitch, roll);
        s.yaw = yaw;
        s.pitch = pitch;
        s.roll = roll;
        model.worldRotation = rotationYawPitchRoll(yaw, pitch, roll);
    } else if (s.orientationResetPending) {
        // After a right click the angle matrix is put into the arc-ball as well, so that frames
        // after this one, which take the last branch, keep showing it until the next drag.
        const Matrix m = rotationYawPitchRoll(s.yaw, s.pitch, s.roll);
        theArcBall().rotationMatrix = m;
        model.worldRotation = m;
        s.orientationResetPending = 0;
    } else {
        model.worldRotation = theArcBall().rotationMatrix;
    }
}

void VNQCModelView::renderModelFrame()
{
    VNQCSkinnedModel& model = theModel();
    const DWORD t = timeGetTime();
    if (model.hasElement()) {
        const float r = model.radius();
        const Vec3 c = model.element()->centre;
        // Centred on the model's sphere, a quarter of its radius below the
        // middle of the view.
        model.offset = translation(0, -0.25f * r, 0);
        model.worldRotation = identity();
        frameRotation();
        // The sphere's centre is moved to the origin before the rotation, so the model turns about
        // its middle and not about the file's origin.
        model.worldRotation = multiply(translation(-c.x, -c.y, -c.z), model.worldRotation);
        const float scale = viewState().modelScale > 0 ? viewState().modelScale : 1.0f;
        // The distance grows with the radius, so small and large models fill the view alike. With
        // radius 10 and scale 1, zoom step 0 gives 25 and step 10 gives 15; scale 2 at step 0
        // gives 12.5. A scale of zero or less counts as 1.
        model.view = translation(0, 0, (2.5f - 0.1f * viewState().zoomStep) / scale * r);
    }
    model.setTime(t);
    model.render();
}

std::string VNQCModelView::loadEntry()
{
    VNQCSkinnedModel& model = theModel();
    VNQCWeaponBookData* book = theBook();
    // Returns the text for the user, empty when all went well, and leaves showing it to the
    // caller, which may hold the render lock. For unit type 12 the photograph is "photo0012.bmp".
    if (!hasModel()) {
        // The view stays shown and draws the photograph.
        std::string photo;
        if (book) {
            char name[32];
            std::snprintf(name, sizeof name, "photo%04u.bmp",
                          static_cast<unsigned>(book->entry(viewState().entryIndex).unitTypeId));
            photo = book->dataFile(name, BookFolderModel);
        }
        std::string why;
        if (!model.showPhotograph(photo, &why)) return "写真 " + photo + " を読めません (" + why + ")。";
        return "";
    }
    model.clearPhotograph();
    const std::string path = modelPath();
    std::string problem;
    if (FAILED(model.load(path.c_str())))
        problem = "3D モデルを読めないため、前の表示のままにします。\n" + model.lastError();
    else if (!model.textureFaults().empty()) {
        problem = "次のテクスチャを読めないため、その面はテクスチャなしで描きます。";
        for (const std::string& f : model.textureFaults()) problem += "\n" + f;
    }
    theArcBall().setWindow(kWidth, kHeight, 0.85f);
    return problem;
}

void VNQCModelView::reportLoadProblem(const std::string& problem)
{
    if (problem.empty()) return;
    // Named to the user, who can go on to another entry. The model stands
    // still while the box is made and open: a frame presented into the view
    // while this thread creates the box's window held both threads for ever.
    // The frame already handed to the device is waited for by reading the
    // device back once.
    VNQCRenderPause pause(this);
    if (deviceReady == 1) {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        readDeviceBackBuffer(device, pixels, w, h);
    }
    HWND owner = theApp.mainWindow && theApp.mainWindow->hwnd ? theApp.mainWindow->hwnd : GetAncestor(hwnd, GA_ROOT);
    MessageBoxA(owner, problem.c_str(), "警告", MB_OK | MB_ICONWARNING);
}

void VNQCModelView::reloadModel()
{
    // The lock spans both the load and the new scale, so that no frame draws one entry's model
    // with another's camera distance.
    if (renderThread) renderThread->lockAnswering();
    std::string problem;
    if (deviceReady == 1) problem = loadEntry();
    if (VNQCWeaponBookData* book = theBook())
        if (viewState().entryIndex >= 0 && viewState().entryIndex < book->entryCount())
            viewState().modelScale = book->entry(viewState().entryIndex).modelScale;
    if (renderThread) renderThread->unlock();
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    // After the load's own lock is given back: the box takes the pause.
    reportLoadProblem(problem);
}

namespace {

// The back buffer through a system-memory surface of its size and format
// (made here when copy is null, kept by the caller).
bool copyBackBuffer(void* device, void*& copy, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    using namespace d3d8;
    // Returns pixels as 0x00RRGGBB, rows from the top without padding. On failure it gives false
    // and leaves the caller's pixels as they were.
    if (!device) return false;
    bool done = false;
    void* back = nullptr;
    if (FAILED(call(device, DevGetBackBuffer, 0u, std::uint32_t{BackBufferMono}, &back)) || !back) return false;
    SurfaceDesc desc{};
    call(back, SurfGetDesc, &desc);
    // A surface passed in is used again, which spares a new one for each frame; it must match the
    // back buffer's size and format.
    if (!copy && (FAILED(call(device, DevCreateImageSurface, desc.width, desc.height, desc.format, &copy)) || !copy))
        copy = nullptr;
    if (copy && SUCCEEDED(call(device, DevCopyRects, back, static_cast<const RECT*>(nullptr), 0u, copy,
                               static_cast<const POINT*>(nullptr)))) {
        LockedRect locked{};
        if (SUCCEEDED(call(copy, SurfLockRect, &locked, static_cast<const RECT*>(nullptr), DWORD{LockReadOnly}))) {
            width = static_cast<int>(desc.width);
            height = static_cast<int>(desc.height);
            pixels.assign(static_cast<std::size_t>(width) * height, 0);
            const bool wide = desc.format == FormatX8R8G8B8 || desc.format == FormatA8R8G8B8;
            for (int row = 0; row < height; ++row) {
                // Rows are stepped by the pitch, which may be larger than the visible row's bytes.
                const char* line = static_cast<const char*>(locked.bits) + row * locked.pitch;
                std::uint32_t* out = pixels.data() + static_cast<std::size_t>(row) * width;
                for (int col = 0; col < width; ++col) {
                    std::uint32_t v;
                    if (wide) {
                        std::memcpy(&v, line + 4 * col, 4);
                        // The top byte is alpha or unused and is cleared, so pixels compare by
                        // colour alone.
                        v &= 0xFFFFFFu;
                    } else {  // 16-bit R5G6B5
                        std::uint16_t w16;
                        std::memcpy(&w16, line + 2 * col, 2);
                        // Each channel is stretched to 0 to 255: red 31 gives 255 and red 16 gives
                        // 131, while green, with six bits, is divided by 63.
                        v = ((w16 >> 11 & 31) * 255 / 31) << 16 | ((w16 >> 5 & 63) * 255 / 63) << 8 | (w16 & 31) * 255 / 31;
                    }
                    out[col] = v;
                }
            }
            call(copy, SurfUnlockRect);
            done = true;
        }
    }
    // GetBackBuffer handed out a reference, which is given back on the failing paths after it as
    // well.
    release(back);
    return done;
}

}  // namespace

bool readDeviceBackBuffer(void* device, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    // Uses a surface of its own and not frameCopy_, so a call from outside does not touch what
    // takeFrame keeps.
    void* copy = nullptr;
    const bool done = copyBackBuffer(device, copy, pixels, width, height);
    d3d8::release(copy);
    return done;
}

void VNQCModelView::takeFrame()
{
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    // A failed copy leaves the previous frame in place for painting.
    if (!copyBackBuffer(device, frameCopy_, pixels, w, h)) return;
    {
        // The slow copy is already done, and the lock covers just the swap, so painting hardly
        // waits for the render thread.
        std::lock_guard<std::mutex> hold(frameLock_);
        frame_.swap(pixels);
        frameWidth_ = w;
        frameHeight_ = h;
    }
    // Painted by the view's own thread when it next looks at its queue; a
    // posted message never waits for that thread (which may itself be
    // waiting for this one to stop).
    if (!framePosted_.exchange(true)) PostMessageA(hwnd, kViewFrameReady, 0, 0);
}

bool VNQCModelView::shownFrame(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    std::lock_guard<std::mutex> hold(frameLock_);
    if (frame_.empty()) return false;
    pixels = frame_;
    width = frameWidth_;
    height = frameHeight_;
    return true;
}

void VNQCModelView::paintFrame()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    {
        std::lock_guard<std::mutex> hold(frameLock_);
        if (!frame_.empty()) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = frameWidth_;
            // A negative height marks the rows as running from the top down, the order in which
            // copyBackBuffer stores them.
            info.bmiHeader.biHeight = -frameHeight_;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, frameWidth_, frameHeight_, 0, 0, 0, frameHeight_, frame_.data(), &info,
                              DIB_RGB_COLORS);
        } else {
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    EndPaint(hwnd, &ps);
}

bool VNQCModelView::readBackBuffer(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    if (deviceReady != 1) return false;
    // The render lock keeps the thread from drawing into the back buffer while it is copied.
    if (renderThread) renderThread->lockAnswering();
    const bool done = readDeviceBackBuffer(device, pixels, width, height);
    if (renderThread) renderThread->unlock();
    return done;
}

void VNQCModelView::handleMouse(WindowMessage& m)
{
    ModelViewState& s = viewState();
    VNQCWeaponBookData* book = theBook();
    const bool ground = book && book->isGroundEntry(s.entryIndex);
    const int mx = GET_X_LPARAM(m.lParam), my = GET_Y_LPARAM(m.lParam);
    // The right button returns to the start angles. A ground entry takes them with the next frame;
    // for others the pending flag passes them to the arc-ball, whose drag rotation is reset too.
    if (m.message == WM_RBUTTONDOWN) {
        s.pitch = 0;
        s.yaw = kThreeHalfPi;
        s.roll = 0;
        if (!ground) {
            s.orientationResetPending = 1;
            theArcBall().reset();
        }
        return;
    }
    if (!ground) {
        theArcBall().handleMouse(hwnd, m.message, m.wParam, m.lParam);
        return;
    }
    switch (m.message) {
    case WM_LBUTTONDOWN:
        lastMouseX = mx;
        lastMouseY = my;
        SetCapture(hwnd);
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        break;
    case WM_MOUSEMOVE: {
        const int dx = mx - lastMouseX, dy = my - lastMouseY;
        if (m.wParam & MK_LBUTTON) {
            // Dragging 100 pixels to the right lowers the yaw by 1 radian.
            if (dx != 0) s.yaw = wrapAngle(s.yaw - kDragStep * dx);
            if (dy != 0) {
                // Seen along sectors 0 and 1, a vertical drag tips the model through its pitch; a
                // quarter turn away the same movement on screen needs the roll. The new yaw of
                // this very move decides.
                const int d = viewDirection(s.yaw);
                if (d == 0 || d == 1)
                    s.pitch = wrapAngle(s.pitch + kDragStep * dy);
                else
                    s.roll = wrapAngle(s.roll - kDragStep * dy);
            }
        }
        // Kept up to date without a pressed button too, so that the next move is measured from the
        // last known point.
        lastMouseX = mx;
        lastMouseY = my;
        break;
    }
    default:
        break;
    }
}

int VNQCModelView::onMessage(WindowMessage& m)
{
    switch (m.message) {
    case WM_MOUSEMOVE:
        // Wheel messages go to the window with the focus, so the view takes it as soon as the
        // mouse moves over it.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        handleMouse(m);
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        handleMouse(m);
        return 1;
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<short>(HIWORD(m.wParam));
        const int old = viewState().zoomStep;
        // One message moves one step, however large the delta. Turning forward lowers the step
        // towards 0, the farthest view, and turning back raises it towards 10, the nearest.
        const int step = delta > 0 ? (old > 0 ? old - 1 : 0) : (old < 10 ? old + 1 : 10);
        if (step != old) {
            viewState().zoomStep = step;
            // The panel is told of real changes, not of turns against either end, so that its zoom
            // control can follow.
            if (panel && panel->hwnd) PostMessageA(panel->hwnd, kPanelWheelZoom, 0, 0);
        }
        return 1;
    }
    case kViewFrameReady:
        // Cleared before the repaint is asked for, so a frame that arrives during painting can
        // post again and is not lost.
        framePosted_ = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 1;
    case WM_PAINT:
        paintFrame();
        return 1;
    case WM_ERASEBKGND:
        // The whole view is painted from the frame.
        m.result = 1;
        return 1;
    case WM_DESTROY:
    case WM_TIMER:
        return 1;
    default:
        return 0;
    }
}
