// The fused multiply-add and round-half-even that CORE-MATH's functions build on, from the four
// basic operations alone: each of those is exactly rounded by IEEE 754 on every compiler we build
// with (no contraction, no fast-math), so these give the same bits everywhere.
#include "maths/ExactArithmetic.h"

#include <stdint.h>
#include <string.h>

static uint64_t Bits(double x)
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

static double FromBits(uint64_t u)
{
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

static int Exponent(double x) { return (int)((Bits(x) >> 52) & 0x7ff) - 1023; }

// s + *error == a + b exactly (Knuth).
static double TwoSum(double a, double b, double* error)
{
    const double s = a + b;
    const double bb = s - a;
    *error = (a - (s - bb)) + (b - bb);
    return s;
}

// hi + lo == a, each half with at most 26 significant bits (Veltkamp).
static void Split(double a, double* hi, double* lo)
{
    const double c = 134217729.0 * a; // 2^27 + 1
    *hi = c - (c - a);
    *lo = a - *hi;
}

// p + *error == a * b exactly (Dekker), while nothing overflows or underflows.
static double TwoProduct(double a, double b, double* error)
{
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, &ah, &al);
    Split(b, &bh, &bl);
    *error = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return p;
}

// a + b rounded to odd: inexact sums land on the neighbour with an odd last bit, which keeps enough
// of the discarded part that a later rounding to nearest with fewer bits is not a double rounding.
static double AddRoundToOdd(double a, double b)
{
    double error;
    const double s = TwoSum(a, b, &error);
    uint64_t u = Bits(s);
    if (error != 0.0 && (u & 1) == 0)
        u = ((error > 0.0) == (s > 0.0)) ? u + 1 : u - 1;
    return FromBits(u);
}

// Boldo and Melquiond's emulated fma (IEEE Trans. Computers 57(4), 2008): the product split into
// an exact pair, the large halves summed exactly, the small ones rounded to odd, one final rounding.
// Exact within the range the transformations above stay exact in; the functions only ever multiply
// reduced arguments and polynomial terms, far inside it. Outside it, and for zeros, infinities and
// NaNs (where an fma and the plain expression agree), the plain expression keeps every build on
// the same bits.
double glimmerfen_fma(double a, double b, double c)
{
    const int ea = Exponent(a), eb = Exponent(b), ec = Exponent(c);
    const int inRange = ea > -450 && ea < 450 && eb > -450 && eb < 450 && ec > -900 && ec < 900;
    if (!inRange || a == 0.0 || b == 0.0 || c == 0.0)
        return a * b + c;
    double ul, tl;
    const double uh = TwoProduct(a, b, &ul);
    const double th = TwoSum(c, uh, &tl);
    const double v = AddRoundToOdd(tl, ul);
    return th + v;
}

// The product of two floats is exact in a double; one sum rounded to odd, then to float.
float glimmerfen_fmaf(float a, float b, float c)
{
    const double p = (double)a * (double)b;
    const double s = p + (double)c;
    if (s - s != 0.0) // an infinity or a NaN: as the plain expression
        return (float)s;
    return (float)AddRoundToOdd(p, (double)c);
}

// Nearest integer, ties to even: in round-to-nearest, adding and taking away 2^52 leaves exactly
// that (every double of magnitude 2^52 or more is an integer already).
double glimmerfen_roundeven(double x)
{
    const double big = 4503599627370496.0; // 2^52
    if (!(x < big && x > -big))
        return x;
    const double r = x >= 0.0 ? (x + big) - big : (x - big) + big;
    // A zero keeps the argument's sign (-0.4 and -0 round to -0); the sums above give +0 there.
    return r == 0.0 ? ((Bits(x) >> 63) ? -0.0 : 0.0) : r;
}
