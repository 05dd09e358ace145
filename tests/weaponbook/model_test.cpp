// The models: our reader of the text ".x" form, the maths under it, the
// animation keys and the orientation rules of the view.
#include "tests/weaponbook/bookfixture.h"

#include "framework/file.h"
#include "weaponbook/modelmath.h"
#include "weaponbook/modelview.h"
#include "weaponbook/skinnedmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong magic", "xyz 0302txt 0032\nFrame A {}\n", "形式"},
        {"binary form", "xof 0302bin 0032\n\x01\x02", "テキスト形式"},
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
    };
    for (const Case& c : cases) {
        ModelDrawElement e;
        e.radius = 7.0f;
        std::string error;
        EXPECT_TRUE(FAILED(parse(c.text, e, error))) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(e.radius, 7.0f) << c.what << ": a refused file leaves the element as it was";
    }
}

TEST(ModelReader, EveryBundledModelReadsWithAnExtent)
{
    bundledBook();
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
    }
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
    const float h = std::sqrt(0.5f);
    char keys[256];
    std::snprintf(keys, sizeof keys,
                  "AnimationSet S { Animation { {Part} AnimationKey { 0; 2; 0;4;-1,0,0,0;;, 1000;4;%f,0,%f,0;;; } } }\n",
                  -h, h);
    ModelDrawElement e;
    std::string error;
    ASSERT_EQ(parse(squareModel("", keys), e, error), S_OK) << error;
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
