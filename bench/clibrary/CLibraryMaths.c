// The correctly rounded functions' names answered by the C library's own, for one benchmark
// program only (glimmerfen_bench_clibrary): Bullet and the program built exactly as the game's,
// stepping on the maths they used before. Linked ahead of the maths library, these definitions
// leave none of CORE-MATH's objects to be pulled in. Never part of a game build: the C libraries
// round these differently from one another.
#include "maths/CorrectlyRounded.h"
#include <math.h>

float cr_sinf(float x) { return sinf(x); }
float cr_cosf(float x) { return cosf(x); }
float cr_tanf(float x) { return tanf(x); }
float cr_asinf(float x) { return asinf(x); }
float cr_acosf(float x) { return acosf(x); }
float cr_atanf(float x) { return atanf(x); }
float cr_atan2f(float y, float x) { return atan2f(y, x); }
float cr_expf(float x) { return expf(x); }
float cr_logf(float x) { return logf(x); }
float cr_powf(float x, float y) { return powf(x, y); }
