// The few Direct3D 8 types and calls the model view uses, declared here
// from the published interface descriptions: the x86_64 tool chain has no
// import library for d3d8.dll, so the library is loaded at run time and its
// COM objects are called through their method tables by slot number.
#pragma once

#include <windows.h>

#include <cstdint>

namespace d3d8 {

inline constexpr UINT kSdkVersion = 220;

// Formats, types and flags (values as published).
enum : std::uint32_t {
    FormatUnknown = 0,
    FormatA8R8G8B8 = 21,
    FormatX8R8G8B8 = 22,
    FormatD16 = 80,
    DeviceHal = 1,
    SwapEffectCopy = 3,
    PoolDefault = 0,
    PoolManaged = 1,
    PoolSystemMem = 2,
    CreateMultithreaded = 0x04,
    CreateSoftwareVertexProcessing = 0x20,
    CreateHardwareVertexProcessing = 0x40,
    CreateMixedVertexProcessing = 0x80,
    ClearTarget = 1,
    ClearZBuffer = 2,
    BackBufferMono = 0,
    LockReadOnly = 0x10,
    TriangleList = 4,
    TriangleStrip = 5,
    FormatIndex16 = 101,
    FormatIndex32 = 102,
    UsageWriteOnly = 0x08,
    UsageSoftwareProcessing = 0x10,
};

// Vertex formats.
enum : std::uint32_t {
    FvfXyz = 0x002,
    FvfXyzRhw = 0x004,
    FvfNormal = 0x010,
    FvfDiffuse = 0x040,
    FvfTex1 = 0x100,
};

// Render states, transform states, texture stage states.
enum : std::uint32_t {
    RsZEnable = 7,
    RsFillMode = 8,
    RsCullMode = 22,
    RsDitherEnable = 26,
    RsSpecularEnable = 29,
    RsLighting = 137,
    RsAmbient = 139,
    RsColorVertex = 141,
    RsNormalizeNormals = 143,
    RsDiffuseMaterialSource = 145,
    RsAmbientMaterialSource = 147,
    RsSoftwareVertexProcessing = 153,
    FillSolid = 3,
    CullNone = 1,
    CullCcw = 3,
    TsView = 2,
    TsProjection = 3,
    TsWorld = 256,
    TssColorOp = 1,
    TssColorArg1 = 2,
    TssColorArg2 = 3,
    TssMagFilter = 16,
    TssMinFilter = 17,
    TexfLinear = 2,
    TopDisable = 1,
    TopSelectArg1 = 2,
    TopModulate = 4,
    TaDiffuse = 0,
    TaTexture = 2,
    LightDirectional = 3,
};

struct DisplayMode {
    UINT width, height, refreshRate;
    std::uint32_t format;
};

struct PresentParameters {
    UINT backBufferWidth, backBufferHeight;
    std::uint32_t backBufferFormat;
    UINT backBufferCount;
    std::uint32_t multiSampleType;
    std::uint32_t swapEffect;
    HWND deviceWindow;
    BOOL windowed;
    BOOL enableAutoDepthStencil;
    std::uint32_t autoDepthStencilFormat;
    DWORD flags;
    UINT fullScreenRefreshRate;
    UINT fullScreenPresentationInterval;
};

// A windowed back buffer of the window's size with a 16-bit depth buffer,
// copied to the window when presented.
inline PresentParameters windowedParameters(std::uint32_t format, HWND window)
{
    PresentParameters p{};
    p.backBufferFormat = format;
    p.backBufferCount = 1;
    p.swapEffect = SwapEffectCopy;
    p.deviceWindow = window;
    p.windowed = TRUE;
    p.enableAutoDepthStencil = TRUE;
    p.autoDepthStencilFormat = FormatD16;
    return p;
}

struct SurfaceDesc {
    std::uint32_t format, type;
    DWORD usage;
    std::uint32_t pool;
    UINT size;
    std::uint32_t multiSampleType;
    UINT width, height;
};

struct LockedRect {
    INT pitch;
    void* bits;
};

struct Colour {
    float r, g, b, a;
};

struct Material {
    Colour diffuse, ambient, specular, emissive;
    float power;
};

struct Light {
    std::uint32_t type;
    Colour diffuse, specular, ambient;
    float position[3];
    float direction[3];
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};

// The capability record is only read for its vertex-shader version; it is
// received whole into a buffer of its published size.
inline constexpr std::size_t kCapsSize = 212;
inline constexpr std::size_t kCapsVertexShaderVersion = 196;

// A COM object called by method slot.
struct Object {
    void** table;
};

template <typename R = HRESULT, typename... A>
R call(void* object, int slot, A... args)
{
    auto* o = static_cast<Object*>(object);
    using Fn = R(__stdcall*)(void*, A...);
    return reinterpret_cast<Fn>(o->table[slot])(object, args...);
}

inline ULONG release(void* object) { return object ? call<ULONG>(object, 2) : 0; }

// Slots of IDirect3D8.
enum Direct3DSlot : int {
    D3DGetAdapterDisplayMode = 8,
    D3DGetDeviceCaps = 13,
    D3DCreateDevice = 15,
};

// Slots of IDirect3DDevice8.
enum DeviceSlot : int {
    DevGetDeviceCaps = 7,
    DevReset = 14,
    DevPresent = 15,
    DevGetBackBuffer = 16,
    DevCreateTexture = 20,
    DevCreateVertexBuffer = 23,
    DevCreateIndexBuffer = 24,
    DevCreateImageSurface = 27,
    DevCopyRects = 28,
    DevBeginScene = 34,
    DevEndScene = 35,
    DevClear = 36,
    DevSetTransform = 37,
    DevSetMaterial = 42,
    DevSetLight = 44,
    DevLightEnable = 46,
    DevSetRenderState = 50,
    DevSetTexture = 61,
    DevSetTextureStageState = 63,
    DevDrawPrimitive = 70,
    DevDrawIndexedPrimitive = 71,
    DevDrawPrimitiveUP = 72,
    DevCreateVertexShader = 75,
    DevSetVertexShader = 76,
    DevDeleteVertexShader = 78,
    DevSetVertexShaderConstant = 79,
    DevSetStreamSource = 83,
    DevSetIndices = 85,
};

// Slots of IDirect3DSurface8 and IDirect3DTexture8.
enum SurfaceSlot : int { SurfGetDesc = 8, SurfLockRect = 9, SurfUnlockRect = 10 };
enum TextureSlot : int { TexLockRect = 16, TexUnlockRect = 17 };
// Slots of IDirect3DVertexBuffer8 and IDirect3DIndexBuffer8 (the same).
enum BufferSlot : int { BufLock = 11, BufUnlock = 12 };

// d3d8.dll's entry, loaded once; null when the library or entry is missing.
void* create();

}  // namespace d3d8
