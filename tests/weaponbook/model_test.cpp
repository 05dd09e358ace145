// The models: our reader of the text ".x" form, the maths under it, the
// animation keys and the orientation rules of the view.
#include "tests/weaponbook/bookfixture.h"

#include "framework/file.h"
#include "weaponbook/modelmath.h"
#include "weaponbook/modelview.h"
#include "weaponbook/skinnedmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include <zlib.h>

using namespace vnq3d;

namespace {

constexpr float kPi = 3.1415927f;

void expectMatrixNear(const Matrix& a, const Matrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << i << "," << j;
}

// A two-triangle square of side 2 at height y, in the frame "Part".
std::string squareModel(const std::string& extra = "", const std::string& animation = "")
{
    return "xof 0302txt 0032\n"
           "Frame Part {\n"
           "  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
           "  Mesh { 4; -1;0;-1;, 1;0;-1;, 1;0;1;, -1;0;1;; 1; 4;0,1,2,3;;" +
           extra + " }\n}\n" + animation;
}

HRESULT parse(const std::string& text, ModelDrawElement& e, std::string& error)
{
    return parseModelText(text, "test.x", e, error);
}

// The square turning from 0 to 90 degrees about y in 1000 ms: rotation keys
// (w, x, y, z with w carrying the file's sign).
bool readQuarterTurn(ModelDrawElement& e)
{
    const float h = std::sqrt(0.5f);
    char keys[256];
    std::snprintf(keys, sizeof keys,
                  "AnimationSet S { Animation { {Part} AnimationKey { 0; 2; 0;4;-1,0,0,0;;, 1000;4;%f,0,%f,0;;; } } }\n",
                  -h, h);
    std::string error;
    const bool read = parse(squareModel("", keys), e, error) == S_OK;
    EXPECT_TRUE(read) << error;
    return read;
}

// A file that must be refused: its reason is named in the message and the
// element it was read into is left as it was.
struct RefusedCase {
    const char* what;
    std::string text;
    const char* reason;
};

void expectAllRefused(const std::vector<RefusedCase>& cases)
{
    for (const RefusedCase& c : cases) {
        ModelDrawElement e;
        e.radius = 7.0f;
        std::string error;
        EXPECT_TRUE(FAILED(parse(c.text, e, error))) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(e.radius, 7.0f) << c.what << ": a refused file leaves the element as it was";
    }
}

// The binary form written token by token, as a file of that form holds it.
struct BinaryWriter {
    std::string s = "xof 0302bin 0032";
    void token(std::uint16_t t) { s.append(reinterpret_cast<const char*>(&t), 2); }
    void u32(std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
    void name(const std::string& n)
    {
        token(1);
        u32(static_cast<std::uint32_t>(n.size()));
        s += n;
    }
    void open(const std::string& type, const std::string& objectName = "")
    {
        name(type);
        if (!objectName.empty()) name(objectName);
        token(10);
    }
    void close() { token(11); }
    void integers(std::initializer_list<std::uint32_t> v)
    {
        token(6);
        u32(static_cast<std::uint32_t>(v.size()));
        for (std::uint32_t x : v) u32(x);
    }
    void floats(std::initializer_list<float> v)
    {
        token(7);
        u32(static_cast<std::uint32_t>(v.size()));
        for (float x : v) s.append(reinterpret_cast<const char*>(&x), 4);
    }
    void reference(const std::string& n)
    {
        token(10);
        name(n);
        token(11);
    }
};

// The square of squareModel in the binary form.
std::string binarySquare()
{
    BinaryWriter w;
    w.open("Frame", "Part");
    w.open("FrameTransformMatrix");
    w.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    w.close();
    w.open("Mesh");
    w.integers({4});
    w.floats({-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1});
    w.integers({1, 4, 0, 1, 2, 3});
    w.close();
    w.close();
    return w.s;
}

}  // namespace

TEST(ModelMath, QuaternionProductTurnsTheFirstThenTheSecond)
{
    const float h = std::sqrt(0.5f);
    const Quat aboutY{0, h, 0, h};  // 90 degrees about y
    const Quat aboutX{h, 0, 0, h};  // 90 degrees about x
    expectMatrixNear(rotationQuaternion(multiply(aboutY, aboutX)),
                     multiply(rotationQuaternion(aboutY), rotationQuaternion(aboutX)));
    // +z turned 90 degrees about y goes to +x (left-handed, row vectors).
    const Vec3 v = transformCoord({0, 0, 1}, rotationQuaternion(aboutY));
    EXPECT_NEAR(v.x, 1, 1e-5f);
    EXPECT_NEAR(v.z, 0, 1e-5f);
}

TEST(ModelMath, YawPitchRollTurnsRollFirst)
{
    const float yaw = 0.7f, pitch = -0.4f, roll = 1.1f;
    const Matrix expected = multiply(multiply(rotationYawPitchRoll(0, 0, roll), rotationYawPitchRoll(0, pitch, 0)),
                                     rotationYawPitchRoll(yaw, 0, 0));
    expectMatrixNear(rotationYawPitchRoll(yaw, pitch, roll), expected);
    // Yaw 3π/2 (the reset view) turns the nose (+z) to the left (-x).
    const Vec3 nose = transformCoord({0, 0, 1}, rotationYawPitchRoll(4.712389f, 0, 0));
    EXPECT_NEAR(nose.x, -1, 1e-5f);
}

TEST(ModelMath, LerpGoesFromTheFirstToTheSecond)
{
    const Vec3 a{0, 2, -4}, b{10, 4, 4};
    const Vec3 quarter = lerp(a, b, 0.25f);
    EXPECT_NEAR(quarter.x, 2.5f, 1e-6f);
    EXPECT_NEAR(quarter.y, 2.5f, 1e-6f);
    EXPECT_NEAR(quarter.z, -2.0f, 1e-6f);
    EXPECT_NEAR(lerp(a, b, 1).x, 10.0f, 1e-6f);
    EXPECT_NEAR(lerp(a, b, 0).z, -4.0f, 1e-6f);
}

TEST(ModelReader, SquareHasItsSphereAndTwoTriangles)
{
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(squareModel(), e, error), S_OK) << error;
    ASSERT_EQ(e.root->children.size(), 1u);
    const ModelFrame& part = *e.root->children[0];
    EXPECT_EQ(part.name, "Part");
    ASSERT_EQ(part.meshes.size(), 1u);
    EXPECT_EQ(part.meshes[0].triangles.size(), 6u);  // the quad fanned into two
    // No material list: the grey default.
    ASSERT_EQ(part.meshes[0].materials.size(), 1u);
    EXPECT_FLOAT_EQ(part.meshes[0].materials[0].diffuse[0], 0.5f);
    // The four corners lie √2 from their centre.
    EXPECT_NEAR(e.radius, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(e.centre.x, 0, 1e-6f);
}

TEST(ModelReader, VerticesAtTheOriginGiveRadiusZero)
{
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse("xof 0302txt 0032\nFrame A { Mesh { 3; 0;0;0;, 0;0;0;, 0;0;0;; 1; 3;0,1,2;; } }\n", e, error), S_OK);
    EXPECT_EQ(e.radius, 0.0f);
}

