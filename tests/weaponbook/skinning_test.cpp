// Skinning on the device: the vertex-shader assembler against token streams
// worked out by hand from the published token format, the conversion into
// indexed blended meshes, and real frames drawn by Direct3D 8 compared with
// a CPU reckoning of the same pose.
#include "weaponbook/blendedmesh.h"
#include "weaponbook/d3d8api.h"
#include "weaponbook/modelmath.h"
#include "weaponbook/modelview.h"
#include "weaponbook/shaderasm.h"
#include "weaponbook/skinnedmodel.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

using namespace vnq3d;

namespace {

// ---- The assembler.

std::vector<std::uint32_t> assembled(const std::string& text)
{
    std::vector<std::uint32_t> tokens;
    std::string error;
    EXPECT_EQ(vnqshader::assemble(text, tokens, error), S_OK) << error;
    return tokens;
}

TEST(ShaderAssembler, InstructionsBecomeTheirTokens)
{
    // Parameter tokens: bit 31 set, register type in bits 28-30 (temp 0,
    // input 1, const 2, address 3, position out 4, colour out 5, texture
    // out 6), write mask in bits 16-19 or swizzle in bits 16-23 (two bits a
    // channel, x first; 0xE4 is xyzw), negation 1 << 24, relative 1 << 13.
    struct Case {
        const char* line;
        std::vector<std::uint32_t> tokens;
    } cases[] = {
        {"mov oPos, v0", {1, 0xC00F0000, 0x90E40000}},
        {"m4x3 r4.xyz, v0, c[a0.x + 9]", {21, 0x80070004, 0x90E40000, 0xA0E42009}},
        {"m3x3 r5.xyz, v3, c[9 + a0.x]", {23, 0x80070005, 0x90E40003, 0xA0E42009}},
        {"mad r0, r1.y, c8, r2", {4, 0x800F0000, 0x80550001, 0xA0E40008, 0x80E40002}},
        {"add r0.w, -r0.w, c0.x", {2, 0x80080000, 0x81FF0000, 0xA0000000}},
        // zyxw: 2 | 1 << 2 | 0 << 4 | 3 << 6 = 0xC6
        {"mul r1, v2.zyxw, c0.wwww", {5, 0x800F0001, 0x90C60002, 0xA0FF0000}},
        {"mov a0.x, r1.x", {1, 0xB0010000, 0x80000001}},
        {"MIN oD0, r0, c0.x", {10, 0xD00F0000, 0x80E40000, 0xA0000000}},
        {"mov oT0.xy, v4.xy", {1, 0xE0030000, 0x90540004}},  // xy is xyyy: 0 | 1<<2 | 1<<4 | 1<<6
        {"lit r1, r1", {16, 0x800F0001, 0x80E40001}},
        {"rsq r5.w, r5.w", {7, 0x80080005, 0x80FF0005}},
        {"m4x4 oPos, r4, c2", {20, 0xC00F0000, 0x80E40004, 0xA0E40002}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> want = {0xFFFE0101};
        want.insert(want.end(), c.tokens.begin(), c.tokens.end());
        want.push_back(0x0000FFFF);
        EXPECT_EQ(assembled(std::string("vs.1.1\n") + c.line + "\n"), want) << c.line;
    }
}

TEST(ShaderAssembler, CommentsAndBlankLinesAreSkipped)
{
    const std::vector<std::uint32_t> want = {0xFFFE0101, 1, 0xC00F0000, 0x90E40000, 0x0000FFFF};
    EXPECT_EQ(assembled("; a shader\n\n  VS.1.1  // version\nmov oPos, v0 ; straight through\n"), want);
    EXPECT_EQ(assembled("vs.1.1\r\nmov oPos, v0\r\n"), want);
}

TEST(ShaderAssembler, BadTextsAreRefusedWithTheirLine)
{
    struct Case {
        const char* text;
        const char* line;  // the line named in the message
    } cases[] = {
        {"mov oPos, v0\n", "1 行目"},                          // no version first
        {"", ""},                                              // nothing at all
        {"vs.1.1\nfoo r0, r1\n", "2 行目"},                     // unknown opcode
        {"vs.1.1\nmov r0, q1\n", "2 行目"},                     // unknown register
        {"vs.1.1\nmov r12, v0\n", "2 行目"},                    // past the temporaries
        {"vs.1.1\nmov r0, c96\n", "2 行目"},                    // past the constants
        {"vs.1.1\nmov v0, r0\n", "2 行目"},                     // inputs are read only
        {"vs.1.1\nadd r0, r1\n", "2 行目"},                     // an operand short
        {"vs.1.1\n\nmov r0, r1.xq\n", "3 行目"},                // bad swizzle
        {"vs.1.1\nmov r0.yx, r1\n", "2 行目"},                  // mask out of order
        {"vs.1.1\nadd r0, c1, c2\n", "2 行目"},                 // two constants
        {"vs.1.1\nadd a0.x, r0, r1\n", "2 行目"},               // the address only by mov
        {"vs.1.0\nmov r0, c[a0.x + 1]\n", "2 行目"},            // no address register in 1.0
        {"vs.1.1\nm4x4 oPos, r0, c93\n", "2 行目"},             // the matrix runs past c95
        {"vs.1.1\nmov r0, c[a0.x + 9\n", "2 行目"},             // unclosed bracket
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> tokens = {1, 2, 3};
        std::string error;
        EXPECT_EQ(vnqshader::assemble(c.text, tokens, error), E_FAIL) << c.text;
        EXPECT_TRUE(tokens.empty()) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ShaderAssembler, SkinningShadersReadTheirBonesThroughTheAddressRegister)
{
    for (int bones = 1; bones <= 4; ++bones) {
        const std::vector<std::uint32_t> t = assembled(vnqskin::skinningShaderText(bones));
        ASSERT_GT(t.size(), 2u);
        EXPECT_EQ(t.front(), vnqshader::kVersion11);
        EXPECT_EQ(t.back(), vnqshader::kEnd);
        int relative = 0, addressWrites = 0, weightReads = 0;
        for (std::uint32_t v : t) {
            if (!(v & 0x80000000u) || v == t.front()) continue;
            const std::uint32_t type = v >> 28 & 7;
            if (type == vnqshader::RegConst && (v & (1u << 13))) ++relative;
            if (type == vnqshader::RegAddress) ++addressWrites;
            if (type == vnqshader::RegInput && (v & 0x7FF) == 1) ++weightReads;
        }
        // Position and normal of each bone, one address load a bone.
        EXPECT_EQ(relative, 2 * bones) << bones;
        EXPECT_EQ(addressWrites, bones) << bones;
        // The weights register only when there is more than one bone.
        EXPECT_EQ(weightReads > 0, bones > 1) << bones;
        // The declaration names a weights register of bones - 1 floats.
        const std::vector<std::uint32_t> d = vnqskin::skinningDeclaration(bones);
        EXPECT_EQ(d.front(), 0x20000000u);
        EXPECT_EQ(d.back(), 0xFFFFFFFFu);
        EXPECT_EQ(d.size(), bones > 1 ? 7u : 6u);
    }
}

// ---- Meshes and their text files.

struct TestBone {
    std::string name;
    Matrix frame;  // the bone frame's own matrix (its pose)
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
};

struct TestMesh {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> material;  // one a triangle
    std::vector<std::array<float, 3>> colours;
    std::vector<TestBone> bones;
    Matrix holder = identity();
};

// A w by h grid of cells in the z = 0 plane, sx by sy, lower left at (x0, y0),
// each cell two clockwise triangles as seen from -z. Each cell has its own
// four corners when separate, else corners are shared.
void grid(TestMesh& m, int w, int h, float sx, float sy, float x0, float y0, bool separate)
{
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    if (!separate) {
        for (int j = 0; j <= h; ++j)
            for (int i = 0; i <= w; ++i) m.positions.push_back({x0 + sx * i, y0 + sy * j, 0});
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            std::uint32_t a, b, c, d;  // lower left, upper left, upper right, lower right
            if (separate) {
                a = static_cast<std::uint32_t>(m.positions.size());
                m.positions.push_back({x0 + sx * i, y0 + sy * j, 0});
                m.positions.push_back({x0 + sx * i, y0 + sy * (j + 1), 0});
                m.positions.push_back({x0 + sx * (i + 1), y0 + sy * (j + 1), 0});
                m.positions.push_back({x0 + sx * (i + 1), y0 + sy * j, 0});
                b = a + 1, c = a + 2, d = a + 3;
            } else {
                const auto row = static_cast<std::uint32_t>(w + 1);
                a = base + j * row + i, b = base + (j + 1) * row + i, c = b + 1, d = a + 1;
            }
            m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
            m.material.insert(m.material.end(), {0, 0});
        }
}

std::string numbers(const float* v, int n)
{
    std::string s;
    char b[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%s%.6f", i ? "," : "", v[i]);
        s += b;
    }
    return s;
}

std::string matrixText(const Matrix& m) { return numbers(&m.m[0][0], 16) + ";;"; }

std::string modelText(const TestMesh& m)
{
    std::string s = "xof 0302txt 0032\nFrame Holder {\n FrameTransformMatrix { " + matrixText(m.holder) + " }\n";
    s += " Mesh Body {\n  " + std::to_string(m.positions.size()) + ";\n";
    for (std::size_t i = 0; i < m.positions.size(); ++i)
        s += "  " + numbers(&m.positions[i].x, 3) + (i + 1 < m.positions.size() ? ";,\n" : ";;\n");
    s += "  " + std::to_string(m.triangles.size() / 3) + ";\n";
    for (std::size_t t = 0; t < m.triangles.size(); t += 3)
        s += "  3;" + std::to_string(m.triangles[t]) + "," + std::to_string(m.triangles[t + 1]) + "," +
             std::to_string(m.triangles[t + 2]) + (t + 3 < m.triangles.size() ? ";,\n" : ";;\n");
    s += "  MeshMaterialList { " + std::to_string(m.colours.size()) + "; " + std::to_string(m.material.size()) + "; ";
    for (std::size_t i = 0; i < m.material.size(); ++i) s += (i ? "," : "") + std::to_string(m.material[i]);
    s += ";\n";
    for (const auto& c : m.colours)
        s += "   Material { " + numbers(c.data(), 3) + ",1.0;; 0.0; 0.0,0.0,0.0;; 0.0,0.0,0.0;; }\n";
    s += "  }\n";
    for (const TestBone& b : m.bones) {
        s += "  SkinWeights { \"" + b.name + "\"; " + std::to_string(b.vertices.size()) + "; ";
        for (std::size_t i = 0; i < b.vertices.size(); ++i) s += (i ? "," : "") + std::to_string(b.vertices[i]);
        s += "; " + numbers(b.weights.data(), static_cast<int>(b.weights.size())) + "; ";
        s += matrixText(identity()) + " }\n";
    }
    s += " }\n";
    for (const TestBone& b : m.bones)
        s += " Frame " + b.name + " { FrameTransformMatrix { " + matrixText(b.frame) + " } }\n";
    s += "}\n";
    return s;
}

ModelMesh readMesh(const TestMesh& m, ModelDrawElement& e);

// The test mesh read from its text and converted for the whole palette.
bool converted(const TestMesh& t, vnqskin::BlendedMesh& b)
{
    ModelDrawElement e;
    const ModelMesh mesh = readMesh(t, e);
    std::string error;
    const bool done = vnqskin::convertToIndexedBlended(mesh, vnqskin::kMaxPalette, b, error);
    EXPECT_TRUE(done) << error;
    return done;
}

ModelMesh readMesh(const TestMesh& m, ModelDrawElement& e)
{
    std::string error;
    EXPECT_EQ(parseModelText(modelText(m), "skin.x", e, error), S_OK) << error;
    if (!e.root || e.root->children.empty() || e.root->children[0]->meshes.empty()) return {};
    return e.root->children[0]->meshes[0];
}

// Where a vertex goes, worked out here from the test's own bones: the
// weighted sum of the position moved by each bone frame (bone offsets are
// identity; bone frames hang below the holder frame).
Vec3 posedByHand(const TestMesh& m, std::uint32_t v)
{
    Vec3 sum;
    float total = 0;
    for (const TestBone& b : m.bones)
        for (std::size_t k = 0; k < b.vertices.size(); ++k)
            if (b.vertices[k] == v) {
                const Matrix& f = b.frame;
                const Matrix& h = m.holder;
                const Vec3& p = m.positions[v];
                // p × frame × holder, written out for an affine pair.
                Vec3 q{p.x * f.m[0][0] + p.y * f.m[1][0] + p.z * f.m[2][0] + f.m[3][0],
                       p.x * f.m[0][1] + p.y * f.m[1][1] + p.z * f.m[2][1] + f.m[3][1],
                       p.x * f.m[0][2] + p.y * f.m[1][2] + p.z * f.m[2][2] + f.m[3][2]};
                q = {q.x * h.m[0][0] + q.y * h.m[1][0] + q.z * h.m[2][0] + h.m[3][0],
                     q.x * h.m[0][1] + q.y * h.m[1][1] + q.z * h.m[2][1] + h.m[3][1],
                     q.x * h.m[0][2] + q.y * h.m[1][2] + q.z * h.m[2][2] + h.m[3][2]};
                sum = {sum.x + b.weights[k] * q.x, sum.y + b.weights[k] * q.y, sum.z + b.weights[k] * q.z};
                total += b.weights[k];
            }
    if (total == 0) {
        const Matrix& h = m.holder;
        const Vec3& p = m.positions[v];
        return {p.x * h.m[0][0] + p.y * h.m[1][0] + p.z * h.m[2][0] + h.m[3][0],
                p.x * h.m[0][1] + p.y * h.m[1][1] + p.z * h.m[2][1] + h.m[3][1],
                p.x * h.m[0][2] + p.y * h.m[1][2] + p.z * h.m[2][2] + h.m[3][2]};
    }
    return sum;
}

// Bones per vertex n: a 4 by 2 grid of shared corners; corner v is pulled
// by bones (v + k) mod (n + 1) for k below n, weights 1, 2, .. n (scaled to
// sum 1), each bone frame shifted its own way in x and y.
TestMesh blendedGrid(int n)
{
    TestMesh m;
    grid(m, 4, 2, 0.5f, 0.5f, -1.0f, -0.5f, false);
    m.colours = {{0.8f, 0.4f, 0.2f}};
    const int boneCount = n + 1;
    for (int b = 0; b < boneCount; ++b) {
        TestBone bone;
        bone.name = "Bone" + std::to_string(b);
        bone.frame = translation(0.12f * static_cast<float>(b) - 0.2f, 0.09f * static_cast<float>(b % 3) - 0.1f, 0);
        m.bones.push_back(bone);
    }
    const float total = static_cast<float>(n * (n + 1)) / 2.0f;
    for (std::uint32_t v = 0; v < m.positions.size(); ++v)
        for (int k = 0; k < n; ++k) {
            TestBone& bone = m.bones[(v + k) % boneCount];
            bone.vertices.push_back(v);
            bone.weights.push_back(static_cast<float>(k + 1) / total);
        }
    return m;
}

// A row of separate cells, each moved up or down by its own bone: more
// bones than one palette holds.
TestMesh staircase(int cells)
{
    TestMesh m;
    grid(m, cells, 1, 2.0f / static_cast<float>(cells), 0.5f, -1.0f, -0.25f, true);
    m.colours = {{0.3f, 0.7f, 0.9f}};
    for (int c = 0; c < cells; ++c) {
        TestBone bone;
        bone.name = "Step" + std::to_string(c);
        bone.frame = translation(0, 0.02f * static_cast<float>(c % 10) - 0.1f, 0);
        for (std::uint32_t k = 0; k < 4; ++k) {
            bone.vertices.push_back(static_cast<std::uint32_t>(4 * c) + k);
            bone.weights.push_back(1.0f);
        }
        m.bones.push_back(bone);
    }
    return m;
}

// Reads the blended vertex v back from the published layout: position,
// n - 1 weights, four index bytes, normal.
struct Slot {
    std::uint32_t paletteEntry;
    float weight;
};
std::vector<Slot> slotsOf(const vnqskin::BlendedMesh& b, std::uint32_t v, int n, Vec3& position)
{
    const std::uint8_t* at = &b.vertices[static_cast<std::size_t>(v) * b.vertexSize];
    std::memcpy(&position, at, 12);
    std::vector<Slot> slots;
    float sum = 0;
    for (int k = 0; k < n; ++k) {
        float w = 0;
        if (k < n - 1) std::memcpy(&w, at + 12 + 4 * k, 4);
        else w = 1 - sum;
        sum += w;
        slots.push_back({at[12 + 4 * (n - 1) + k], w});
    }
    return slots;
}

TEST(BlendedMesh, EachVertexKeepsItsBonesAndWeights)
{
    for (int n = 1; n <= 4; ++n) {
        const TestMesh t = blendedGrid(n);
        vnqskin::BlendedMesh b;
        ASSERT_TRUE(converted(t, b));
        // XYZB1..4 with the index bytes last, a normal, no texture.
        EXPECT_EQ(b.fvf, (0x6u + 2u * static_cast<unsigned>(n - 1)) | 0x1000u | 0x10u) << n;
        EXPECT_EQ(b.vertexSize, 12u + 4u * static_cast<unsigned>(n) + 12u) << n;
        EXPECT_EQ(vnqskin::influencesOf(b.fvf), n);
        ASSERT_EQ(b.combinations.size(), 1u);
        EXPECT_EQ(b.indices.size(), t.triangles.size());
        // Every drawn corner is the source corner with the same bones.
        for (std::size_t i = 0; i < b.indices.size(); ++i) {
            Vec3 p;
            const std::vector<Slot> slots = slotsOf(b, b.indices[i], n, p);
            const std::uint32_t source = t.triangles[i];
            EXPECT_FLOAT_EQ(p.x, t.positions[source].x);
            EXPECT_FLOAT_EQ(p.y, t.positions[source].y);
            std::vector<float> byBone(t.bones.size(), 0.0f);
            for (const Slot& s : slots) {
                ASSERT_LT(s.paletteEntry, b.paletteSize);
                const std::uint32_t bone = b.combinations[0].boneId[s.paletteEntry];
                ASSERT_LT(bone, t.bones.size());
                byBone[bone] += s.weight;
            }
            for (std::size_t k = 0; k < t.bones.size(); ++k) {
                float want = 0;
                for (std::size_t j = 0; j < t.bones[k].vertices.size(); ++j)
                    if (t.bones[k].vertices[j] == source) want += t.bones[k].weights[j];
                EXPECT_NEAR(byBone[k], want, 1e-5f) << "n " << n << " corner " << i << " bone " << k;
            }
        }
    }
}

TEST(BlendedMesh, AVertexKeepsItsFourHeaviestBones)
{
    TestMesh t;
    grid(t, 1, 1, 1, 1, 0, 0, false);
    t.colours = {{1, 1, 1}};
    const float w[5] = {0.05f, 0.3f, 0.1f, 0.4f, 0.15f};  // the lightest (bone 0) is dropped
    for (int b = 0; b < 5; ++b) t.bones.push_back({"B" + std::to_string(b), identity(), {0, 1, 2, 3}, {w[b], w[b], w[b], w[b]}});
    vnqskin::BlendedMesh b;
    ASSERT_TRUE(converted(t, b));
    EXPECT_EQ(vnqskin::influencesOf(b.fvf), 4);
    Vec3 p;
    const std::vector<Slot> slots = slotsOf(b, 0, 4, p);
    float byBone[5] = {};
    for (const Slot& s : slots) byBone[b.combinations[0].boneId[s.paletteEntry]] += s.weight;
    EXPECT_NEAR(byBone[0], 0.0f, 1e-6f);
    for (int k = 1; k < 5; ++k) EXPECT_NEAR(byBone[k], w[k] / 0.95f, 1e-5f) << k;
}

TEST(BlendedMesh, MoreBonesThanThePaletteAreSplitIntoCombinations)
{
    const TestMesh t = staircase(40);
    vnqskin::BlendedMesh b;
    ASSERT_TRUE(converted(t, b));
    EXPECT_EQ(b.paletteSize, 28u);
    ASSERT_EQ(b.combinations.size(), 2u);  // 40 bones: 28 and 12
    std::uint32_t faces = 0;
    std::set<std::uint32_t> bonesSeen;
    for (const vnqskin::BoneCombination& c : b.combinations) {
        EXPECT_EQ(c.faceStart, faces);
        faces += c.faceCount;
        ASSERT_EQ(c.boneId.size(), 28u);
        for (std::uint32_t f = c.faceStart; f < c.faceStart + c.faceCount; ++f)
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t v = b.indices[3 * f + k];
                EXPECT_GE(v, c.vertexStart);
                EXPECT_LT(v, c.vertexStart + c.vertexCount);
                Vec3 p;
                const std::uint32_t bone = c.boneId[slotsOf(b, v, 1, p)[0].paletteEntry];
                ASSERT_NE(bone, vnqskin::kUnusedBone);
                // The cell of this corner is the bone's own.
                const int cell = static_cast<int>(std::floor((p.x + 1.0f) / 0.05f + 1e-3f));
                EXPECT_TRUE(static_cast<int>(bone) == cell || static_cast<int>(bone) == cell - 1) << bone << " " << cell;
                bonesSeen.insert(bone);
            }
    }
    EXPECT_EQ(faces, 80u);
    EXPECT_EQ(bonesSeen.size(), 40u);
}

TEST(BlendedMesh, MeshesThatCannotBeConvertedAreRefusedAndLeaveTheTargetAlone)
{
    const TestMesh t = blendedGrid(3);  // each face: up to 4 bones
    ModelDrawElement e;
    const ModelMesh good = readMesh(t, e);
    ModelMesh outOfRange = good, shortMaterials = good;
    outOfRange.triangles[4] = static_cast<std::uint32_t>(good.positions.size());
    shortMaterials.triangleMaterial.pop_back();
    struct Case {
        const char* what;
        const ModelMesh* mesh;
        std::uint32_t palette;
        const char* named;
    } cases[] = {
        {"a face needs more bones than the palette", &good, 2, "パレット"},
        {"a corner past the vertices", &outOfRange, vnqskin::kMaxPalette, "範囲外"},
        {"materials for fewer faces", &shortMaterials, vnqskin::kMaxPalette, "材質"},
    };
    for (const Case& c : cases) {
        vnqskin::BlendedMesh b;
        b.vertexCount = 77;
        std::string error;
        EXPECT_FALSE(vnqskin::convertToIndexedBlended(*c.mesh, c.palette, b, error)) << c.what;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(b.vertexCount, 77u) << c.what;
        EXPECT_TRUE(b.combinations.empty()) << c.what;
    }
}

TEST(BlendedMesh, CloneAddsTextureCoordinatesAndDropsBlending)
{
    const TestMesh t = blendedGrid(2);
    vnqskin::BlendedMesh b;
    ASSERT_TRUE(converted(t, b));
    const std::uint32_t textured = b.fvf | vnqskin::FvfTex1;
    vnqskin::BlendedMesh c;
    ASSERT_TRUE(vnqskin::cloneToFvf(b, textured, c));
    EXPECT_EQ(c.vertexSize, b.vertexSize + 8);
    EXPECT_EQ(c.indices, b.indices);
    for (std::uint32_t v = 0; v < b.vertexCount; ++v) {
        const std::uint8_t* from = &b.vertices[v * b.vertexSize];
        const std::uint8_t* to = &c.vertices[v * c.vertexSize];
        EXPECT_EQ(std::memcmp(from, to, b.vertexSize), 0) << v;
        const float zero[2] = {0, 0};
        EXPECT_EQ(std::memcmp(to + b.vertexSize, zero, 8), 0) << v;
    }
    vnqskin::BlendedMesh rigid;
    ASSERT_TRUE(vnqskin::cloneToFvf(b, vnqskin::FvfXyz | vnqskin::FvfNormal, rigid));
    EXPECT_EQ(rigid.vertexSize, 24u);
    for (std::uint32_t v = 0; v < b.vertexCount; ++v) {
        // Position then normal; the blend slots are gone.
        EXPECT_EQ(std::memcmp(&rigid.vertices[v * 24], &b.vertices[v * b.vertexSize], 12), 0);
        EXPECT_EQ(std::memcmp(&rigid.vertices[v * 24 + 12], &b.vertices[v * b.vertexSize + 20], 12), 0);
    }
    EXPECT_FALSE(vnqskin::cloneToFvf(b, 0x004 /* pre-transformed */, c));
}

// ---- Drawn by the device.

constexpr int kW = 360, kH = 150;

struct TestDevice {
    HWND window = nullptr;
    void* direct3D = nullptr;
    void* device = nullptr;

    TestDevice()
    {
        using namespace d3d8;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VNQ_SKIN_TEST";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, kW, kH, nullptr, nullptr, wc.hInstance, nullptr);
        direct3D = create();
        if (!direct3D || !window) return;
        DisplayMode mode{};
        if (FAILED(call(direct3D, D3DGetAdapterDisplayMode, 0u, &mode))) return;
        PresentParameters p = windowedParameters(mode.format, window);
        // Mixed processing: the same device blends in hardware or software.
        call(direct3D, D3DCreateDevice, 0u, std::uint32_t{DeviceHal}, window,
             DWORD{CreateMixedVertexProcessing | CreateMultithreaded}, &p, &device);
    }
    ~TestDevice()
    {
        d3d8::release(device);
        d3d8::release(direct3D);
        if (window) DestroyWindow(window);
    }

    std::vector<std::uint32_t> frame(VNQCSkinnedModel& model)
    {
        using namespace d3d8;
        call(device, DevClear, DWORD{0}, static_cast<const void*>(nullptr), DWORD{ClearTarget | ClearZBuffer},
             DWORD{0xFF000000}, 1.0f, DWORD{0});
        call(device, DevBeginScene);
        EXPECT_EQ(model.render(), S_OK);
        call(device, DevEndScene);
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(readDeviceBackBuffer(device, pixels, w, h));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        return pixels;
    }
};

TestDevice& testDevice()
{
    static TestDevice d;
    return d;
}

constexpr float kDistance = 4.0f;

// The pixel of a view-space point, by the lens of the view: a quarter-turn
// field of view, the view's aspect, pixel (0, 0) at the upper left.
void toPixel(const Vec3& p, float& x, float& y)
{
    const float t = std::tan(0.7853982f / 2);
    const float nx = p.x / (p.z * t * (static_cast<float>(kW) / kH)), ny = p.y / (p.z * t);
    x = (nx + 1) / 2 * kW;
    y = (1 - ny) / 2 * kH;
}

struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

Box expectedBox(const TestMesh& t)
{
    Box b;
    for (std::uint32_t v : t.triangles) {
        Vec3 p = posedByHand(t, v);
        p.z += kDistance;
        float x, y;
        toPixel(p, x, y);
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
    return b;
}

// The pixels that the model changed from the empty frame.
Box drawnBox(const std::vector<std::uint32_t>& empty, const std::vector<std::uint32_t>& drawn)
{
    Box b;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (empty[y * kW + x] != drawn[y * kW + x]) {
                b.left = std::min(b.left, static_cast<float>(x)), b.right = std::max(b.right, static_cast<float>(x + 1));
                b.top = std::min(b.top, static_cast<float>(y)), b.bottom = std::max(b.bottom, static_cast<float>(y + 1));
            }
    return b;
}

// The lit colour of a face turned to the camera (view-space normal (0, 0,
// -1)): diffuse × (|n · l| + a quarter ambient), clamped to 1. The light
// lies along the line of sight (towards (0, 0, 1)): |n · l| = 1, and
// (0.8, 0.4, 0.2) comes out as (255, 128, 64).
std::uint32_t litColour(const std::array<float, 3>& diffuse)
{
    const Vec3 l = VNQCSkinnedModel::towardsLight();
    const float share = std::fabs(-l.z) + 0.25f;
    std::uint32_t c = 0;
    for (int k = 0; k < 3; ++k)
        c = c << 8 | static_cast<std::uint32_t>(std::lround(std::min(1.0f, diffuse[k] * share) * 255));
    return c;
}

void expectColourNear(std::uint32_t got, std::uint32_t want, const std::string& what)
{
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>(got >> shift & 255), static_cast<int>(want >> shift & 255), 6)
            << what << std::hex << " got " << got << " want " << want;
}

struct DrawCase {
    std::string name;
    std::function<TestMesh()> make;
    int shader;  // -1 for a rigid mesh
    std::size_t combinations;
    DWORD shaderVersion;
    std::vector<std::uint32_t> probeCells = {};
};

void drawAndCompare(const DrawCase& c)
{
    TestDevice& d = testDevice();
    ASSERT_NE(d.device, nullptr) << "no Direct3D device";
    const TestMesh t = c.make();
    TempDir folder;
    const std::string text = modelText(t);
    const std::string path = folder.write(c.name + ".x", std::vector<std::uint8_t>(text.begin(), text.end()));
    VNQCSkinnedModel empty, model;
    ASSERT_EQ(empty.init(0, d.device, c.shaderVersion), S_OK) << empty.lastError();
    ASSERT_EQ(model.init(0, d.device, c.shaderVersion), S_OK) << model.lastError();
    ASSERT_EQ(model.load(path.c_str()), S_OK) << model.lastError();
    EXPECT_EQ(model.softwareProcessing(), c.shaderVersion < vnqshader::kVersion11);
    ASSERT_EQ(model.meshCount(), 1u);
    ASSERT_NE(model.blendedMesh(0), nullptr) << model.lastError();
    EXPECT_EQ(model.shaderOf(0), c.shader) << c.name;
    EXPECT_EQ(model.blendedMesh(0)->combinations.size(), c.combinations) << c.name;
    model.view = translation(0, 0, kDistance);
    const std::vector<std::uint32_t> background = d.frame(empty);
    const std::vector<std::uint32_t> pixels = d.frame(model);
    const Box want = expectedBox(t), got = drawnBox(background, pixels);
    EXPECT_NEAR(got.left, want.left, 1.5f) << c.name;
    EXPECT_NEAR(got.right, want.right, 1.5f) << c.name;
    EXPECT_NEAR(got.top, want.top, 1.5f) << c.name;
    EXPECT_NEAR(got.bottom, want.bottom, 1.5f) << c.name;
    // The middle of the model shows the lit colour of its face.
    const int cx = static_cast<int>((want.left + want.right) / 2), cy = static_cast<int>((want.top + want.bottom) / 2);
    expectColourNear(pixels[cy * kW + cx], litColour(t.colours[0]), c.name);
    // Separate cells: the top of each probed cell where its own bone put it.
    for (std::uint32_t cell : c.probeCells) {
        Vec3 upper = posedByHand(t, 4 * cell + 1), right = posedByHand(t, 4 * cell + 2);
        upper.z += kDistance, right.z += kDistance;
        float x0, y0, x1, y1;
        toPixel(upper, x0, y0);
        toPixel(right, x1, y1);
        const int column = static_cast<int>((x0 + x1) / 2);
        int top = -1;
        for (int y = 0; y < kH && top < 0; ++y)
            if (pixels[y * kW + column] != background[y * kW + column]) top = y;
        EXPECT_NEAR(static_cast<float>(top), y0, 1.5f) << c.name << " cell " << cell;
    }
    model.releaseAll();
    empty.releaseAll();
    EXPECT_EQ(model.meshCount(), 0u);
    if (::testing::Test::HasFailure()) {
        // The frame, for a look at what went wrong.
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        const std::string out = std::string(base) + "vnq_skin_" + c.name + ".ppm";
        if (FILE* f = std::fopen(out.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", kW, kH);
            for (std::uint32_t p : pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
    }
}

// A rigid panel of two cells placed by its frame.
TestMesh rigidPanel(const Matrix& holder)
{
    TestMesh m;
    grid(m, 2, 1, 0.6f, 0.6f, -0.6f, -0.3f, false);
    m.colours = {{0.2f, 0.9f, 0.5f}};
    m.holder = holder;
    return m;
}

TEST(SkinnedDrawing, BlendedPosesMatchTheirReckoningOnTheDevice)
{
    const DWORD hardware = vnqshader::kVersion11, software = 0;
    const DrawCase cases[] = {
        {"one", [] { return blendedGrid(1); }, 0, 1, hardware},
        {"two", [] { return blendedGrid(2); }, 1, 1, hardware},
        {"three", [] { return blendedGrid(3); }, 2, 1, hardware},
        {"four", [] { return blendedGrid(4); }, 3, 1, hardware},
        {"stairs", [] { return staircase(40); }, 0, 2, hardware, {3, 17, 30, 38}},
        {"software", [] { return blendedGrid(3); }, 2, 1, software},
        {"rigid", [] { return rigidPanel(translation(0.3f, 0.2f, 0.5f)); }, -1, 1, hardware},
        // Mirrored in depth, the faces turn their backs to the camera: both
        // sides are lit alike, by the shaders and by the fixed lights.
        {"turned", [] {
             TestMesh m = blendedGrid(2);
             m.holder = scaling(1, 1, -1);
             return m;
         }, 1, 1, hardware},
        {"turnedRigid", [] { return rigidPanel(scaling(1, 1, -1)); }, -1, 1, hardware},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        drawAndCompare(c);
    }
}

TEST(SkinnedDrawing, FacesWoundTheOtherWayAreCulled)
{
    TestDevice& d = testDevice();
    ASSERT_NE(d.device, nullptr) << "no Direct3D device";
    // The same panels, rigid and skinned, as the camera sees them
    // clockwise, and with each triangle's corners the other way round.
    for (bool skinned : {false, true}) {
        TestMesh front = skinned ? blendedGrid(2) : rigidPanel(identity());
        TestMesh back = front;
        for (std::size_t i = 0; i + 2 < back.triangles.size(); i += 3) std::swap(back.triangles[i + 1], back.triangles[i + 2]);
        TempDir folder;
        VNQCSkinnedModel empty;
        ASSERT_EQ(empty.init(0, d.device), S_OK) << empty.lastError();
        const std::vector<std::uint32_t> background = d.frame(empty);
        int changed[2] = {0, 0};
        int k = 0;
        for (const TestMesh* t : {&front, &back}) {
            const std::string text = modelText(*t);
            const std::string path = folder.write(std::to_string(k) + ".x", std::vector<std::uint8_t>(text.begin(), text.end()));
            VNQCSkinnedModel model;
            ASSERT_EQ(model.init(0, d.device), S_OK) << model.lastError();
            ASSERT_EQ(model.load(path.c_str()), S_OK) << model.lastError();
            model.view = translation(0, 0, kDistance);
            const std::vector<std::uint32_t> pixels = d.frame(model);
            for (std::size_t i = 0; i < pixels.size(); ++i) changed[k] += pixels[i] != background[i];
            model.releaseAll();
            ++k;
        }
        empty.releaseAll();
        EXPECT_GT(changed[0], 200) << "skinned " << skinned << ": the front faces are drawn";
        EXPECT_EQ(changed[1], 0) << "skinned " << skinned << ": the faces turned away are culled";
    }
}

TEST(SkinnedDrawing, WithoutAModelOnlyTheBackgroundIsDrawn)
{
    TestDevice& d = testDevice();
    ASSERT_NE(d.device, nullptr) << "no Direct3D device";
    VNQCSkinnedModel model;
    ASSERT_EQ(model.init(0, d.device), S_OK) << model.lastError();
    EXPECT_TRUE(model.hasShaders());
    const std::vector<std::uint32_t> pixels = d.frame(model);
    // The background covers the whole view: no pixel keeps the black clear.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 0);
    model.releaseAll();
}

}  // namespace
