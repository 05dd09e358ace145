// Skinned meshes made ready for indexed vertex blending: every vertex
// carries up to four bone slots (weights and one byte of palette index
// each), the faces are grouped into bone combinations whose bones fit one
// palette of vertex-shader constants, and the four skinning shaders with
// their vertex declarations read that layout.
#pragma once

#include "weaponbook/skinnedmodel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vnqskin {

// Vertex-format bits (values as published).
enum : std::uint32_t {
    FvfPositionMask = 0x00E,
    FvfXyz = 0x002,
    FvfXyzB1 = 0x006,
    FvfXyzB2 = 0x008,
    FvfXyzB3 = 0x00A,
    FvfXyzB4 = 0x00C,
    FvfNormal = 0x010,
    FvfTexCountMask = 0xF00,
    FvfTex1 = 0x100,
    FvfLastBetaUByte4 = 0x1000,
};

// The palette the shaders hold: from c9 on, three registers a matrix, up to
// c92.
inline constexpr std::uint32_t kMaxPalette = 28;
inline constexpr std::uint32_t kUnusedBone = 0xFFFFFFFFu;
inline constexpr int kPaletteRegister = 9;

// One run of faces drawn with one material and one palette: boneId[i] is
// the bone whose matrix goes into palette entry i (kUnusedBone where none).
struct BoneCombination {
    std::uint32_t attribId = 0;
    std::uint32_t faceStart = 0, faceCount = 0;
    std::uint32_t vertexStart = 0, vertexCount = 0;
    std::vector<std::uint32_t> boneId;
};

struct BlendedMesh {
    std::uint32_t fvf = 0;
    std::uint32_t vertexSize = 0;
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> vertices;  // vertexCount records of vertexSize bytes
    std::vector<std::uint32_t> indices;  // three a face, absolute vertex numbers
    std::vector<BoneCombination> combinations;
    std::uint32_t paletteSize = 0;
    // Bone numbers index the mesh's bones; the number equal to the bone
    // count stands for the frame that holds the mesh, which moves the
    // vertices no bone pulls.
    std::uint32_t boneCount = 0;
};

// Bytes of one vertex of a format, 0 for a format this layer does not lay
// out (positions other than XYZ and XYZB1-4, more than one texture set).
std::uint32_t vertexSizeOf(std::uint32_t fvf);
// Bones per vertex of a blended format: 1 for XYZ, else (position type − 3) / 2.
int influencesOf(std::uint32_t fvf);

// Converts a mesh (skinned or not) for a palette of paletteSize matrices
// (at most kMaxPalette). Each vertex keeps its four heaviest bones, their
// weights scaled to sum to 1; the layout is XYZBn | LASTBETA_UBYTE4 |
// NORMAL, with TEX1 when the mesh has texture coordinates. Normals are the
// faces' own (the models are faceted). False with error for a mesh that
// cannot be converted (a face needs more bones than the palette holds).
bool convertToIndexedBlended(const ModelMesh& mesh, std::uint32_t paletteSize, BlendedMesh& out, std::string& error);

// The same mesh in another layout: position, blend slots, normal and one
// texture set are copied where both formats have them; new ones are zero
// (texture coordinates) or one bone of full weight. False for a format
// vertexSizeOf does not lay out.
bool cloneToFvf(const BlendedMesh& in, std::uint32_t fvf, BlendedMesh& out);

// The skinning shader for n bones a vertex (1 to 4) and its declaration.
std::string skinningShaderText(int bones);
std::vector<std::uint32_t> skinningDeclaration(int bones);

}  // namespace vnqskin