TEST(ModelReader, BadFilesAreRefusedWithAReason)
{
    expectAllRefused({
        {"wrong magic", "xyz 0302txt 0032\nFrame A {}\n", "形式"},
        {"unknown form", "xof 0302zip 0032\nFrame A {}\n", "zip"},
        {"too short", "xof", "形式"},
        {"truncated", squareModel().substr(0, 80), "終わっています"},
        {"vertex index out of range", "xof 0302txt 0032\nFrame A { Mesh { 3; 0;0;1;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; } }\n",
         "範囲外"},
        {"too few vertices", "xof 0302txt 0032\nFrame A { Mesh { 5; 0;0;1;; 0; } }\n", "頂点の数"},
        {"material index out of range",
         squareModel(" MeshMaterialList { 1; 1; 4;; Material { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; } }"), "材質番号"},
        {"unknown material", squareModel(" MeshMaterialList { 1; 1; 0;; {Paint} }"), "Paint"},
        {"unknown frame", squareModel("", "AnimationSet S { Animation { {Nowhere} AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n"),
         "Nowhere"},
        {"bad key type", squareModel("", "AnimationSet S { Animation { {Part} AnimationKey { 3; 1; 0;3;0,0,0;;; } } }\n"),
         "種類 3"},
        {"two lists of one type",
         squareModel("", "AnimationSet S { Animation { {Part} AnimationKey { 2; 1; 0;3;0,0,0;;; } "
                         "AnimationKey { 2; 1; 0;3;1,0,0;;; } } }\n"),
         "2 つ"},
        {"wrong value count", squareModel("", "AnimationSet S { Animation { {Part} AnimationKey { 0; 1; 0;3;1,0,0;;; } } }\n"),
         "キー 0"},
        {"stray character", "xof 0302txt 0032\nFrame A { @ }\n", "読めない"},
    });
}

