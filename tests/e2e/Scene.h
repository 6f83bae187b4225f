#pragma once
// What the end-to-end checks know of the game's picture: the window they give it, where the input
// display shows each key and button, what its colours mean, the ground grid that moves on screen
// when the player does, and the waits that go with them. Positions are for a borderless 1440 x 900
// window at 0, 0, so screen pixels are window pixels; the overlay origin is the window centre, y up.
#include "GameRun.h"
#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace e2e {

constexpr int kWidth = 1440, kHeight = 900;

// The window the checks expect; the game's settings follow it.
inline const char kWindowConfig[] = R"([display]
WindowWidth=1440
WindowHeight=900
WindowX=0
WindowY=0
Borderless=1
)";
inline const std::string kConfig = std::string(kWindowConfig) + "[game]\nDebug=0\nCameraWobble=0\n";

// A point of the input display: layout units (u, v) from a picture's origin at anchor (ax, ay),
// 2200 pixels per unit; the anchor's y grows downward, the layout's upward.
struct ScreenPoint {
    int x, y;
};
constexpr ScreenPoint Layout(double u, double v, double anchorX, double anchorY)
{
    const double overlayX = 2200.0 * u + anchorX, overlayY = 2200.0 * v - anchorY;
    return {static_cast<int>(kWidth / 2 + overlayX), static_cast<int>(kHeight / 2 - overlayY)};
}
// Key centres: reference x, bottom y plus half the height (keyboard anchor (0, -300)).
constexpr ScreenPoint kKeyQ = Layout(0.1325, -0.115, 0, -300);
constexpr ScreenPoint kKeyW = Layout(0.1475, -0.115, 0, -300);
constexpr ScreenPoint kKeyD = Layout(0.165, -0.13, 0, -300);
constexpr ScreenPoint kKeyLeftShift = Layout(0.11, -0.145, 0, -300);   // shows kSprint, left Shift by default
// Mouse buttons (mouse anchor (90, -330)).
constexpr ScreenPoint kMouseLeft = Layout(0.1, -0.045, 90, -330);
constexpr ScreenPoint kMouseRight = Layout(0.12, -0.045, 90, -330);

constexpr Rgb kWhite{255, 255, 255}, kBlue{0, 0, 255}, kGrey{102, 102, 102};

inline std::string Seen(const Image& image, ScreenPoint p)
{
    return Describe(image.At(p.x, p.y)) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + " in " +
           image.path;
}

// The scene part of the screen, left of every overlay.
constexpr int kSceneRight = 900;

// Centre of the ground grid's black lines in the scene part from row `top` down; the camera
// follows the player, so the grid moves on screen when the player does. The turning platform's
// black post stands above the lower part of the picture, which only the ground fills there.
constexpr int kGroundTop = kHeight * 6 / 10;
inline std::optional<std::pair<double, double>> GridCentre(const Image& image, int top = 0)
{
    double sumX = 0, sumY = 0;
    long count = 0;
    for (int y = top; y < kHeight; ++y)
        for (int x = 0; x < kSceneRight; ++x) {
            const Rgb p = image.At(x, y);
            if (p.r < 12 && p.g < 12 && p.b < 12) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count < 50)
        return std::nullopt;
    return std::make_pair(sumX / count, sumY / count);
}

// Everything below waits on frames the game has drawn, never on time: on a loaded machine a frame
// may take a second, and a wait in milliseconds would then judge a game that has not moved on.

// A key that goes down and up within one frame never shows as Pressed. A key the game reads per
// frame is held while the game draws this many frames: the pump of one of them has seen it down.
constexpr int kTapFrames = 4;
inline void HoldForFrames(GameRun& run, const std::string& key, int frames = kTapFrames) { run.HoldKeys(key, frames); }

// The scene has settled (cubes landed, camera caught up, the player at rest) once the ground
// grid's centre stays within a pixel while the game draws this many frames.
constexpr int kSettleFrames = 10;
constexpr int kSettleBudget = 2400;
using Centre = std::pair<double, double>;
inline double Distance(const Centre& a, const Centre& b) { return std::hypot(a.first - b.first, a.second - b.second); }
inline std::optional<Centre> WaitForTheGridToSettle(GameRun& run, const std::string& what, Image& shot, int top = 0)
{
    Centre previous{0, 0};
    bool seenBefore = false;
    const int giveUpAt = run.FramesPresented() + kSettleBudget;
    for (int index = 0; run.FramesPresented() < giveUpAt; ++index) {
        shot = e2e::Screenshot(what + "-" + std::to_string(index % 2));
        const auto centre = GridCentre(shot, top);
        if (centre && seenBefore && Distance(*centre, previous) < 1.0)
            return centre;
        seenBefore = centre.has_value();
        if (centre)
            previous = *centre;
        if (!run.WaitForFrames(kSettleFrames))
            return std::nullopt;
    }
    return std::nullopt;
}

// The display has settled once the bound W key shows white (up) with the game drawing.
inline bool Ready(const Image& image)
{
    return image.At(kKeyW.x, kKeyW.y) == kWhite && image.At(kKeyQ.x, kKeyQ.y) == kGrey;
}

// Escape ends the game with exit code 0.
inline void Quit(GameRun& run)
{
    const auto code = run.QuitWithEscape();
    ASSERT_TRUE(code.has_value()) << "still running after Escape; log:\n" << run.Log();
    EXPECT_EQ(*code, 0) << run.Log();
}

} // namespace e2e
