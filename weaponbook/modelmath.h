// The small matrix and quaternion layer of the model view, in the
// row-vector convention of Direct3D: a vector times a matrix, and in a
// product the left matrix applies first.
#pragma once

namespace vnq3d {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};
struct Matrix {
    float m[4][4];
};

Matrix identity();
Matrix translation(float x, float y, float z);
Matrix scaling(float x, float y, float z);
Matrix multiply(const Matrix& a, const Matrix& b);  // a first, then b
Matrix rotationQuaternion(const Quat& q);
// Roll about z first, then pitch about x, then yaw about y.
Matrix rotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Vec3 transformCoord(const Vec3& v, const Matrix& m);  // with the division by w
Vec3 transformNormal(const Vec3& v, const Matrix& m);  // the 3 x 3 part only
Vec3 normalize(const Vec3& v);
Vec3 cross(const Vec3& a, const Vec3& b);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // a at 0, b at 1
float dot(const Vec3& a, const Vec3& b);
// The rotation of a followed by that of b.
Quat multiply(const Quat& a, const Quat& b);
Quat slerp(const Quat& a, const Quat& b, float t);
Quat normalize(const Quat& q);

}  // namespace vnq3d