TEST(ModelReader, EveryBundledModelReadsWithAnExtent)
{
    bundledBook();
    std::set<std::string> forms;
    for (int n = 1; n <= 8; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.x", n);
        const std::string path = bundledBook().dataFile(name, BookFolderModel);
        ASSERT_TRUE(fileExists(path)) << path;
        const std::vector<uint8_t> bytes = readWholeFile(path);
        ModelDrawElement e;
        std::string error;
        ASSERT_EQ(parse(std::string(bytes.begin(), bytes.end()), e, error), S_OK) << name << ": " << error;
        // Our shapes are a few metres across.
        EXPECT_GT(e.radius, 1.0f) << name;
        EXPECT_LT(e.radius, 6.0f) << name;
        // Every form is among them; the text ones declare their templates.
        const std::string form(bytes.begin() + 8, bytes.begin() + 12);
        forms.insert(form);
        if (form == "txt ") { EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("template Frame"), std::string::npos) << name; }
    }
    EXPECT_EQ(forms, (std::set<std::string>{"txt ", "bin ", "tzip", "bzip"}));
}

TEST(ModelLoad, AFailedLoadKeepsThePreviousModel)
{
    bundledBook();
    VNQCSkinnedModel model;
    const std::string good = bundledBook().dataFile("003.x", BookFolderModel);
    ASSERT_EQ(model.load(good.c_str()), S_OK) << model.lastError();
    const float radius = model.radius();
    EXPECT_FALSE(SUCCEEDED(model.load(bundledBook().dataFile("999.x", BookFolderModel).c_str())));
    EXPECT_NE(model.lastError().find("999.x"), std::string::npos);
    ASSERT_TRUE(model.hasElement());
    EXPECT_EQ(model.radius(), radius);
    EXPECT_EQ(model.element()->fileName, good);
    EXPECT_EQ(model.load("x"), E_FAIL);  // a name shorter than two characters
    EXPECT_TRUE(model.hasElement());
}

TEST(ModelAnimation, KeySearchLoopsWithTheLastKey)
{
    const std::uint32_t times[3] = {0, 1000, 2000};
    KeySpan s = findKeySpan(times, 3, sizeof(std::uint32_t), 500);
    EXPECT_EQ(s.prev, 0u);
    EXPECT_EQ(s.next, 1u);
    EXPECT_FLOAT_EQ(s.fraction, 0.5f);
    s = findKeySpan(times, 3, sizeof(std::uint32_t), 2250);  // 2000 starts again
    EXPECT_EQ(s.prev, 0u);
    EXPECT_FLOAT_EQ(s.fraction, 0.25f);
    const std::uint32_t single[1] = {0};
    s = findKeySpan(single, 1, sizeof(std::uint32_t), 1234);
    EXPECT_EQ(s.prev, 0u);
    EXPECT_EQ(s.next, 0u);
}

TEST(ModelAnimation, PositionKeysMoveTheirFrame)
{
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(squareModel("", "AnimationSet S { Animation { {Part} AnimationKey { 2; 3; "
                                    "0;3;0,0,0;;, 1000;3;4,0,0;;, 2000;3;0,0,0;;; } } }\n"),
                    e, error),
              S_OK)
        << error;
    ASSERT_EQ(e.animations.size(), 1u);
    VNQCSkinnedModel model;
    model.animate(e.animations[0], 500);  // half way from 0 to 4
    EXPECT_NEAR(e.animations[0].target->localMatrix.m[3][0], 2.0f, 1e-5f);
    model.animate(e.animations[0], 2000);  // the loop starts again
    EXPECT_NEAR(e.animations[0].target->localMatrix.m[3][0], 0.0f, 1e-5f);
}

TEST(ModelAnimation, RotationKeysTurnSmoothlyBetweenKeys)
{
    // Keys of 0 and 90 degrees about y (w, x, y, z with w carrying the
    // file's sign): half way is 45 degrees.
    ModelDrawElement e;
    ASSERT_TRUE(readQuarterTurn(e));
    VNQCSkinnedModel model;
    model.animate(e.animations[0], 500);
    const Vec3 v = transformNormal({0, 0, 1}, e.animations[0].target->localMatrix);
    EXPECT_NEAR(std::fabs(v.x), std::sin(kPi / 4), 1e-4f);
    EXPECT_NEAR(v.z, std::cos(kPi / 4), 1e-4f);
}

