#pragma once
// A fresh headless machine with the five graphics stages run on an App with the default
// configuration (800 x 600), ready for drawing outside the main loop.
#include "graphics/Buffers.h"
#include "graphics/Device.h"
#include "graphics/Drawing.h"
#include "graphics/Fonts.h"
#include "graphics/Hardware.h"
#include "graphics/Shaders.h"
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

class StartedGraphics : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        LoadConfiguration(app->config, app->console, app->cpu.history, app->cpu.capacity);
        const ResultReporter report{app->console, app->lastResult};
        GraphicsState& g = app->graphics;
        ASSERT_EQ(EnumerateHardware(g.hardware, report), 0);
        ASSERT_EQ(InitDevice(g.device, g.hardware, app->config, report), 0);
        ASSERT_EQ(LoadShaders(g, report), 0);
        ASSERT_EQ(LoadFonts(g.fonts, g.device.device, report), 0);
        ASSERT_EQ(LoadStartingGraphics(g, app->config, report), 0);
        BeginFrame(g.device);
        BindShaderProgram(g.device, g.plainProgram);
        firstDraw = headless::Draws().size();
    }

    // The draws issued since SetUp.
    std::vector<const headless::DrawRecord*> NewDraws() const
    {
        std::vector<const headless::DrawRecord*> result;
        for (size_t i = firstDraw; i < headless::Draws().size(); ++i)
            result.push_back(&headless::Draws()[i]);
        return result;
    }

    std::unique_ptr<App> app = std::make_unique<App>();
    size_t firstDraw = 0;
};

// Extent in overlay pixels: from the window centre, x right, y UP.
struct Extent {
    double left = std::numeric_limits<double>::infinity(), right = -left, bottom = left, top = -left;
    void Add(const headless::Pixel& p, double width, double height)
    {
        const double x = p.x - width / 2, y = height / 2 - p.y;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    double CentreX() const { return (left + right) / 2; }
    double CentreY() const { return (bottom + top) / 2; }
};

inline Extent OverlayExtent(const std::vector<const headless::DrawRecord*>& draws, double width = 800,
                            double height = 600)
{
    Extent e;
    for (const headless::DrawRecord* d : draws)
        for (const headless::Pixel& p : d->WindowPixels())
            e.Add(p, width, height);
    return e;
}

inline Extent OverlayExtent(const headless::DrawRecord& draw, double width = 800, double height = 600)
{
    return OverlayExtent(std::vector<const headless::DrawRecord*>{&draw}, width, height);
}

// A colour of the program's as the headless backend records it.
inline headless::Rgba Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// What draws put on screen, primitive by primitive in order, however many primitives each draw
// carries: the corners of each line or triangle in window pixels, and their drawn colours.
struct Primitive {
    std::vector<headless::Pixel> corners;
    std::vector<headless::Rgba> colors;
};

inline std::vector<Primitive> Primitives(const std::vector<const headless::DrawRecord*>& draws)
{
    std::vector<Primitive> result;
    for (const headless::DrawRecord* d : draws) {
        const size_t corners = d->topology == gfx::Topology::LineList ? 2 : 3;
        const auto pixels = d->WindowPixels();
        const auto colors = d->DrawnColors();
        for (size_t i = 0; i + corners <= pixels.size(); i += corners)
            result.push_back({{pixels.begin() + static_cast<ptrdiff_t>(i), pixels.begin() + static_cast<ptrdiff_t>(i + corners)},
                              {colors.begin() + static_cast<ptrdiff_t>(i), colors.begin() + static_cast<ptrdiff_t>(i + corners)}});
    }
    return result;
}

// Extent of primitives first … first + count − 1.
inline Extent OverlayExtent(const std::vector<Primitive>& primitives, size_t first, size_t count, double width = 800,
                            double height = 600)
{
    Extent e;
    for (size_t i = first; i < first + count && i < primitives.size(); ++i)
        for (const headless::Pixel& p : primitives[i].corners)
            e.Add(p, width, height);
    return e;
}

// Twice the signed area of a triangle in window pixels (y down): positive when it appears
// clockwise on screen, the front-facing order.
inline double ScreenWinding(const headless::Pixel& a, const headless::Pixel& b, const headless::Pixel& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Pixel geometry of the layouts is checked to a thousandth of a pixel.
constexpr double kTolerance = 1e-3;

inline void ExpectExtent(const Extent& e, double left, double right, double bottom, double top)
{
    EXPECT_NEAR(e.left, left, kTolerance);
    EXPECT_NEAR(e.right, right, kTolerance);
    EXPECT_NEAR(e.bottom, bottom, kTolerance);
    EXPECT_NEAR(e.top, top, kTolerance);
}
