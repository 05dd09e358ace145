/*
 * Computes the rotations, translations and projection that place a model before the camera, and
 * interpolates rotations between keys. The functions keep no state and return new values. The
 * matrix builders feed multiply, whose products then carry points or directions. For a span
 * between two keys, squadSetup derives control points through quaternion logarithms, and squad
 * blends them with three slerp calls for each t.
 */
#include "weaponbook/modelmath.h"

#include <cmath>

namespace vnq3d {

Matrix identity()
{
    Matrix r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Matrix translation(float x, float y, float z)
{
    Matrix r = identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix scaling(float x, float y, float z)
{
    Matrix r = identity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Laid out for row vectors, so the w terms have the opposite signs to the column-vector form. q
// must have unit length, because the formula does not divide by it.
Matrix rotationQuaternion(const Quat& q)
{
    Matrix r = identity();
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y + z * w);
    r.m[0][2] = 2 * (x * z - y * w);
    r.m[1][0] = 2 * (x * y - z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z + x * w);
    r.m[2][0] = 2 * (x * z + y * w);
    r.m[2][1] = 2 * (y * z - x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// One matrix per angle, and the product fixes the order. A yaw of a quarter turn alone carries (0,
// 0, 1) to (1, 0, 0).
Matrix rotationYawPitchRoll(float yaw, float pitch, float roll)
{
    Matrix z = identity(), x = identity(), y = identity();
    const float cr = std::cos(roll), sr = std::sin(roll);
    z.m[0][0] = cr;
    z.m[0][1] = sr;
    z.m[1][0] = -sr;
    z.m[1][1] = cr;
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    x.m[1][1] = cp;
    x.m[1][2] = sp;
    x.m[2][1] = -sp;
    x.m[2][2] = cp;
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    y.m[0][0] = cy;
    y.m[0][2] = -sy;
    y.m[2][0] = sy;
    y.m[2][2] = cy;
    return multiply(multiply(z, x), y);
}

// Depth runs from 0 at zNear to 1 at zFar after the division by w, which is the view-space z. With
// 1 and 11 the terms are 1.1 and -1.1: z = 1 gives 0, and z = 11 gives (12.1 - 1.1) / 11 = 1.
Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    Matrix r{};
    const float ys = 1.0f / std::tan(fovY / 2);
    const float xs = ys / aspect;
    r.m[0][0] = xs;
    r.m[1][1] = ys;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

Vec3 transformCoord(const Vec3& v, const Matrix& m)
{
    const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    const float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    // A w of zero has no finite point, so the undivided sums are returned.
    if (w == 0.0f) return {x, y, z};
    return {x / w, y / w, z / w};
}

Vec3 transformNormal(const Vec3& v, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vec3 normalize(const Vec3& v)
{
    const float l = std::sqrt(dot(v, v));
    // A zero vector has no direction and comes back unchanged, which avoids a division by zero.
    if (l == 0.0f) return v;
    return {v.x / l, v.y / l, v.z / l};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Quat multiply(const Quat& a, const Quat& b)
{
    // b * a in the Hamilton product: a's rotation applies first.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quat normalize(const Quat& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion becomes the identity rotation, so callers get unit length back here too.
    if (l == 0.0f) return {0, 0, 0, 1};
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Quat slerp(const Quat& a, const Quat& bIn, float t)
{
    Quat b = bIn;
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation. With a negative dot product the second end is negated, so
    // the turn takes the shorter way.
    if (c < 0) {
        c = -c;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka = 1 - t, kb = t;
    // Near parallel, sin(angle) approaches zero and the division would lose precision, so the
    // plain weights 1 - t and t stay; the final normalize restores unit length.
    if (c < 0.9995f) {
        const float angle = std::acos(c);
        const float s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    return normalize(Quat{ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w});
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

namespace {

// The Hamilton product p q and the quaternion logarithm and exponential of
// unit quaternions, for the control points of the quadrangle.
Quat hamilton(const Quat& p, const Quat& q)
{
    // Equals multiply(q, p) above: the rotation of q applies first.
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Gives the axis scaled by half the rotation angle, with w zero. A quarter turn about z, (0, 0,
// 0.7071, 0.7071), gives z = 0.7854. Where the vector part nearly vanishes there is no usable
// axis, and the result is zero.
Quat logUnit(const Quat& q)
{
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-7f) return {0, 0, 0, 0};
    const float angle = std::atan2(s, q.w) / s;
    return {q.x * angle, q.y * angle, q.z * angle, 0};
}

// Undoes logUnit: the vector's length is taken as the half angle, and a vector near zero gives the
// identity.
Quat expPure(const Quat& q)
{
    const float a = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (a < 1e-7f) return {0, 0, 0, 1};
    const float k = std::sin(a) / a;
    return {q.x * k, q.y * k, q.z * k, std::cos(a)};
}

float dot4(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat negate(const Quat& q) { return {-q.x, -q.y, -q.z, -q.w}; }

// The inner control point of qi between its neighbours.
Quat inner(const Quat& previous, const Quat& qi, const Quat& next)
{
    // Both neighbours are taken relative to qi, so the logarithms are the steps forward and back.
    // For even steps about one axis they cancel, and the control point is qi itself.
    const Quat inverse = conjugate(qi);
    const Quat l1 = logUnit(hamilton(inverse, next)), l0 = logUnit(hamilton(inverse, previous));
    const Quat sum{-0.25f * (l1.x + l0.x), -0.25f * (l1.y + l0.y), -0.25f * (l1.z + l0.z), 0};
    return normalize(hamilton(qi, expPure(sum)));
}

}  // namespace

void squadSetup(const Quat& q0In, const Quat& q1In, const Quat& q2In, const Quat& q3In, Quat& a, Quat& b, Quat& c)
{
    const Quat q1 = normalize(q1In);
    // Each neighbour on the same side of the sphere as the key before it.
    Quat q0 = normalize(q0In), q2 = normalize(q2In), q3 = normalize(q3In);
    if (dot4(q0, q1) < 0) q0 = negate(q0);
    if (dot4(q1, q2) < 0) q2 = negate(q2);
    // Tested after q2 may have been negated; tested earlier, q3 could end on the opposite side
    // from the q2 in use.
    if (dot4(q2, q3) < 0) q3 = negate(q3);
    a = inner(q0, q1, q2);
    b = inner(q1, q2, q3);
    c = q2;
}

Quat squad(const Quat& q1, const Quat& a, const Quat& b, const Quat& c, float t)
{
    // The weight 2t(1 - t) is 0 at both ends and 0.5 at t = 0.5, so the curve passes through q1
    // and c and is drawn towards a and b in between.
    return slerp(slerp(q1, c, t), slerp(a, b, t), 2 * t * (1 - t));
}

}  // namespace vnq3d