TEST(ModelOrientation, GroundLimits)
{
    struct Case {
        float yaw, pitch, roll;
        float wantYaw, wantPitch, wantRoll;
    };
    const Case cases[] = {
        {kPi, 2.0f, 0, kPi, 1.5707964f, 0},         // seen from the front, pitch 2 is held at π/2
        {0.5f, 0, 1.0f, 0, 0, 1.0f},                // roll in band A: yaw below π/2 goes to 0
        {4.712389f, 0, 0, 4.712389f, 0, 0},          // the reset view is left alone
        {2.0f, 0, 2.0f, kPi, 0, 2.0f},              // band A, yaw between π/2 and π goes to π
    };
    for (const Case& c : cases) {
        float yaw = c.yaw, pitch = c.pitch, roll = c.roll;
        limitGroundAngles(yaw, pitch, roll);
        EXPECT_NEAR(yaw, c.wantYaw, 1e-5f) << c.yaw << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(pitch, c.wantPitch, 1e-5f) << c.yaw << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(roll, c.wantRoll, 1e-5f) << c.yaw << " " << c.pitch << " " << c.roll;
    }
    EXPECT_NEAR(wrapAngle(0.05f - 0.1f), 0.05f - 0.1f + 6.2831855f, 1e-5f);
}

TEST(ModelOrientation, ArcBallRim)
{
    VNQCArcBall ball;
    ball.setWindow(360, 150, 0.85f);
    const Vec3 centre = ball.screenToVector(180, 75);
    EXPECT_NEAR(centre.z, 1.0f, 1e-6f);
    // The left edge lies outside the ball (180 / 153 > 1): on the rim.
    const Vec3 edge = ball.screenToVector(0, 75);
    EXPECT_EQ(edge.z, 0.0f);
    EXPECT_NEAR(edge.x, 1.0f, 1e-6f);
}

TEST(RenderThread, PausesAimAtSixteenMilliseconds)
{
    EXPECT_EQ(VNQCModelRenderThread::pauseAfter(30), 10u);
    EXPECT_EQ(VNQCModelRenderThread::pauseAfter(26), 10u);
    EXPECT_EQ(VNQCModelRenderThread::pauseAfter(16), 0u);
    EXPECT_EQ(VNQCModelRenderThread::pauseAfter(20), 1u);
    EXPECT_EQ(VNQCModelRenderThread::pauseAfter(4), 12u);
}

TEST(ModelReader, TheBinaryFormReadsLikeTheText)
{
    ModelDrawElement text, binary;
    std::string error;
    ASSERT_EQ(parse(squareModel(), text, error), S_OK) << error;
    ASSERT_EQ(parse(binarySquare(), binary, error), S_OK) << error;
    ASSERT_EQ(binary.root->children.size(), 1u);
    const ModelFrame& f = *binary.root->children[0];
    EXPECT_EQ(f.name, "Part");
    ASSERT_EQ(f.meshes.size(), 1u);
    EXPECT_EQ(f.meshes[0].triangles, text.root->children[0]->meshes[0].triangles);
    EXPECT_FLOAT_EQ(binary.radius, std::sqrt(2.0f));  // corners (±1, 0, ±1) about the centre
    EXPECT_FLOAT_EQ(binary.radius, text.radius);
    // A template declared ahead of the data (as files of this form often
    // carry them) is passed over.
    BinaryWriter declared;
    declared.token(31);
    declared.name("Marker");
    declared.token(10);
    declared.token(5);
    declared.s += std::string(16, '\x11');
    declared.token(41);  // a DWORD member
    declared.name("value");
    declared.token(20);
    declared.token(11);
    declared.s += binarySquare().substr(16);
    ModelDrawElement withTemplate;
    ASSERT_EQ(parse(declared.s, withTemplate, error), S_OK) << error;
    EXPECT_FLOAT_EQ(withTemplate.radius, text.radius);
    // Cut inside the template: refused.
    ModelDrawElement cut;
    EXPECT_TRUE(FAILED(parse(declared.s.substr(0, 40), cut, error)));  // inside the identifier
    EXPECT_NE(error.find("越えています"), std::string::npos) << error;
    EXPECT_TRUE(FAILED(parse(declared.s.substr(0, 65), cut, error)));  // before the closing brace
    EXPECT_NE(error.find("終わっています"), std::string::npos) << error;
}

TEST(ModelReader, BadBinaryFilesAreRefusedWithAReason)
{
    const std::string good = binarySquare();
    BinaryWriter longName;
    longName.token(1);
    longName.u32(1000);  // a name longer than the file
    longName.s += "Frame";
    BinaryWriter longList;
    longList.open("Frame", "A");
    longList.token(7);
    longList.u32(100000);  // floats beyond the end
    BinaryWriter strange;
    strange.open("Frame", "A");
    strange.token(99);
    strange.close();
    BinaryWriter notANumber;
    notANumber.open("Frame", "A");
    notANumber.floats({std::nanf("")});
    notANumber.close();
    expectAllRefused({
        {"truncated in the middle", good.substr(0, good.size() / 2), "ファイルを越えて"},  // inside the vertex list
        {"missing last brace", good.substr(0, good.size() - 2), "終わっています"},
        {"name beyond the end", longName.s, "越えています"},
        {"list beyond the end", longList.s, "越えています"},
        {"unknown token", strange.s, "トークン"},
        {"not a number", notANumber.s, "数値"},
        {"odd float size", "xof 0302bin 0016" + good.substr(16), "0016"},
    });
}

