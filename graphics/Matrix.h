#pragma once
// 4 x 4 single-precision matrices in the row-vector convention: a point p is a row vector and
// maps to p · M, so the translation sits in row 3 and A · B applies A first, then B.
// Left-handed world, y up. Everything here is plain float arithmetic so that the program and
// its tests agree to the last bit on every platform.
#include "maths/CorrectlyRounded.h"
#include <cmath>

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    float m[4][4] = {};
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero rather than turning into NaN, so a degenerate camera (eye on its
// focus) yields a flat but finite view instead of poisoning every vertex.
inline Vec3 Normalize(Vec3 v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{};
}

inline Mat4 Identity()
{
    Mat4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

inline Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

inline Mat4 Transpose(const Mat4& a)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

inline Mat4 Translate(float x, float y, float z)
{
    Mat4 r = Identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

inline Mat4 Scale(float x, float y, float z)
{
    Mat4 r = Identity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// Rotations from a sine and cosine the caller computed at the precision it needs.
inline Mat4 RotationXSinCos(float s, float c)
{
    Mat4 r = Identity();
    r.m[1][1] = c;  r.m[1][2] = s;
    r.m[2][1] = -s; r.m[2][2] = c;
    return r;
}
inline Mat4 RotationYSinCos(float s, float c)
{
    Mat4 r = Identity();
    r.m[0][0] = c; r.m[0][2] = -s;
    r.m[2][0] = s; r.m[2][2] = c;
    return r;
}
inline Mat4 RotationZSinCos(float s, float c)
{
    Mat4 r = Identity();
    r.m[0][0] = c;  r.m[0][1] = s;
    r.m[1][0] = -s; r.m[1][1] = c;
    return r;
}
// Positive angles turn clockwise when looking along the axis toward the origin (left-handed).
inline Mat4 RotationX(float angle) { return RotationXSinCos(cr_sinf(angle), cr_cosf(angle)); }
inline Mat4 RotationY(float angle) { return RotationYSinCos(cr_sinf(angle), cr_cosf(angle)); }
inline Mat4 RotationZ(float angle) { return RotationZSinCos(cr_sinf(angle), cr_cosf(angle)); }

// Left-handed view looking from eye along direction: z = direction, x = up × z, y = z × x;
// rows 0 to 2 hold the axes as columns, row 3 is (−x·eye, −y·eye, −z·eye, 1).
inline Mat4 LookToLH(Vec3 eye, Vec3 direction, Vec3 up)
{
    const Vec3 z = Normalize(direction);
    const Vec3 x = Normalize(Cross(up, z));
    const Vec3 y = Cross(z, x);
    Mat4 r;
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z;
    r.m[3][0] = -Dot(x, eye);
    r.m[3][1] = -Dot(y, eye);
    r.m[3][2] = -Dot(z, eye);
    r.m[3][3] = 1.0f;
    return r;
}
inline Mat4 LookAtLH(Vec3 eye, Vec3 focus, Vec3 up) { return LookToLH(eye, focus - eye, up); }

// Left-handed perspective: vertical field of view, aspect = width / height, depth 0 … 1.
inline Mat4 PerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ)
{
    const float half = 0.5f * fovY;
    const float h = cr_cosf(half) / cr_sinf(half);
    const float q = farZ / (farZ - nearZ);
    Mat4 r;
    r.m[0][0] = h / aspect;
    r.m[1][1] = h;
    r.m[2][2] = q;
    r.m[2][3] = 1.0f;
    r.m[3][2] = -q * nearZ;
    return r;
}

// Left-handed orthographic projection of a width × height box centred on the view axis.
inline Mat4 OrthographicLH(float width, float height, float nearZ, float farZ)
{
    const float range = 1.0f / (farZ - nearZ);
    Mat4 r;
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = range;
    r.m[3][2] = -range * nearZ;
    r.m[3][3] = 1.0f;
    return r;
}

// p · M for the point (x, y, z, 1).
inline Vec4 TransformPoint(Vec3 p, const Mat4& a)
{
    Vec4 r;
    r.x = p.x * a.m[0][0] + p.y * a.m[1][0] + p.z * a.m[2][0] + a.m[3][0];
    r.y = p.x * a.m[0][1] + p.y * a.m[1][1] + p.z * a.m[2][1] + a.m[3][1];
    r.z = p.x * a.m[0][2] + p.y * a.m[1][2] + p.z * a.m[2][2] + a.m[3][2];
    r.w = p.x * a.m[0][3] + p.y * a.m[1][3] + p.z * a.m[2][3] + a.m[3][3];
    return r;
}
