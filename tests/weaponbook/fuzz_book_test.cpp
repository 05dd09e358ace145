// The mutation runs of the encyclopedia's files: the list file, the ".x"
// models and their textures and photos, each through its own reader. A
// model the reader takes must be drawable: every index of its meshes names
// a vertex or material it has; a picture it takes has every pixel of its
// size, within the largest texture side.
#include "framework/file.h"
#include "tests/fuzz/fuzzdriver.h"
#include "tests/fuzz/fuzzexpect.h"
#include "weaponbook/bookdata.h"
#include "weaponbook/picturefile.h"
#include "weaponbook/skinnedmodel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs altered copies of the bundled files through the three readers and judges what each reader
// makes of them. Every test fills a FuzzFamily with good files found by programFile, then hands
// runFuzzFamily a callback that reads one input and answers Refused, Loaded or Fault. Refusing a
// damaged input is a proper result; a fault is an input that was accepted, or turned away, in an
// inconsistent state, and its text says how. programFile starts from the running program's own
// path, so the working directory does not matter.
std::string programFile(const std::string& name)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Keeps the final backslash: in C:\t\a.exe it is at index 4, so 5 characters remain. With no
    // backslash, npos + 1 wraps to 0 and the folder becomes empty.
    folder.resize(folder.find_last_of('\\') + 1);
    return folder + "..\\program\\" + name;
}

// The first index of the frame's meshes (or its children's) that names
// nothing; empty when there is none.
std::string badIndex(const ModelFrame& frame)
{
    for (const ModelMesh& m : frame.meshes) {
        // Three indices make one triangle, so a remainder would leave the last one incomplete.
        if (m.triangles.size() % 3) return "mesh " + m.name + ": a triangle list not of threes";
        // The indices are unsigned, so the upper bound is enough: a mesh of 4 positions allows 0
        // to 3.
        for (std::uint32_t v : m.triangles)
            if (v >= m.positions.size()) return "mesh " + m.name + ": a triangle names vertex " + std::to_string(v);
        // Checked apart from the indices below, since an empty triangleMaterial would let a mesh
        // without materials through.
        if (m.materials.empty()) return "mesh " + m.name + ": no material";
        for (std::uint32_t k : m.triangleMaterial)
            if (k >= m.materials.size()) return "mesh " + m.name + ": a triangle names material " + std::to_string(k);
        // Coordinates are optional, but when present there are two numbers per vertex: 4 vertices
        // need 8.
        if (!m.textureCoords.empty() && m.textureCoords.size() != 2 * m.positions.size())
            return "mesh " + m.name + ": texture coordinates for another vertex count";
        for (const ModelBone& b : m.bones) {
            // The two lists run in parallel, one weight for each vertex named.
            if (b.vertices.size() != b.weights.size()) return "bone " + b.name + ": vertices and weights differ";
            for (std::uint32_t v : b.vertices)
                if (v >= m.positions.size()) return "bone " + b.name + ": names vertex " + std::to_string(v);
        }
    }
    // Goes depth first and stops at the first fault. Children are dereferenced without a check, so
    // none may be null.
    for (const auto& child : frame.children)
        if (std::string bad = badIndex(*child); !bad.empty()) return bad;
    return "";
}

TEST(FuzzBook, Models)
{
    FuzzFamily family;
    family.name = "models";
    family.kind = FuzzKind::Text;
    // Among these, 003.x brings textures and child frames, and 007.x brings bones and their
    // weights.
    for (const char* name : {"001.x", "003.x", "007.x"}) family.goodFiles.push_back(readWholeFile(programFile("zqxfile\\" + std::string(name))));
    family.boundedCount = 200;
    family.hangMs = 20000;
    expectCleanRun(runFuzzFamily(family, [&](const std::vector<std::uint8_t>& input, std::string& fault) {
        ModelDrawElement e;
        std::string error;
        if (parseModelText(std::string(input.begin(), input.end()), "fuzz.x", e, error) != S_OK) return FuzzOutcome::Refused;
        // The root is tested for null here and again before posing.
        if (e.root) fault = badIndex(*e.root);
        // An animation needs a target frame to move. The test for an empty fault keeps an earlier
        // message from badIndex.
        for (const ModelAnimation& a : e.animations)
            if (!a.target && fault.empty()) fault = "an animation of no frame";
        // Leaves before posing, so only models that passed the checks above are posed.
        if (!fault.empty()) return FuzzOutcome::Fault;
        // Posed as drawn.
        std::vector<vnq3d::Vec3> out;
        if (e.root)
            for (const ModelMesh& m : e.root->meshes) posedPositions(m, vnq3d::identity(), out);
        return FuzzOutcome::Loaded;
    }));
}

TEST(FuzzBook, ListFile)
{
    FuzzFamily family;
    family.name = "booklist";
    family.kind = FuzzKind::Text;
    family.goodFiles.push_back(readWholeFile(programFile("weaponbook.dat")));
    family.boundedCount = 200;
    family.hangMs = 20000;
    expectCleanRun(runFuzzFamily(family, [&](const std::vector<std::uint8_t>& input, std::string&) {
        const WeaponBookList list = parseWeaponBookText(input.data(), input.size(), nullptr, nullptr);
        // The text is not used; the call is made so that describing the skipped lines is exercised
        // on damaged input as well.
        describeSkippedLines(list);
        // A list with no entries counts as refused, just as load refuses one.
        return list.entries.empty() ? FuzzOutcome::Refused : FuzzOutcome::Loaded;
    }));
}

TEST(FuzzBook, Textures)
{
    FuzzFamily family;
    family.name = "textures";
    // The samples cover BMP, PNG and JPEG, so each of these formats is mutated.
    for (const char* name : {"camo.bmp", "camo.png", "cover.jpg", "photo0311.bmp"})
        family.goodFiles.push_back(readWholeFile(programFile("zqxfile\\" + std::string(name))));
    family.boundedCount = 200;
    family.hangMs = 20000;
    expectCleanRun(runFuzzFamily(family, [&](const std::vector<std::uint8_t>& input, std::string& fault) {
        PictureImage picture;
        std::string reason;
        if (!decodePicture(input, picture, reason)) {
            // A refusal has duties too: it must give a reason and leave no pixels behind. If both
            // fail, the second message replaces the first.
            if (reason.empty()) fault = "refused without a reason";
            if (!picture.pixels.empty()) fault = "refused, with pixels left";
            return fault.empty() ? FuzzOutcome::Refused : FuzzOutcome::Fault;
        }
        // The sides are checked first, so the pixel count is compared only for sizes in range. The
        // cast makes the product a size_t and not an int; 128 by 128 must give 16384 pixels.
        if (picture.width < 1 || picture.height < 1 || picture.width > kMaxPictureSide || picture.height > kMaxPictureSide)
            fault = "a picture of " + std::to_string(picture.width) + " by " + std::to_string(picture.height);
        else if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
            fault = std::to_string(picture.pixels.size()) + " pixels for " + std::to_string(picture.width) + " by " +
                    std::to_string(picture.height);
        return fault.empty() ? FuzzOutcome::Loaded : FuzzOutcome::Fault;
    }));
}

}  // namespace