namespace {

// Two frames: "Body" at rest and "Arm" below it; the square's corner 0 is
// pulled half by each, corner 1 wholly by the arm, the others by neither.
std::string skinnedSquare(const std::string& weights)
{
    return "xof 0302txt 0032\n"
           "Frame Body {\n"
           "  Frame Arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }\n"
           "  Mesh { 4; -1;0;-1;, 1;0;-1;, 1;0;1;, -1;0;1;; 1; 4;0,1,2,3;;\n" +
           weights + " }\n}\n";
}

const char* kTwoBones =
    "    SkinWeights { \"Body\"; 1; 0; 0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
    "    SkinWeights { \"Arm\"; 2; 0,1; 0.5,1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";

}  // namespace

TEST(ModelSkinning, VerticesFollowTheWeightedSumOfTheirBones)
{
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(skinnedSquare(kTwoBones), e, error), S_OK) << error;
    ModelFrame& body = *e.root->children[0];
    ModelFrame& arm = *body.children[0];
    ASSERT_EQ(body.meshes.size(), 1u);
    const ModelMesh& mesh = body.meshes[0];
    ASSERT_EQ(mesh.bones.size(), 2u);
    EXPECT_EQ(mesh.bones[1].frame, &arm);
    // The arm moves up by 2 and turns 90 degrees about y (x goes to -z).
    arm.localMatrix = multiply(rotationYawPitchRoll(kPi / 2, 0, 0), translation(0, 2, 0));
    body.localMatrix = translation(10, 0, 0);
    e.root->combinedMatrix = identity();
    body.combinedMatrix = body.localMatrix;
    arm.combinedMatrix = multiply(arm.localMatrix, body.combinedMatrix);
    std::vector<Vec3> posed;
    posedPositions(mesh, body.combinedMatrix, posed);
    ASSERT_EQ(posed.size(), 4u);
    // Corner 0 (-1, 0, -1): by the body (9, 0, -1), by the arm: turned to
    // (-1, 0, 1), raised and moved (9, 2, 1); half of each (9, 1, 0).
    EXPECT_NEAR(posed[0].x, 9, 1e-5f);
    EXPECT_NEAR(posed[0].y, 1, 1e-5f);
    EXPECT_NEAR(posed[0].z, 0, 1e-5f);
    // Corner 1 (1, 0, -1) wholly by the arm: turned (-1, 0, -1), then (9, 2, -1).
    EXPECT_NEAR(posed[1].x, 9, 1e-5f);
    EXPECT_NEAR(posed[1].y, 2, 1e-5f);
    EXPECT_NEAR(posed[1].z, -1, 1e-5f);
    // Corner 2 (1, 0, 1) belongs to no bone: it stays with the mesh's frame.
    EXPECT_NEAR(posed[2].x, 11, 1e-5f);
    EXPECT_NEAR(posed[2].z, 1, 1e-5f);
}

TEST(ModelSkinning, BadSkinWeightsAreRefusedWithAReason)
{
    const std::string unit = "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;";
    expectAllRefused({
        {"bone names no frame", skinnedSquare("SkinWeights { \"Leg\"; 1; 0; 1.0; " + unit + " }"), "Leg"},
        {"vertex out of range", skinnedSquare("SkinWeights { \"Arm\"; 1; 9; 1.0; " + unit + " }"), "範囲外"},
        {"fewer weights than the count", skinnedSquare("SkinWeights { \"Arm\"; 2; 0,1; 1.0; " + unit + " }"), "数"},
        {"weight above one", skinnedSquare("SkinWeights { \"Arm\"; 1; 0; 1.5; " + unit + " }"), "重み"},
        {"no bone name", skinnedSquare("SkinWeights { 1; 0; 1.0; " + unit + " }"), "名前"},
        {"one bone twice",
         skinnedSquare("SkinWeights { \"Arm\"; 1; 0; 1.0; " + unit + " } SkinWeights { \"Arm\"; 1; 1; 1.0; " + unit + " }"), "2 つ"},
    });
}

