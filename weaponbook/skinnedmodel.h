// The one 3D model the model view shows: the frame hierarchy of a ".x" file
// (text, binary or either compressed) with its meshes, materials, textures
// and animations, read by a reader of our own, posed by its animation keys
// and drawn through Direct3D 8. Failures
// come back as HRESULT values with a text for the user; nothing throws.
#pragma once

#include "weaponbook/modelmath.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ModelMaterial {
    float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float power = 0;
    float specular[3] = {0.5f, 0.5f, 0.5f};
    float emissive[3] = {0, 0, 0};
    std::string textureFile;  // a picture in the model folder; empty for none
};

struct ModelFrame;

// A bone of a skinned mesh: the frame that moves it, the offset that takes
// a vertex from the mesh's rest pose into the bone's space, and the
// vertices it pulls with their weights.
struct ModelBone {
    std::string name;
    vnq3d::Matrix offset = vnq3d::identity();
    const ModelFrame* frame = nullptr;
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
};

struct ModelMesh {
    std::string name;
    std::vector<vnq3d::Vec3> positions;
    // One (u, v) per vertex when the mesh carries texture coordinates.
    std::vector<float> textureCoords;
    // Triangles (polygons are fanned at load), three indexes each.
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> triangleMaterial;
    std::vector<ModelMaterial> materials;  // at least one (the grey default)
    // Skinned meshes only: the bones, each vertex following the weighted sum
    // of its bones' matrices (offset × bone frame's combined matrix).
    std::vector<ModelBone> bones;
};

// The positions of a mesh in world space for the frames' current combined
// matrices: a rigid mesh (or a vertex no bone pulls) follows the matrix of
// the frame that holds it, a skinned vertex the weighted sum of its bones.
// Worked out on the CPU for measuring; drawing blends on the device.
void posedPositions(const ModelMesh& mesh, const vnq3d::Matrix& frameCombined, std::vector<vnq3d::Vec3>& out);

namespace vnqskin {
struct BlendedMesh;
struct BoneCombination;
}
// A mesh of the loaded model as the device draws it; made once a load.
struct ModelMeshContainer;

struct ModelFrame {
    std::string name;
    vnq3d::Matrix localMatrix = vnq3d::identity();
    vnq3d::Matrix offsetMatrix = vnq3d::identity();
    vnq3d::Matrix originalMatrix = vnq3d::identity();
    vnq3d::Matrix combinedMatrix = vnq3d::identity();
    std::vector<ModelMesh> meshes;
    std::vector<std::unique_ptr<ModelFrame>> children;
};

struct PositionKey {
    std::uint32_t time;
    vnq3d::Vec3 value;
};
struct RotationKey {
    std::uint32_t time;
    vnq3d::Quat value;
};
struct MatrixKey {
    std::uint32_t time;
    vnq3d::Matrix value;
};

struct ModelAnimation {
    ModelFrame* target = nullptr;
    std::vector<PositionKey> positionKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<PositionKey> scaleKeys;
    std::vector<MatrixKey> matrixKeys;
};

struct ModelDrawElement {
    std::string fileName;
    std::unique_ptr<ModelFrame> root;  // unnamed; the file's top-level frames hang below it
    std::vector<ModelAnimation> animations;
    vnq3d::Vec3 centre;
    float radius = 1.0f;
    float currentTime = 0;
};

// The key search of one list: local time t loops with the last key's time;
// prev and next bracket it and f is the fraction between them.
struct KeySpan {
    std::size_t prev = 0, next = 0;
    float fraction = 0;
};
KeySpan findKeySpan(const std::uint32_t* times, std::size_t count, std::size_t stride, float time);

// Reads a ".x" file's content in any of its forms. On failure element is
// untouched and error says what is wrong.
HRESULT parseModelText(const std::string& text, const std::string& fileName, ModelDrawElement& element,
                       std::string& error);

class VNQCSkinnedModel {
public:
    VNQCSkinnedModel();
    ~VNQCSkinnedModel();

