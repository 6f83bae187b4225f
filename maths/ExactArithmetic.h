// A fused multiply-add and round-half-even built from the four basic operations alone, so that
// every build computes the same bits (CORE-MATH's functions rest on them; see CoreMathPortable.h).
#ifndef GLIMMERFEN_MATHS_EXACT_ARITHMETIC_H
#define GLIMMERFEN_MATHS_EXACT_ARITHMETIC_H

#ifdef __cplusplus
extern "C" {
#endif

// a * b + c with one rounding, for arguments with exponents within +-450 (sums within +-900): the
// range the functions use. Outside it, a * b + c with two, the same in every build.
double glimmerfen_fma(double a, double b, double c);
// a * b + c with one rounding, for every float.
float glimmerfen_fmaf(float a, float b, float c);
// The nearest integer, ties to even.
double glimmerfen_roundeven(double x);

#ifdef __cplusplus
}
#endif

#endif
