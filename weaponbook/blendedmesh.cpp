/*
 * Turns a model's mesh into vertex records that carry their own bone slots, and writes the shader
 * text and declaration that read them. convertToIndexedBlended collects each vertex's bones, works
 * out the format and palette size, then splits the faces into combinations and packs the vertices
 * combination by combination. layoutOf supplies the byte offsets for both packing and cloneToFvf,
 * and skinningDeclaration lists the same fields in the same order, so a change to one must be made
 * in the other. Weights are stored for one slot fewer than the bones; the shader works out the
 * last.
 */
#include "weaponbook/blendedmesh.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

using namespace vnq3d;

namespace vnqskin {

namespace {

struct Influence {
    std::uint32_t bone;
    float weight;
};

// Byte offsets within one vertex, in the order position, weights, indices, normal, texture. With
// four slots, a normal and a texture set, the weights start at 12, indices at 24, normal at 28 and
// texture at 40, and the size is 48.
struct Layout {
    int slots = 0;  // blend slots (bones a vertex); 0 for a plain position
    bool normal = false;
    bool tex = false;
    std::uint32_t weightsAt = 12, indicesAt = 12, normalAt = 12, texAt = 12, size = 12;
};

// Fills l and returns true for a format that can be laid out. On false l may be partly filled and
// must not be used. A plain position with index bytes is refused, and so is a blended one without
// them.
bool layoutOf(std::uint32_t fvf, Layout& l)
{
    const std::uint32_t position = fvf & FvfPositionMask;
    const std::uint32_t texSets = (fvf & FvfTexCountMask) >> 8;
    if (texSets > 1) return false;
    if (position == FvfXyz) {
        if (fvf & FvfLastBetaUByte4) return false;
        l.slots = 0;
    } else if (position >= FvfXyzB1 && position <= FvfXyzB4) {
        // The last of the position's extra values holds the four index bytes.
        if (!(fvf & FvfLastBetaUByte4)) return false;
        // The position codes go up in twos and the division drops the half: 6 gives 1 slot, 8
        // gives 2, 10 gives 3 and 12 gives 4.
        l.slots = static_cast<int>(position - 3) / 2;
    } else {
        return false;
    }
    l.normal = (fvf & FvfNormal) != 0;
    l.tex = texSets == 1;
    l.weightsAt = 12;
    l.indicesAt = 12 + 4 * static_cast<std::uint32_t>(l.slots > 0 ? l.slots - 1 : 0);
    l.normalAt = l.slots > 0 ? l.indicesAt + 4 : 12;
    l.texAt = l.normalAt + (l.normal ? 12 : 0);
    l.size = l.texAt + (l.tex ? 8 : 0);
    return true;
}

// Goes through memcpy because the target is a byte buffer, where floats may not be written through
// a cast pointer.
void put(std::uint8_t* at, const void* value, std::size_t bytes) { std::memcpy(at, value, bytes); }

// Each vertex's bones, heaviest first, at most four, weights summing to 1;
// a vertex no bone pulls follows the holding frame (bone number `holder`).
std::vector<std::vector<Influence>> influences(const ModelMesh& mesh, std::uint32_t holder)
{
    std::vector<std::vector<Influence>> all(mesh.positions.size());
    for (std::size_t b = 0; b < mesh.bones.size(); ++b) {
        const ModelBone& bone = mesh.bones[b];
        // The shorter of the two lists sets the limit, and entries with a vertex number out of
        // range or no positive weight are passed over.
        for (std::size_t k = 0; k < bone.vertices.size() && k < bone.weights.size(); ++k)
            if (bone.vertices[k] < all.size() && bone.weights[k] > 0)
                all[bone.vertices[k]].push_back({static_cast<std::uint32_t>(b), bone.weights[k]});
    }
    for (auto& list : all) {
        // The sort is stable, so bones of equal weight keep the mesh's order and the same mesh
        // gives the same result each time.
        std::stable_sort(list.begin(), list.end(), [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
        if (list.size() > 4) list.resize(4);
        float sum = 0;
        for (const Influence& i : list) sum += i.weight;
        if (list.empty() || sum <= 0) {
            list.assign(1, Influence{holder, 1.0f});
            continue;
        }
        // Scaling comes after the cut to four. Weights 0.4, 0.3, 0.1, 0.1, 0.1 lose the last one,
        // and the others are divided by 0.9. The shader relies on the sum of 1 to find the weight
        // that is not stored.
        for (Influence& i : list) i.weight /= sum;
    }
    return all;
}

}  // namespace

std::uint32_t vertexSizeOf(std::uint32_t fvf)
{
    Layout l;
    return layoutOf(fvf, l) ? l.size : 0;
}

// Expects a format that layoutOf accepts; the position type is not checked here.
int influencesOf(std::uint32_t fvf)
{
    const std::uint32_t position = fvf & FvfPositionMask;
    if (position == FvfXyz) return 1;
    return static_cast<int>(position - 3) / 2;
}

// The result is built aside and moved into out at the end, so a failed conversion leaves out as it
// was.
bool convertToIndexedBlended(const ModelMesh& mesh, std::uint32_t paletteSize, BlendedMesh& out, std::string& error)
{
    const auto holder = static_cast<std::uint32_t>(mesh.bones.size());
    const std::size_t faces = mesh.triangles.size() / 3;
    if (faces != mesh.triangleMaterial.size()) {
        error = "メッシュの面と材質の数が合いません";
        return false;
    }
    // Must come before the loops below, which index positions and influences by these numbers
    // without another test.
    for (std::uint32_t v : mesh.triangles)
        if (v >= mesh.positions.size()) {
            error = "メッシュの頂点番号が範囲外です";
            return false;
        }
    const std::vector<std::vector<Influence>> influence = influences(mesh, holder);

    // The bones each face needs, and how many the palette must take.
    std::vector<std::vector<std::uint32_t>> faceBones(faces);
    // One place more than there are bones, for the holder's number.
    std::vector<char> boneUsed(holder + 1, 0);
    int slots = 1;
    for (std::size_t f = 0; f < faces; ++f) {
        auto& set = faceBones[f];
        for (int k = 0; k < 3; ++k)
            for (const Influence& i : influence[mesh.triangles[3 * f + k]]) {
                if (std::find(set.begin(), set.end(), i.bone) == set.end()) set.push_back(i.bone);
                boneUsed[i.bone] = 1;
                slots = std::max(slots, static_cast<int>(influence[mesh.triangles[3 * f + k]].size()));
            }
    }
    const auto usedBones = static_cast<std::uint32_t>(std::count(boneUsed.begin(), boneUsed.end(), 1));
    // The palette is no larger than the bones in use: a request for 50 with 12 bones used gives
    // 12. A mesh without faces uses none and still gets a palette of 1.
    const std::uint32_t palette = std::max<std::uint32_t>(1, std::min({paletteSize, kMaxPalette, usedBones}));
    for (const auto& set : faceBones)
        if (set.size() > palette) {
            error = "1 つの面が " + std::to_string(set.size()) + " 個のボーンに動かされ、パレットの " +
                    std::to_string(palette) + " 個に収まりません";
            return false;
        }

    BlendedMesh result;
    // The slot count is the largest that a vertex used by a face needs: 3 slots give 6 + 4 = 10,
    // which is FvfXyzB3.
    result.fvf = (FvfXyzB1 + 2 * static_cast<std::uint32_t>(slots - 1)) | FvfLastBetaUByte4 | FvfNormal;
    const bool mapped = mesh.textureCoords.size() == 2 * mesh.positions.size();
    if (mapped) result.fvf |= FvfTex1;
    Layout l;
    layoutOf(result.fvf, l);
    result.vertexSize = l.size;
    result.paletteSize = palette;
    result.boneCount = holder + 1;

    // Faces of one material go together; within it, each combination takes
    // every remaining face whose bones still fit its palette.
    std::uint32_t attributes = 0;
    for (std::uint32_t m : mesh.triangleMaterial) attributes = std::max(attributes, m + 1);
    std::vector<char> placed(faces, 0);
    for (std::uint32_t attribute = 0; attribute < attributes; ++attribute) {
        // Each pass makes one combination. The first face still waiting fits the empty palette, so
        // every pass before the last places at least one face and the loop ends.
        for (;;) {
            BoneCombination c;
            c.attribId = attribute;
            c.faceStart = static_cast<std::uint32_t>(result.indices.size() / 3);
            c.vertexStart = result.vertexCount;
            std::vector<std::uint32_t> bones;
            // Starts empty for each combination, since the index bytes in a vertex hold for one
            // palette only. The face normal is part of the key, so a corner is shared between
            // faces only where their normals are equal.
            std::map<std::tuple<std::uint32_t, float, float, float>, std::uint32_t> made;
            for (std::size_t f = 0; f < faces; ++f) {
                if (placed[f] || mesh.triangleMaterial[f] != attribute) continue;
                std::size_t extra = 0;
                for (std::uint32_t b : faceBones[f])
                    if (std::find(bones.begin(), bones.end(), b) == bones.end()) ++extra;
                // With a palette of 4 and faces needing bones {0,1,2}, {3,4} and {1,3}, the first
                // pass takes the first and third faces; the second would make five bones and waits
                // for the next pass.
                if (bones.size() + extra > palette) continue;
                for (std::uint32_t b : faceBones[f])
                    if (std::find(bones.begin(), bones.end(), b) == bones.end()) bones.push_back(b);
                placed[f] = 1;
                const Vec3& a = mesh.positions[mesh.triangles[3 * f]];
                const Vec3& b = mesh.positions[mesh.triangles[3 * f + 1]];
                const Vec3& d = mesh.positions[mesh.triangles[3 * f + 2]];
                // Clockwise faces are the front ones: this cross product points out.
                const Vec3 n = normalize(cross({b.x - a.x, b.y - a.y, b.z - a.z}, {d.x - a.x, d.y - a.y, d.z - a.z}));
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t source = mesh.triangles[3 * f + k];
                    const auto key = std::make_tuple(source, n.x, n.y, n.z);
                    auto found = made.find(key);
                    if (found == made.end()) {
                        found = made.emplace(key, result.vertexCount++).first;
                        result.vertices.resize(static_cast<std::size_t>(result.vertexCount) * l.size, 0);
                        // Taken after the resize, which may move the buffer.
                        std::uint8_t* at = &result.vertices[static_cast<std::size_t>(found->second) * l.size];
                        put(at, &mesh.positions[source], 12);
                        std::uint8_t index[4] = {0, 0, 0, 0};
                        const auto& list = influence[source];
                        for (std::size_t s = 0; s < list.size(); ++s) {
                            // The face's bones were added to the list above, so the search
                            // succeeds, and the position is below kMaxPalette and fits a byte.
                            // Bones are only appended, so indices already written stay right.
                            index[s] = static_cast<std::uint8_t>(std::find(bones.begin(), bones.end(), list[s].bone) -
                                                                 bones.begin());
                            // The last slot's weight is not stored. A vertex with fewer bones than
                            // slots keeps zeros in the rest, so its stored weights sum to 1 and
                            // the last slot comes out at about 0.
                            if (static_cast<int>(s) < slots - 1) put(at + l.weightsAt + 4 * s, &list[s].weight, 4);
                        }
                        put(at + l.indicesAt, index, 4);
                        put(at + l.normalAt, &n, 12);
                        if (mapped) put(at + l.texAt, &mesh.textureCoords[2 * source], 8);
                    }
                    result.indices.push_back(found->second);
                }
            }
            c.faceCount = static_cast<std::uint32_t>(result.indices.size() / 3) - c.faceStart;
            // No face of this material is left. The empty combination is dropped, and nothing was
            // added to the vertices or indices.
            if (c.faceCount == 0) break;
            c.vertexCount = result.vertexCount - c.vertexStart;
            c.boneId.assign(palette, kUnusedBone);
            std::copy(bones.begin(), bones.end(), c.boneId.begin());
            result.combinations.push_back(std::move(c));
        }
    }
    out = std::move(result);
    return true;
}

// Vertex order and count stay the same, so the indices and combinations are carried over as they
// are. The copy is finished before out is assigned, so in and out may be the same mesh.
bool cloneToFvf(const BlendedMesh& in, std::uint32_t fvf, BlendedMesh& out)
{
    Layout from, to;
    if (!layoutOf(in.fvf, from) || !layoutOf(fvf, to)) return false;
    BlendedMesh result = in;
    result.fvf = fvf;
    result.vertexSize = to.size;
    result.vertices.assign(static_cast<std::size_t>(in.vertexCount) * to.size, 0);
    // One slot has no stored weight and a plain position has no slots, so this can be 0 or -1, and
    // then no weights are copied.
    const int weights = std::min(from.slots, to.slots) - 1;
    for (std::uint32_t v = 0; v < in.vertexCount; ++v) {
        const std::uint8_t* src = &in.vertices[static_cast<std::size_t>(v) * from.size];
        std::uint8_t* dst = &result.vertices[static_cast<std::size_t>(v) * to.size];
        put(dst, src, 12);
        if (weights > 0) put(dst + to.weightsAt, src + from.weightsAt, 4 * static_cast<std::size_t>(weights));
        if (to.slots > 0 && from.slots > 0) put(dst + to.indicesAt, src + from.indicesAt, 4);
        if (to.normal && from.normal) put(dst + to.normalAt, src + from.normalAt, 12);
        if (to.tex && from.tex) put(dst + to.texAt, src + from.texAt, 8);
    }
    out = std::move(result);
    return true;
}

// Builds the text for one bone count, clamped to 1 to 4 in the same way as in skinningDeclaration
// so that the two match. The vertices must have that many slots.
std::string skinningShaderText(int bones)
{
    bones = std::clamp(bones, 1, 4);
    static const char* const part[4] = {"x", "y", "z", "w"};
    // A D3DCOLOR input arrives with its first and third bytes swapped and each byte divided by
    // 255; the swizzle and the factor undo both. Index 2 gives 2 / 255 * 765.01, just over 6, so
    // rounding down for the address register yields 6 and the matrix begins at c15. The extra 0.01
    // keeps rounding errors from landing below the whole number.
    std::string s =
        "vs.1.1\n"
        "; Skinning with " + std::to_string(bones) + " bone(s) a vertex.\n"
        "; v0 position, v1 weights, v2 palette indices (colour byte order), v3 normal, v4 texture\n"
        "; c0 (1, power, 0, 765.01)  c1 towards the light  c2-c5 projection\n"
        "; c7 ambient + emissive  c8 diffuse  c9 on: the palette, three rows a bone\n"
        "mul r1, v2.zyxw, c0.wwww          ; three times each index\n";
    // The constant picks out the stored weights: one for two bones, two for three, three for four.
    // With stored weights 0.5 and 0.3, r0.w becomes 0.2.
    if (bones >= 2) {
        static const char* const ones[5] = {"", "", "c0.xzz", "c0.xxz", "c0.xxx"};
        s += std::string("dp3 r0.w, v1.xyz, ") + ones[bones] + "     ; the other bones' weights\n"
             "add r0.w, -r0.w, c0.x              ; the last bone takes the rest\n";
    }
    // vs.1.1 has a single address register, so each bone's index is loaded just before its matrix
    // is used. r4 gathers the position and r5 the normal; one bone needs no weighting and writes
    // them directly.
    for (int k = 0; k < bones; ++k) {
        s += std::string("mov a0.x, r1.") + part[k] + "\n";
        if (bones == 1) {
            s += "m4x3 r4.xyz, v0, c[a0.x + 9]\n"
                 "m3x3 r5.xyz, v3, c[a0.x + 9]\n";
            break;
        }
        s += "m4x3 r2.xyz, v0, c[a0.x + 9]\n"
             "m3x3 r3.xyz, v3, c[a0.x + 9]\n";
        const std::string weight = k == bones - 1 ? "r0.w" : std::string("v1.") + part[k];
        if (k == 0) {
            s += "mul r4.xyz, r2.xyz, " + weight + "\n"
                 "mul r5.xyz, r3.xyz, " + weight + "\n";
        } else {
            s += "mad r4.xyz, r2.xyz, " + weight + ", r4.xyz\n"
                 "mad r5.xyz, r3.xyz, " + weight + ", r5.xyz\n";
        }
    }
    // m4x3 leaves w unset, so it is made 1 before the projection. The blended normal is scaled
    // back to unit length, since a weighted sum of rotated normals comes out shorter. c7 is copied
    // to r2 first because a vs.1.1 instruction may read only one constant register.
    s += "mov r4.w, c0.x\n"
         "m4x4 oPos, r4, c2                 ; into the view's projection\n"
         "dp3 r5.w, r5.xyz, r5.xyz\n"
         "rsq r5.w, r5.w\n"
         "mul r5.xyz, r5.xyz, r5.w           ; unit normal\n"
         "dp3 r1.x, r5.xyz, c1.xyz\n"
         "max r1.x, r1.x, -r1.x             ; both sides lit alike\n"
         "lit r1, r1                        ; r1.y: the diffuse share\n"
         "mov r2, c7\n"
         "mad r0, r1.y, c8, r2\n"
         "min oD0, r0, c0.x                 ; at most full brightness\n"
         "mov oD1, c0.zzzz                  ; no specular\n"
         "mov oT0.xy, v4.xy\n";
    return s;
}

// The tokens carry no offsets: each field begins where the one before ends, so their order must be
// that of Layout with a normal and a texture set.
std::vector<std::uint32_t> skinningDeclaration(int bones)
{
    bones = std::clamp(bones, 1, 4);
    // Stream, register and end tokens of a declaration; types FLOAT1 0,
    // FLOAT2 1, FLOAT3 2, D3DCOLOR 4.
    const auto reg = [](std::uint32_t r, std::uint32_t type) { return 0x40000000u | type << 16 | r; };
    std::vector<std::uint32_t> d = {0x20000000u, reg(0, 2)};
    // Two bones store one float, three store two and four store three, so the type number is the
    // bone count less 2. One bone stores no weight and register 1 is left out.
    if (bones >= 2) d.push_back(reg(1, static_cast<std::uint32_t>(bones - 2)));
    d.push_back(reg(2, 4));
    d.push_back(reg(3, 2));
    d.push_back(reg(4, 1));
    d.push_back(0xFFFFFFFFu);
    return d;
}

}  // namespace vnqskin