TEST(ModelAnimation, RotationKeysEaseInAlongTheQuadrangle)
{
    // Two keys, 0 and 90 degrees about y: each key is the other's outer
    // control point, so the inner points lie 45 degrees beyond the keys
    // (-45 and 135). At a quarter of the span the curve is
    // slerp(slerp(0, 90, 1/4), slerp(-45, 135, 1/4), 2 (1/4)(3/4)) =
    // slerp(22.5, 0, 0.375) = 14.0625 degrees, worked out by hand.
    ModelDrawElement e;
    ASSERT_TRUE(readQuarterTurn(e));
    VNQCSkinnedModel model;
    const float expected = 14.0625f * kPi / 180;
    model.animate(e.animations[0], 250);
    Vec3 v = transformNormal({0, 0, 1}, e.animations[0].target->localMatrix);
    EXPECT_NEAR(std::fabs(v.x), std::sin(expected), 1e-4f);
    EXPECT_NEAR(v.z, std::cos(expected), 1e-4f);
    // Three quarters mirror it: 90 - 14.0625 degrees.
    model.animate(e.animations[0], 750);
    v = transformNormal({0, 0, 1}, e.animations[0].target->localMatrix);
    EXPECT_NEAR(std::fabs(v.x), std::sin(kPi / 2 - expected), 1e-4f);
    // At the key itself the curve is on the key.
    model.animate(e.animations[0], 999.9f);
    v = transformNormal({0, 0, 1}, e.animations[0].target->localMatrix);
    EXPECT_NEAR(std::fabs(v.x), 1.0f, 1e-3f);
}

TEST(ModelSkinning, TheBundledSoldiersStepOnTheirHips)
{
    bundledBook();
    VNQCSkinnedModel model;
    const std::string path = bundledBook().dataFile("007.x", BookFolderModel);
    ASSERT_EQ(model.load(path.c_str()), S_OK) << model.lastError();
    const ModelFrame& body = *model.element()->root->children[0];
    ASSERT_EQ(body.meshes.size(), 1u);
    const ModelMesh& mesh = body.meshes[0];
    ASSERT_EQ(mesh.bones.size(), 7u);  // the body and two legs of three soldiers
    const ModelBone& leg = mesh.bones[1];
    ASSERT_EQ(leg.name, "LegL0");
    // The first vertex of the leg is at its foot (y 0), 0.9 below the hip.
    const std::uint32_t foot = leg.vertices[0];
    ASSERT_NEAR(mesh.positions[foot].y, 0.0f, 1e-5f);
    model.worldRotation = identity();
    model.offset = identity();
    std::vector<Vec3> rest, stepped;
    model.setTime(0);
    model.updateFrames();
    posedPositions(mesh, body.combinedMatrix, rest);
    EXPECT_NEAR(rest[foot].z, mesh.positions[foot].z, 1e-4f) << "at time 0 the leg hangs straight";
    // A quarter of the first soldier's 1200 ms step: the hip is swung 25
    // degrees about x. The foot corner lies (y -0.9, z -0.125) from the hip;
    // turned by 25° it is at y = -0.9 cos 25° + 0.125 sin 25° = -0.763 and
    // z = -0.9 sin 25° - 0.125 cos 25° = -0.494 (or the mirror in z): it
    // rises 0.137 and moves 0.369 along z (worked out by hand).
    model.setTime(300);
    model.updateFrames();
    posedPositions(mesh, body.combinedMatrix, stepped);
    EXPECT_NEAR(std::fabs(stepped[foot].z - rest[foot].z), 0.369f, 2e-3f);
    EXPECT_NEAR(stepped[foot].y - rest[foot].y, 0.137f, 2e-3f);
    // The head moves with the body only: unchanged.
    const std::uint32_t head = mesh.bones[0].vertices.back();
    EXPECT_NEAR(stepped[head].z, rest[head].z, 1e-5f);
    EXPECT_NEAR(stepped[head].y, rest[head].y, 1e-5f);
}

TEST(ModelReader, TheBundledHelicopterIsInTheBinaryForm)
{
    bundledBook();
    const std::vector<uint8_t> bytes = readWholeFile(bundledBook().dataFile("002.x", BookFolderModel));
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "xof 0302bin 0032");
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(std::string(bytes.begin(), bytes.end()), e, error), S_OK) << error;
    ASSERT_EQ(e.animations.size(), 1u);
    EXPECT_EQ(e.animations[0].target->name, "Rotor");
    EXPECT_EQ(e.animations[0].rotationKeys.size(), 5u);
    // A full turn in 400 ms: at 100 ms the rotor has turned a quarter.
    VNQCSkinnedModel model;
    model.animate(e.animations[0], 100);
    const Vec3 v = transformNormal({1, 0, 0}, e.animations[0].target->localMatrix);
    EXPECT_NEAR(std::fabs(v.z), 1.0f, 1e-3f);
}

