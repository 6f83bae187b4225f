// Forced in front of every CORE-MATH file (see CMakeLists.txt): the few compiler built-ins whose
// result would otherwise depend on the C library of the build.
//
// A fused multiply-add is one exact operation in hardware, but without FMA instructions (the
// x86-64 baseline) GCC calls the C library's fma, and mingw-w64's is not correctly rounded. The
// functions' proofs assume an exact fma, and every build must agree, so all of them use ours.
// mingw-w64 has no roundeven at all.
#ifndef GLIMMERFEN_MATHS_CORE_MATH_PORTABLE_H
#define GLIMMERFEN_MATHS_CORE_MATH_PORTABLE_H

#include "maths/ExactArithmetic.h"

#define __builtin_fma glimmerfen_fma
#define __builtin_fmaf glimmerfen_fmaf
#define __builtin_roundeven glimmerfen_roundeven

#endif
