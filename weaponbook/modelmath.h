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
// Spherical quadrangle interpolation between q1 and q2 with the outer
// neighbours q0 and q3: squadSetup gives the inner control points a, b and
// c (q2 on q1's side of the sphere), squad the rotation at t from 0 (q1) to
// 1 (c); the turn eases in and out across the keys.
void squadSetup(const Quat& q0, const Quat& q1, const Quat& q2, const Quat& q3, Quat& a, Quat& b, Quat& c);
Quat squad(const Quat& q1, const Quat& a, const Quat& b, const Quat& c, float t);

}  // namespace vnq3d
