// The functions the simulation and the picture take their transcendental results from: exact
// result bits on hard arguments (near multiples of pi/2, near +-1, tiny, huge, signed zeros,
// infinities), the same in every build. The expected bits are MPFR's correctly rounded results
// (24 bits, the float exponent range, subnormals rounded once), and the native build checks the
// functions against MPFR itself on random arguments as well.
#include "maths/CorrectlyRounded.h"
#include "maths/ExactArithmetic.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#ifdef GLIMMERFEN_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

constexpr uint32_t kAnyNaN = 0x7fc00000;

using Unary = float (*)(float);
using Binary = float (*)(float, float);
const std::map<std::string, Unary> kUnary = {
    {"sin", cr_sinf}, {"cos", cr_cosf}, {"tan", cr_tanf}, {"asin", cr_asinf}, {"acos", cr_acosf},
    {"atan", cr_atanf}, {"exp", cr_expf}, {"log", cr_logf}};
const std::map<std::string, Binary> kBinary = {{"atan2", cr_atan2f}, {"pow", cr_powf}};

struct Case {
    const char* function;
    uint32_t x, y;       // arguments' bits (y only for atan2 and pow)
    uint32_t expected;   // result bits; kAnyNaN: any NaN
};

const Case kCases[] = {
    {"sin", 0x00000000, 0, 0x00000000}, // 0x0p+0 -> 0x0p+0
    {"sin", 0x80000000, 0, 0x80000000}, // -0x0p+0 -> -0x0p+0
    {"sin", 0x00000001, 0, 0x00000001}, // 0x1p-149 -> 0x1p-149
    {"sin", 0x39800000, 0, 0x39800000}, // 0x1p-12 -> 0x1p-12
    {"sin", 0x3fc90fdb, 0, 0x3f800000}, // 0x1.921fb6p+0 -> 0x1p+0
    {"sin", 0x3fc90fda, 0, 0x3f800000}, // 0x1.921fb4p+0 -> 0x1p+0
    {"sin", 0x40490fdb, 0, 0xb3bbbd2e}, // 0x1.921fb6p+1 -> -0x1.777a5cp-24
    {"sin", 0xc0490fdb, 0, 0x33bbbd2e}, // -0x1.921fb6p+1 -> 0x1.777a5cp-24
    {"sin", 0x4096cbe4, 0, 0xbf800000}, // 0x1.2d97c8p+2 -> -0x1p+0
    {"sin", 0x40c90fdb, 0, 0x343bbd2e}, // 0x1.921fb6p+2 -> 0x1.777a5cp-23
    {"sin", 0x46199998, 0, 0xbeb1fa5d}, // 0x1.33333p+13 -> -0x1.63f4bap-2
    {"sin", 0x3f3adc51, 0, 0x3f2ab445}, // 0x1.75b8a2p-1 -> 0x1.55688ap-1
    {"sin", 0x3fa7832a, 0, 0x3f7741b6}, // 0x1.4f0654p+0 -> 0x1.ee836cp-1
    {"sin", 0x4116cbe4, 0, 0xb2ccde2e}, // 0x1.2d97c8p+3 -> -0x1.99bc5cp-26
    {"sin", 0x46000000, 0, 0xbf74c7c4}, // 0x1p+13 -> -0x1.e98f88p-1
    {"sin", 0x5a000000, 0, 0xbf595336}, // 0x1p+53 -> -0x1.b2a66cp-1
    {"sin", 0x7f7fffff, 0, 0xbf0599b3}, // 0x1.fffffep+127 -> -0x1.0b3366p-1
    {"sin", 0xff7fffff, 0, 0x3f0599b3}, // -0x1.fffffep+127 -> 0x1.0b3366p-1
    {"sin", 0x7f800000, 0, 0x7fc00000}, // inf -> -nan
    {"sin", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"sin", 0x3f800000, 0, 0x3f576aa4}, // 0x1p+0 -> 0x1.aed548p-1
    {"sin", 0xbf000000, 0, 0xbef57744}, // -0x1p-1 -> -0x1.eaee88p-2
    {"sin", 0x3c8efa35, 0, 0x3c8ef859}, // 0x1.1df46ap-6 -> 0x1.1df0b2p-6
    {"cos", 0x00000000, 0, 0x3f800000}, // 0x0p+0 -> 0x1p+0
    {"cos", 0x80000000, 0, 0x3f800000}, // -0x0p+0 -> 0x1p+0
    {"cos", 0x00000001, 0, 0x3f800000}, // 0x1p-149 -> 0x1p+0
    {"cos", 0x39800000, 0, 0x3f800000}, // 0x1p-12 -> 0x1p+0
    {"cos", 0x3fc90fdb, 0, 0xb33bbd2e}, // 0x1.921fb6p+0 -> -0x1.777a5cp-25
    {"cos", 0x3fc90fda, 0, 0x33a22169}, // 0x1.921fb4p+0 -> 0x1.4442d2p-24
    {"cos", 0x40490fdb, 0, 0xbf800000}, // 0x1.921fb6p+1 -> -0x1p+0
    {"cos", 0xc0490fdb, 0, 0xbf800000}, // -0x1.921fb6p+1 -> -0x1p+0
    {"cos", 0x4096cbe4, 0, 0x324cde2e}, // 0x1.2d97c8p+2 -> 0x1.99bc5cp-27
    {"cos", 0x40c90fdb, 0, 0x3f800000}, // 0x1.921fb6p+2 -> 0x1p+0
    {"cos", 0x46199998, 0, 0xbf70090b}, // 0x1.33333p+13 -> -0x1.e01216p-1
    {"cos", 0x3f3adc51, 0, 0x3f3ec70f}, // 0x1.75b8a2p-1 -> 0x1.7d8e1ep-1
    {"cos", 0x3fa7832a, 0, 0x3e84aac0}, // 0x1.4f0654p+0 -> 0x1.09558p-2
    {"cos", 0x4116cbe4, 0, 0xbf800000}, // 0x1.2d97c8p+3 -> -0x1p+0
    {"cos", 0x46000000, 0, 0x3e95ea1f}, // 0x1p+13 -> 0x1.2bd43ep-2
    {"cos", 0x5a000000, 0, 0xbf074c8c}, // 0x1p+53 -> -0x1.0e9918p-1
    {"cos", 0x7f7fffff, 0, 0x3f5a5f96}, // 0x1.fffffep+127 -> 0x1.b4bf2cp-1
    {"cos", 0xff7fffff, 0, 0x3f5a5f96}, // -0x1.fffffep+127 -> 0x1.b4bf2cp-1
    {"cos", 0x7f800000, 0, 0x7fc00000}, // inf -> -nan
    {"cos", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"cos", 0x3f800000, 0, 0x3f0a5140}, // 0x1p+0 -> 0x1.14a28p-1
    {"cos", 0xbf000000, 0, 0x3f60a940}, // -0x1p-1 -> 0x1.c1528p-1
    {"cos", 0x3c8efa35, 0, 0x3f7ff605}, // 0x1.1df46ap-6 -> 0x1.ffec0ap-1
    {"tan", 0x00000000, 0, 0x00000000}, // 0x0p+0 -> 0x0p+0
    {"tan", 0x80000000, 0, 0x80000000}, // -0x0p+0 -> -0x0p+0
    {"tan", 0x00000001, 0, 0x00000001}, // 0x1p-149 -> 0x1p-149
    {"tan", 0x39800000, 0, 0x39800000}, // 0x1p-12 -> 0x1p-12
    {"tan", 0x3fc90fdb, 0, 0xcbae8a4a}, // 0x1.921fb6p+0 -> -0x1.5d1494p+24
    {"tan", 0x3fc90fda, 0, 0x4b4a1bda}, // 0x1.921fb4p+0 -> 0x1.9437b4p+23
    {"tan", 0x40490fdb, 0, 0x33bbbd2e}, // 0x1.921fb6p+1 -> 0x1.777a5cp-24
    {"tan", 0xc0490fdb, 0, 0xb3bbbd2e}, // -0x1.921fb6p+1 -> -0x1.777a5cp-24
    {"tan", 0x4096cbe4, 0, 0xcc9ff26d}, // 0x1.2d97c8p+2 -> -0x1.3fe4dap+26
    {"tan", 0x40c90fdb, 0, 0x343bbd2e}, // 0x1.921fb6p+2 -> 0x1.777a5cp-23
    {"tan", 0x46199998, 0, 0x3ebdd0b4}, // 0x1.33333p+13 -> 0x1.7ba168p-2
    {"tan", 0x3f3adc51, 0, 0x3f651061}, // 0x1.75b8a2p-1 -> 0x1.ca20c2p-1
    {"tan", 0x3fa7832a, 0, 0x406e8f02}, // 0x1.4f0654p+0 -> 0x1.dd1e04p+1
    {"tan", 0x4116cbe4, 0, 0x32ccde2e}, // 0x1.2d97c8p+3 -> 0x1.99bc5cp-26
    {"tan", 0x46000000, 0, 0xc050ff91}, // 0x1p+13 -> -0x1.a1ff22p+1
    {"tan", 0x5a000000, 0, 0x3fcd99d8}, // 0x1p+53 -> 0x1.9b33bp+0
    {"tan", 0x7f7fffff, 0, 0xbf1c9eca}, // 0x1.fffffep+127 -> -0x1.393d94p-1
    {"tan", 0xff7fffff, 0, 0x3f1c9eca}, // -0x1.fffffep+127 -> 0x1.393d94p-1
    {"tan", 0x7f800000, 0, 0x7fc00000}, // inf -> -nan
    {"tan", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"tan", 0x3f800000, 0, 0x3fc75923}, // 0x1p+0 -> 0x1.8eb246p+0
    {"tan", 0xbf000000, 0, 0xbf0bda7b}, // -0x1p-1 -> -0x1.17b4f6p-1
    {"tan", 0x3c8efa35, 0, 0x3c8efded}, // 0x1.1df46ap-6 -> 0x1.1dfbdap-6
    {"asin", 0x3f800000, 0, 0x3fc90fdb}, // 0x1p+0 -> 0x1.921fb6p+0
    {"asin", 0xbf800000, 0, 0xbfc90fdb}, // -0x1p+0 -> -0x1.921fb6p+0
    {"asin", 0x3f7fffff, 0, 0x3fc9048a}, // 0x1.fffffep-1 -> 0x1.920914p+0
    {"asin", 0xbf7fffff, 0, 0xbfc9048a}, // -0x1.fffffep-1 -> -0x1.920914p+0
    {"asin", 0x3f000000, 0, 0x3f060a92}, // 0x1p-1 -> 0x1.0c1524p-1
    {"asin", 0xbf000000, 0, 0xbf060a92}, // -0x1p-1 -> -0x1.0c1524p-1
    {"asin", 0x00000000, 0, 0x00000000}, // 0x0p+0 -> 0x0p+0
    {"asin", 0x80000000, 0, 0x80000000}, // -0x0p+0 -> -0x0p+0
    {"asin", 0x00000001, 0, 0x00000001}, // 0x1p-149 -> 0x1p-149
    {"asin", 0x3f800001, 0, 0x7fc00000}, // 0x1.000002p+0 -> -nan
    {"asin", 0x3f7ffffe, 0, 0x3fc8ffdb}, // 0x1.fffffcp-1 -> 0x1.91ffb6p+0
    {"asin", 0x3dcccccd, 0, 0x3dcd2494}, // 0x1.99999ap-4 -> 0x1.9a4928p-4
    {"asin", 0x3f3504f3, 0, 0x3f490fda}, // 0x1.6a09e6p-1 -> 0x1.921fb4p-1
    {"asin", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"acos", 0x3f800000, 0, 0x00000000}, // 0x1p+0 -> 0x0p+0
    {"acos", 0xbf800000, 0, 0x40490fdb}, // -0x1p+0 -> 0x1.921fb6p+1
    {"acos", 0x3f7fffff, 0, 0x39b504f3}, // 0x1.fffffep-1 -> 0x1.6a09e6p-12
    {"acos", 0xbf7fffff, 0, 0x40490a32}, // -0x1.fffffep-1 -> 0x1.921464p+1
    {"acos", 0x3f000000, 0, 0x3f860a92}, // 0x1p-1 -> 0x1.0c1524p+0
    {"acos", 0xbf000000, 0, 0x40060a92}, // -0x1p-1 -> 0x1.0c1524p+1
    {"acos", 0x00000000, 0, 0x3fc90fdb}, // 0x0p+0 -> 0x1.921fb6p+0
    {"acos", 0x80000000, 0, 0x3fc90fdb}, // -0x0p+0 -> 0x1.921fb6p+0
    {"acos", 0x00000001, 0, 0x3fc90fdb}, // 0x1p-149 -> 0x1.921fb6p+0
    {"acos", 0x3f800001, 0, 0x7fc00000}, // 0x1.000002p+0 -> -nan
    {"acos", 0x3f7ffffe, 0, 0x3a000000}, // 0x1.fffffcp-1 -> 0x1p-11
    {"acos", 0x3dcccccd, 0, 0x3fbc3d91}, // 0x1.99999ap-4 -> 0x1.787b22p+0
    {"acos", 0x3f3504f3, 0, 0x3f490fdb}, // 0x1.6a09e6p-1 -> 0x1.921fb6p-1
    {"acos", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"atan", 0x00000000, 0, 0x00000000}, // 0x0p+0 -> 0x0p+0
    {"atan", 0x80000000, 0, 0x80000000}, // -0x0p+0 -> -0x0p+0
    {"atan", 0x00000001, 0, 0x00000001}, // 0x1p-149 -> 0x1p-149
    {"atan", 0x3f800000, 0, 0x3f490fdb}, // 0x1p+0 -> 0x1.921fb6p-1
    {"atan", 0xbf800000, 0, 0xbf490fdb}, // -0x1p+0 -> -0x1.921fb6p-1
    {"atan", 0x7f7fffff, 0, 0x3fc90fdb}, // 0x1.fffffep+127 -> 0x1.921fb6p+0
    {"atan", 0x7f800000, 0, 0x3fc90fdb}, // inf -> 0x1.921fb6p+0
    {"atan", 0xff800000, 0, 0xbfc90fdb}, // -inf -> -0x1.921fb6p+0
    {"atan", 0x4b800000, 0, 0x3fc90fda}, // 0x1p+24 -> 0x1.921fb4p+0
    {"atan", 0x39800000, 0, 0x39800000}, // 0x1p-12 -> 0x1p-12
    {"atan", 0x3e8a3d71, 0, 0x3e87053d}, // 0x1.147ae2p-2 -> 0x1.0e0a7ap-2
    {"atan", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"atan2", 0x00000000, 0x00000000, 0x00000000}, // 0x0p+0, 0x0p+0 -> 0x0p+0
    {"atan2", 0x80000000, 0x00000000, 0x80000000}, // -0x0p+0, 0x0p+0 -> -0x0p+0
    {"atan2", 0x00000000, 0x80000000, 0x40490fdb}, // 0x0p+0, -0x0p+0 -> 0x1.921fb6p+1
    {"atan2", 0x80000000, 0x80000000, 0xc0490fdb}, // -0x0p+0, -0x0p+0 -> -0x1.921fb6p+1
    {"atan2", 0x3f800000, 0x00000000, 0x3fc90fdb}, // 0x1p+0, 0x0p+0 -> 0x1.921fb6p+0
    {"atan2", 0xbf800000, 0x00000000, 0xbfc90fdb}, // -0x1p+0, 0x0p+0 -> -0x1.921fb6p+0
    {"atan2", 0x00000000, 0xbf800000, 0x40490fdb}, // 0x0p+0, -0x1p+0 -> 0x1.921fb6p+1
    {"atan2", 0x80000000, 0xbf800000, 0xc0490fdb}, // -0x0p+0, -0x1p+0 -> -0x1.921fb6p+1
    {"atan2", 0x3f800000, 0x3f800000, 0x3f490fdb}, // 0x1p+0, 0x1p+0 -> 0x1.921fb6p-1
    {"atan2", 0x00000001, 0x7f7fffff, 0x00000000}, // 0x1p-149, 0x1.fffffep+127 -> 0x0p+0
    {"atan2", 0x7f7fffff, 0x00000001, 0x3fc90fdb}, // 0x1.fffffep+127, 0x1p-149 -> 0x1.921fb6p+0
    {"atan2", 0x7f800000, 0x7f800000, 0x3f490fdb}, // inf, inf -> 0x1.921fb6p-1
    {"atan2", 0xff800000, 0xff800000, 0xc016cbe4}, // -inf, -inf -> -0x1.2d97c8p+1
    {"atan2", 0x3e800000, 0xbf7fffff, 0x40396220}, // 0x1p-2, -0x1.fffffep-1 -> 0x1.72c44p+1
    {"atan2", 0xb4000000, 0xbf800000, 0xc0490fda}, // -0x1p-23, -0x1p+0 -> -0x1.921fb4p+1
    {"atan2", 0x3f666666, 0x3f19999a, 0x3f7b985e}, // 0x1.ccccccp-1, 0x1.333334p-1 -> 0x1.f730bcp-1
    {"atan2", 0x7fc00000, 0x3f800000, 0x7fc00000}, // nan, 0x1p+0 -> -nan
    {"exp", 0x00000000, 0, 0x3f800000}, // 0x0p+0 -> 0x1p+0
    {"exp", 0x80000000, 0, 0x3f800000}, // -0x0p+0 -> 0x1p+0
    {"exp", 0x00000001, 0, 0x3f800000}, // 0x1p-149 -> 0x1p+0
    {"exp", 0x3f800000, 0, 0x402df854}, // 0x1p+0 -> 0x1.5bf0a8p+1
    {"exp", 0xbf800000, 0, 0x3ebc5ab2}, // -0x1p+0 -> 0x1.78b564p-2
    {"exp", 0x42b17217, 0, 0x7f7fff84}, // 0x1.62e42ep+6 -> 0x1.ffff08p+127
    {"exp", 0x42b17218, 0, 0x7f800000}, // 0x1.62e43p+6 -> inf
    {"exp", 0xc2cff1b4, 0, 0x00000001}, // -0x1.9fe368p+6 -> 0x1p-149
    {"exp", 0xc2cff1b5, 0, 0x00000000}, // -0x1.9fe36ap+6 -> 0x0p+0
    {"exp", 0xc2ce8ed0, 0, 0x00000001}, // -0x1.9d1dap+6 -> 0x1p-149
    {"exp", 0x7f800000, 0, 0x7f800000}, // inf -> inf
    {"exp", 0xff800000, 0, 0x00000000}, // -inf -> 0x0p+0
    {"exp", 0x33800000, 0, 0x3f800001}, // 0x1p-24 -> 0x1.000002p+0
    {"exp", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"exp", 0xc1200000, 0, 0x383e6bce}, // -0x1.4p+3 -> 0x1.7cd79cp-15
    {"log", 0x3f800000, 0, 0x00000000}, // 0x1p+0 -> 0x0p+0
    {"log", 0x00000000, 0, 0xff800000}, // 0x0p+0 -> -inf
    {"log", 0x80000000, 0, 0xff800000}, // -0x0p+0 -> -inf
    {"log", 0x00000001, 0, 0xc2ce8ed0}, // 0x1p-149 -> -0x1.9d1dap+6
    {"log", 0x007fffff, 0, 0xc2aeac50}, // 0x1.fffffcp-127 -> -0x1.5d58ap+6
    {"log", 0x7f7fffff, 0, 0x42b17218}, // 0x1.fffffep+127 -> 0x1.62e43p+6
    {"log", 0x3f800001, 0, 0x33ffffff}, // 0x1.000002p+0 -> 0x1.fffffep-24
    {"log", 0x3f7fffff, 0, 0xb3800000}, // 0x1.fffffep-1 -> -0x1p-24
    {"log", 0x40000000, 0, 0x3f317218}, // 0x1p+1 -> 0x1.62e43p-1
    {"log", 0x7f800000, 0, 0x7f800000}, // inf -> inf
    {"log", 0xbf800000, 0, 0x7fc00000}, // -0x1p+0 -> -nan
    {"log", 0x322bcc77, 0, 0xc1935d8e}, // 0x1.5798eep-27 -> -0x1.26bb1cp+4
    {"log", 0x7fc00000, 0, 0x7fc00000}, // nan -> -nan
    {"pow", 0x3f800000, 0x7fc00000, 0x3f800000}, // 0x1p+0, nan -> 0x1p+0
    {"pow", 0x7fc00000, 0x00000000, 0x3f800000}, // nan, 0x0p+0 -> 0x1p+0
    {"pow", 0x3f000000, 0x3c888889, 0x3f7d0f41}, // 0x1p-1, 0x1.111112p-6 -> 0x1.fa1e82p-1
    {"pow", 0x322bcc77, 0x3c888889, 0x3f3c530d}, // 0x1.5798eep-27, 0x1.111112p-6 -> 0x1.78a61ap-1
    {"pow", 0xc1000000, 0x3eaaaaab, 0x7fc00000}, // -0x1p+3, 0x1.555556p-2 -> -nan
    {"pow", 0xc0000000, 0x40400000, 0xc1000000}, // -0x1p+1, 0x1.8p+1 -> -0x1p+3
    {"pow", 0x00000000, 0xbf800000, 0x7f800000}, // 0x0p+0, -0x1p+0 -> inf
    {"pow", 0x80000000, 0xbf800000, 0xff800000}, // -0x0p+0, -0x1p+0 -> -inf
    {"pow", 0x80000000, 0x40400000, 0x80000000}, // -0x0p+0, 0x1.8p+1 -> -0x0p+0
    {"pow", 0x40000000, 0x43000000, 0x7f800000}, // 0x1p+1, 0x1p+7 -> inf
    {"pow", 0x40000000, 0xc3150000, 0x00000001}, // 0x1p+1, -0x1.2ap+7 -> 0x1p-149
    {"pow", 0x3f7fffff, 0x4b189680, 0x3f0d0d66}, // 0x1.fffffep-1, 0x1.312dp+23 -> 0x1.1a1accp-1
    {"pow", 0x3f800001, 0x4b000000, 0x402df854}, // 0x1.000002p+0, 0x1p+23 -> 0x1.5bf0a8p+1
    {"pow", 0x3f7fffff, 0x3f800000, 0x3f7fffff}, // 0x1.fffffep-1, 0x1p+0 -> 0x1.fffffep-1
    {"pow", 0x41200000, 0x41300000, 0x51ba43b7}, // 0x1.4p+3, 0x1.6p+3 -> 0x1.74876ep+36
    {"pow", 0xbf800000, 0x7f800000, 0x3f800000}, // -0x1p+0, inf -> 0x1p+0
    {"pow", 0x3f5eb852, 0x3c888889, 0x3f7f6811}, // 0x1.bd70a4p-1, 0x1.111112p-6 -> 0x1.fed022p-1
    {"pow", 0x00000000, 0x00000000, 0x3f800000}, // 0x0p+0, 0x0p+0 -> 0x1p+0
    // Whether y is an odd integer, for tiny and huge y (shifts the upstream code left undefined).
    {"pow", 0x3f000000, 0x39800000, 0x3f7ff4e9}, // 0x1p-1, 0x1p-12 -> 0x1.ffe9d2p-1
    {"pow", 0xbf7fffff, 0x5a800000, 0x00000000}, // -0x1.fffffep-1, 0x1p+54 -> 0x0p+0
    {"pow", 0xbf800001, 0x4b800001, 0x40ec7328}, // -0x1.000002p+0, 0x1.000002p+24 -> 0x1.d8e65p+2
};