TEST(ModelReader, TexturesAreNamedInTheModelFolderAndMappedPerVertex)
{
    const std::string coords = " MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }";
    auto withTexture = [&](const std::string& c, const std::string& file) {
        return squareModel(c + " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { \"" +
                           file + "\"; } } }");
    };
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(withTexture(coords, "camo.bmp"), e, error), S_OK) << error;
    const ModelMesh& mesh = e.root->children[0]->meshes[0];
    EXPECT_EQ(mesh.materials[0].textureFile, "camo.bmp");
    ASSERT_EQ(mesh.textureCoords.size(), 8u);
    EXPECT_FLOAT_EQ(mesh.textureCoords[4], 1.0f);  // vertex 2 at (1, 1)
    EXPECT_FLOAT_EQ(mesh.textureCoords[5], 1.0f);
    expectAllRefused({
        {"fewer coordinates than vertices", withTexture(" MeshTextureCoords { 3; 0;0;, 1;0;, 1;1;; }", "camo.bmp"),
         "MeshTextureCoords"},
        {"a folder in the name", withTexture(coords, "..\\\\secret.bmp"), "フォルダー"},
        {"a drive in the name", withTexture(coords, "C:camo.bmp"), "フォルダー"},
        {"an empty name", withTexture(coords, ""), "ファイル名がありません"},
    });
}

TEST(ModelReader, TheBundledTankWearsItsCamouflage)
{
    bundledBook();
    const std::vector<uint8_t> bytes = readWholeFile(bundledBook().dataFile("003.x", BookFolderModel));
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(std::string(bytes.begin(), bytes.end()), e, error), S_OK) << error;
    const ModelMesh& hull = e.root->children[0]->meshes[0];
    // The hull's picture is a PNG, the turret's the same camouflage as a BMP.
    EXPECT_EQ(hull.materials[0].textureFile, "camo.png");
    EXPECT_EQ(hull.textureCoords.size(), 2 * hull.positions.size());
    ASSERT_EQ(e.root->children[0]->children.size(), 1u);
    EXPECT_EQ(e.root->children[0]->children[0]->meshes[0].materials[0].textureFile, "camo.bmp");
    ktCBitmap camo;
    camo.loadFile(bundledBook().dataFile("camo.bmp", BookFolderModel).c_str());
    EXPECT_EQ(camo.getSize().cx, 128);
    EXPECT_EQ(camo.getSize().cy, 128);
}

TEST(ModelReader, TextWithTemplatesReadsLikeWithout)
{
    // Templates declared ahead of the data, identifiers on objects and
    // references, as files written by modelling programs carry them.
    const std::string declared =
        "xof 0302txt 0032\n"
        "template Header {\n <3D82AB43-62DA-11cf-AB39-0020AF71E433>\n WORD major;\n WORD minor;\n DWORD flags;\n}\n"
        "template Frame {\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n [...]\n}\n"
        "template Marker { <11111111-2222-3333-4444-555555555555> array FLOAT values[2]; [Frame <3D82AB46-62DA-11cf-AB39-0020AF71E433>] }\n"
        "Header { 1; 0; 1; }\n" +
        squareModel().substr(17) +
        "AnimationSet S { Animation { <01234567-89AB-CDEF-0123-456789ABCDEF> { Part <3D82AB46-62DA-11cf-AB39-0020AF71E433> }"
        " AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n";
    ModelDrawElement plain, withTemplates;
    std::string error;
    ASSERT_EQ(parse(squareModel(), plain, error), S_OK) << error;
    ASSERT_EQ(parse(declared, withTemplates, error), S_OK) << error;
    ASSERT_EQ(withTemplates.root->children.size(), 1u);
    EXPECT_EQ(withTemplates.root->children[0]->name, "Part");
    EXPECT_EQ(withTemplates.root->children[0]->meshes[0].triangles, plain.root->children[0]->meshes[0].triangles);
    EXPECT_FLOAT_EQ(withTemplates.radius, plain.radius);
    ASSERT_EQ(withTemplates.animations.size(), 1u);
    EXPECT_EQ(withTemplates.animations[0].target, withTemplates.root->children[0].get());
    // A template that never closes is refused with its reason.
    ModelDrawElement cut;
    EXPECT_TRUE(FAILED(parse(declared.substr(0, 60), cut, error)));
    EXPECT_NE(error.find("テンプレート"), std::string::npos) << error;
}

