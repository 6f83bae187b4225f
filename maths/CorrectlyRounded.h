// The one place the simulation and the picture take their transcendental functions from.
//
// A journal of one build replays in another only if every build computes the same bits, and the
// C libraries do not: glibc 2.36 rounds sinf wrongly for about 2 % of arguments and atan2f for
// 16 %, mingw-w64 takes the x87 instructions, Microsoft's runtime picks an FMA3 path at start-up,
// and a newer glibc rounds differently again. These are CORE-MATH's correctly rounded functions
// (third_party/core-math), whose result is the exact value rounded to nearest: one answer, the same
// on every compiler, runtime and processor. Bullet reaches them through btScalar.h.
#ifndef GLIMMERFEN_MATHS_CORRECTLY_ROUNDED_H
#define GLIMMERFEN_MATHS_CORRECTLY_ROUNDED_H

#ifdef __cplusplus
extern "C" {
#endif

float cr_sinf(float x);
float cr_cosf(float x);
float cr_tanf(float x);
float cr_asinf(float x);
float cr_acosf(float x);
float cr_atanf(float x);
float cr_atan2f(float y, float x);
float cr_expf(float x);
float cr_logf(float x);
float cr_powf(float x, float y);
// The one function taken in double precision: the camera's follow factor.
double cr_pow(double x, double y);

#ifdef __cplusplus
}
#endif

#endif