float Evaluate(const Case& c)
{
    const std::string name = c.function;
    if (kUnary.count(name))
        return kUnary.at(name)(FromBits(c.x));
    return kBinary.at(name)(FromBits(c.x), FromBits(c.y));
}

TEST(CorrectlyRounded, HardArgumentsGiveTheExactResultBits)
{
    for (const Case& c : kCases) {
        const float result = Evaluate(c);
        if (c.expected == kAnyNaN)
            EXPECT_TRUE(std::isnan(result)) << c.function << std::hex << " 0x" << c.x << ", 0x" << c.y;
        else
            EXPECT_EQ(Bits(result), c.expected) << c.function << std::hex << " 0x" << c.x << ", 0x" << c.y;
    }
}

// What CORE-MATH's proofs rest on, from the four basic operations alone. Exact cases here; the
// native build compares with the C library's fma below (glibc's is correctly rounded).
TEST(CorrectlyRounded, FusedMultiplyAddRoundsOnce)
{
    const double e = std::ldexp(1.0, -52);
    // (1 + e)(1 - e) = 1 - e^2: a separate product rounds to 1 and loses the -e^2.
    EXPECT_EQ(glimmerfen_fma(1.0 + e, 1.0 - e, -1.0), -e * e);
    EXPECT_EQ(glimmerfen_fma(0.1, 10.0, -1.0), 0x1p-54);
    const float ef = std::ldexp(1.0f, -23);
    EXPECT_EQ(glimmerfen_fmaf(1.0f + ef, 1.0f - ef, -1.0f), -ef * ef);
    // 1 + 1.5 ulp - 2^-54: just below the midpoint, so 1 + 1 ulp; rounded to a double first it
    // would sit on the midpoint and go to the even 1 + 2 ulp.
    const float h = std::ldexp(1.0f, -15);
    EXPECT_EQ(glimmerfen_fmaf(std::ldexp(1.0f - h, -24), 1.0f + h, 1.0f + ef), 1.0f + ef);
    const struct {
        double x, expected;
    } even[] = {{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {-2.5, -2.0}, {-0.4, -0.0}, {0x1p52 + 1, 0x1p52 + 1}, {-0.0, -0.0}};
    for (const auto& r : even) {
        const double got = glimmerfen_roundeven(r.x);
        EXPECT_EQ(got, r.expected) << r.x;
        EXPECT_EQ(std::signbit(got), std::signbit(r.expected)) << r.x;
    }
}

#ifdef GLIMMERFEN_HAVE_MPFR
// MPFR's result for one function at float precision, subnormals included.
float Reference(const std::string& name, float x, float y)
{
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    mpfr_t a, b, r;
    mpfr_inits2(24, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_flt(a, x, MPFR_RNDN);
    mpfr_set_flt(b, y, MPFR_RNDN);
    using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    const std::map<std::string, MpfrUnary> unary = {{"sin", mpfr_sin}, {"cos", mpfr_cos}, {"tan", mpfr_tan},
        {"asin", mpfr_asin}, {"acos", mpfr_acos}, {"atan", mpfr_atan}, {"exp", mpfr_exp}, {"log", mpfr_log}};
    int t = name == "atan2" ? mpfr_atan2(r, a, b, MPFR_RNDN)
            : name == "pow" ? mpfr_pow(r, a, b, MPFR_RNDN)
                            : unary.at(name)(r, a, MPFR_RNDN);
    t = mpfr_subnormalize(r, t, MPFR_RNDN);
    const float result = mpfr_get_flt(r, MPFR_RNDN);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    return result;
}

TEST(CorrectlyRounded, RandomArgumentsMatchMpfr)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f), unit(-1.0f, 1.0f), wide(-90.0f, 90.0f);
    std::uniform_int_distribution<uint32_t> anyBits(0, 0xffffffffu);
    std::map<std::string, int> wrong;
    for (int i = 0; i < 20000; ++i) {
        const float a = angle(random), u = unit(random), w = wide(random);
        const float bitsAny = FromBits(anyBits(random) & 0x7f7fffffu);   // any finite positive float
        const struct {
            const char* name;
            float x, y;
        } calls[] = {{"sin", a, 0}, {"cos", a, 0}, {"tan", a, 0}, {"sin", bitsAny, 0}, {"asin", u, 0},
                     {"acos", u, 0}, {"atan", w, 0}, {"atan2", u, a}, {"exp", w, 0}, {"log", bitsAny, 0},
                     {"pow", std::fabs(u), w * 0.1f}, {"pow", bitsAny, u}};
        for (const auto& call : calls) {
            const Case c{call.name, Bits(call.x), Bits(call.y), 0};
            const float expected = Reference(call.name, call.x, call.y);
            if (Bits(Evaluate(c)) != Bits(expected) && !(std::isnan(expected) && std::isnan(Evaluate(c))))
                ++wrong[call.name];
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.begin()->first << " wrong " << wrong.begin()->second << " times";
}

TEST(CorrectlyRounded, FusedMultiplyAddMatchesTheCLibrarysExactOne)
{
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-60, 60);
    int wrong = 0;
    for (int i = 0; i < 200000; ++i) {
        // One draw to a statement: the order of a call's arguments is the compiler's.
        const auto draw = [&] {
            const double m = mantissa(random);
            return std::ldexp(m, exponent(random));
        };
        const double a = draw() * (i % 2 ? -1 : 1);
        const double b = draw();
        // Every third sum cancels the product almost entirely, where a second rounding shows.
        const double c = i % 3 == 0 ? -(a * b) * (1 + std::ldexp(mantissa(random), -40)) : draw();
        wrong += glimmerfen_fma(a, b, c) != std::fma(a, b, c);
        const float fa = static_cast<float>(a), fb = static_cast<float>(b), fc = static_cast<float>(c);
        wrong += glimmerfen_fmaf(fa, fb, fc) != std::fma(fa, fb, fc);
    }
    EXPECT_EQ(wrong, 0);
}
#endif

} // namespace