TEST(ModelReader, KeyRecordsHaveTheSizeOfTheirType)
{
    // The value counts say 9 and 1: the records are read as rotations of
    // four values and positions of three all the same.
    const std::string keys =
        "AnimationSet S { Animation { {Part}"
        " AnimationKey { 0; 2; 0;9;1,0,0,0;;, 1000;9;0,0,1,0;;; }"
        " AnimationKey { 2; 2; 0;1;1,2,3;;, 500;1;4,5,6;;; } } }\n";
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(squareModel("", keys), e, error), S_OK) << error;
    ASSERT_EQ(e.animations.size(), 1u);
    const ModelAnimation& a = e.animations[0];
    ASSERT_EQ(a.rotationKeys.size(), 2u);
    EXPECT_EQ(a.rotationKeys[1].time, 1000u);
    EXPECT_FLOAT_EQ(a.rotationKeys[1].value.y, 1.0f);  // w, x, y, z in the file
    EXPECT_FLOAT_EQ(a.rotationKeys[1].value.w, 0.0f);
    ASSERT_EQ(a.positionKeys.size(), 2u);
    EXPECT_EQ(a.positionKeys[1].time, 500u);
    EXPECT_FLOAT_EQ(a.positionKeys[1].value.z, 6.0f);
}

TEST(ModelReader, ChildrenStandAfterTheFirstInReverse)
{
    const std::string model = "xof 0302txt 0032\n"
                              "Frame Top { Frame A {} Frame B {} Frame C {} Frame D {} }\n"
                              "Frame Second {}\nFrame Third {}\n";
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(model, e, error), S_OK) << error;
    auto names = [](const ModelFrame& f) {
        std::string out;
        for (const auto& c : f.children) out += c->name + " ";
        return out;
    };
    EXPECT_EQ(names(*e.root), "Top Third Second ");
    EXPECT_EQ(names(*e.root->children[0]), "A D C B ");
}

namespace {

// A file in the compressed form of its kind, cut into blocks of `block`
// bytes (small blocks look back into the ones before them).
std::string compressed(const std::string& file, std::size_t block, std::uint32_t declared = 0)
{
    std::string out = file.substr(0, 16);
    out.replace(8, 4, file.compare(8, 4, "txt ") == 0 ? "tzip" : "bzip");
    const std::uint32_t whole = declared ? declared : static_cast<std::uint32_t>(file.size());
    out.append(reinterpret_cast<const char*>(&whole), 4);
    const std::string body = file.substr(16);
    for (std::size_t at = 0; at < body.size(); at += block) {
        const std::size_t n = std::min(block, body.size() - at);
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (at) deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(at));
        std::string packed(deflateBound(&z, static_cast<uLong>(n)) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
        z.avail_in = static_cast<uInt>(n);
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        packed.resize(z.total_out);
        deflateEnd(&z);
        const std::uint16_t sizes[2] = {static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(packed.size() + 2)};
        out.append(reinterpret_cast<const char*>(sizes), 4);
        out += "CK" + packed;
    }
    return out;
}

}  // namespace

TEST(ModelReader, CompressedFormsReadLikeTheirPlainOnes)
{
    const std::string text = squareModel("", "AnimationSet S { Animation { {Part} AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n");
    ModelDrawElement plain, fromText, fromBinary;
    std::string error;
    ASSERT_EQ(parse(text, plain, error), S_OK) << error;
    ASSERT_EQ(parse(compressed(text, 64), fromText, error), S_OK) << error;
    ASSERT_EQ(parse(compressed(binarySquare(), 40), fromBinary, error), S_OK) << error;
    for (const ModelDrawElement* e : {&fromText, &fromBinary}) {
        ASSERT_EQ(e->root->children.size(), 1u);
        EXPECT_EQ(e->root->children[0]->name, "Part");
        EXPECT_EQ(e->root->children[0]->meshes[0].triangles, plain.root->children[0]->meshes[0].triangles);
        EXPECT_FLOAT_EQ(e->radius, plain.radius);
    }
    EXPECT_EQ(fromText.animations.size(), 1u);
    // Damaged compressed files are refused with their reason.
    const std::string good = compressed(text, 64);
    std::string noSignature = good;
    noSignature[24] = 'X';  // the first block's "CK"
    std::string badStream = good;
    for (std::size_t i = 26; i < 40; ++i) badStream[i] = static_cast<char>(0xFF);
    expectAllRefused({
        {"cut in a block", good.substr(0, good.size() - 10), "圧縮ブロック"},
        {"cut in a block head", good.substr(0, 22), "圧縮"},
        {"no signature", noSignature, "圧縮ブロック"},
        {"bad stream", badStream, "展開"},
        {"size too large", compressed(text, 64, static_cast<std::uint32_t>(text.size() + 100)), "合いません"},
        {"size too small", compressed(text, 64, 100), "圧縮ブロック"},
        {"absurd size", compressed(text, 64, 0x7FFFFFFF), "大きさ"},
    });
}