    // Device objects: the background quad and picture and the skinning
    // shaders; startTime is the origin of the animation clock. The
    // vertex-shader version is the device's own unless given (0xFFFE0101 for
    // 1.1); below 1.1 the meshes are blended in software.
    static constexpr DWORD kShaderVersionOfDevice = 0xFFFFFFFFu;
    HRESULT init(DWORD startTime, void* device, DWORD vertexShaderVersion = kShaderVersionOfDevice);
    // Render states, the light and the projection's constants.
    HRESULT restoreDeviceObjects();
    // Reads the file; on failure the model keeps what it held.
    HRESULT load(const char* path);
    // Poses every animated frame for the timeGetTime value now.
    HRESULT setTime(DWORD now);
    void animate(ModelAnimation& animation, float time);
    // The frames' combined matrices for the current world rotation.
    void updateFrames();
    HRESULT render();
    void releaseAll();
    // An entry without a 3D model: its photograph (a picture file) is drawn
    // centred over the background instead of the model until cleared; the
    // model itself is kept. False when the picture cannot be read (the view
    // then shows only the background).
    bool showPhotograph(const std::string& file, std::string* reason = nullptr);
    void clearPhotograph();
    bool showsPhotograph() const { return photoShown_; }

    // The meshes of the loaded model as converted for the device, in frame
    // order; the blended mesh is null until converted.
    std::size_t meshCount() const { return containers_.size(); }
    const vnqskin::BlendedMesh* blendedMesh(std::size_t i) const;
    bool meshIsSkinned(std::size_t i) const;
    // The shader (0 to 3) a skinned mesh is drawn with, -1 for a rigid one.
    int shaderOf(std::size_t i) const;
    bool softwareProcessing() const { return softwareProcessing_ != 0; }
    bool hasShaders() const { return vertexShaders_[0] != 0; }
    // The direction towards the light in view space.
    static vnq3d::Vec3 towardsLight();

    bool hasElement() const { return element_ != nullptr; }
    const ModelDrawElement* element() const { return element_.get(); }
    float radius() const { return element_ ? element_->radius : 1.0f; }
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return error_; }
    // The texture files of the last load that could not be read (path and
    // reason each); those materials are drawn untextured.
    const std::vector<std::string>& textureFaults() const { return textureFaults_; }

    vnq3d::Matrix worldRotation = vnq3d::identity();
    vnq3d::Matrix offset = vnq3d::identity();
    vnq3d::Matrix view = vnq3d::identity();

private:
    void setProjection();
    HRESULT createVertexShaders();
    void makeContainers(const ModelFrame& frame);
    HRESULT generateMesh(ModelMeshContainer& container);
    void releaseContainers();
    void drawBackground();
    void setTextureStage(void* texture);
    HRESULT drawFrame(const ModelFrame& frame);
    HRESULT drawMesh(ModelMeshContainer& container, const ModelFrame& frame);
    void setPalette(const ModelMeshContainer& container, const vnqskin::BoneCombination& combination,
                    const ModelFrame& frame);
    void setMaterialOf(const ModelMeshContainer& container, const ModelMaterial& material);
    ModelMeshContainer* containerOf(const ModelMesh& mesh);
    // A managed A8R8G8B8 texture of a picture file (BMP, PNG or JPEG); null
    // with the reason when the file is missing, unreadable or larger than
    // 2048 pixels a side.
    void* textureFromPicture(const std::string& path, UINT& width, UINT& height, std::string* reason);
    void loadTextures(const ModelFrame& frame);
    void drawQuad(void* texture, float left, float top, float right, float bottom);

    std::string path_;
    void* device_ = nullptr;
    DWORD startTime_ = 0;
    std::unique_ptr<ModelDrawElement> element_;
    void* backgroundTexture_ = nullptr;
    void* backgroundQuad_ = nullptr;
    DWORD vertexShaders_[4] = {0, 0, 0, 0};
    DWORD shaderVersion_ = 0;
    int softwareProcessing_ = 0;
    std::vector<std::unique_ptr<ModelMeshContainer>> containers_;
    void* photoTexture_ = nullptr;
    // The textures of the loaded model's materials by file name (null where
    // the picture could not be read: drawn untextured).
    std::vector<std::pair<std::string, void*>> textures_;
    void* textureFor(const std::string& file);
    void releaseTextures();
    UINT photoWidth_ = 0, photoHeight_ = 0;
    bool photoShown_ = false;
    UINT backWidth_ = 360, backHeight_ = 150;
    std::string error_;
    std::vector<std::string> textureFaults_;
};

// The process's one model.
VNQCSkinnedModel& theModel();
