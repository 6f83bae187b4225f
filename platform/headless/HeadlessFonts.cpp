// Text contract (platform/Fonts.h) on the headless machine: a text renderer that records each string and, like a real one, leaves its own vertex
// buffer, input layout, topology and shaders bound, so a pass that forgets to rebind shows.
#include "platform/headless/HeadlessGraphicsState.h"
#include <algorithm>

using namespace headless::detail;

namespace gfx {

// An armed failure wins over the version check. The recorded value is the result code when the
// call fails and the requested version when it succeeds; on failure the caller's pointer is not
// written.
Result CreateFontFactory(uint32_t version, FontFactory** out)
{
    if (auto failure = headless::TakeFailure("CreateFontFactory")) {
        // The cast to 32 unsigned bits keeps the upper half of the 64-bit recorded value zero.
        RecordCall("CreateFontFactory", nullptr, static_cast<uint32_t>(*failure));
        return *failure;
    }
    if (version != kFontLibraryVersion) {
        RecordCall("CreateFontFactory", nullptr, 0x80004002u);
        return static_cast<Result>(0x80004002u);   // E_NOINTERFACE
    }
    FontFactory* factory = NewObject<FontFactory>("CreateFontFactory");
    *out = factory;
    RecordCall("CreateFontFactory", factory, version);
    return 0;
}

Result CreateFontWrapper(FontFactory*, Device*, const char16_t* family, Font** out)
{
    auto fail = [](Result code) {
        RecordCall("CreateFontWrapper", nullptr, static_cast<uint32_t>(code));
        return code;
    };
    if (auto failure = headless::TakeFailure("CreateFontWrapper"))
        return fail(*failure);
    const auto& families = gpu().machine.fontFamilies;
    // The name must equal a listed family exactly, case included. A null family is not allowed, as
    // a string is built from it.
    if (std::find(families.begin(), families.end(), std::u16string(family)) == families.end())
        return fail(static_cast<Result>(0x80004005u));   // E_FAIL: no such family
    Font* font = NewObject<Font>("CreateFontWrapper");
    font->family = family;
    *out = font;
    RecordCall("CreateFontWrapper", font);
    return 0;
}

void DrawString(Font* font, Context*, const char16_t* text, float size, float x, float y, uint32_t color,
                uint32_t flags)
{
    Recorder& r = gpu();
    // The drawer's objects are made once, at the first string, and reused by later calls.
    if (!r.textVertexBuffer) {
        r.textVertexBuffer = NewObject<Buffer>("TextVertexBuffer");
        r.textVertexShader = NewObject<VertexShader>("TextVertexShader");
        r.textVertexShader->program = "text";
        r.textPixelShader = NewObject<PixelShader>("TextPixelShader");
        r.textPixelShader->program = "text";
        r.textLayout = NewObject<InputLayout>("TextLayout");
        r.textLayout->program = "text";
    }
    // These bindings change even when nothing is recorded, so the program's next draw meets the
    // same pipeline in every recording mode.
    r.pipeline.vertexBuffer = r.textVertexBuffer;
    r.pipeline.stride = 20;
    r.pipeline.vs = r.textVertexShader;
    r.pipeline.ps = r.textPixelShader;
    r.pipeline.layout = r.textLayout;
    r.pipeline.topology = Topology::TriangleList;

    if (r.mode == headless::Recording::Nothing)
        return;
    headless::TextRecord record;
    record.frame = state().frame;
    record.family = font ? std::u16string_view(font->family) : std::u16string_view();
    record.size = size;
    record.x = x;
    record.y = y;
    record.color = color;
    record.flags = flags;
    // The text is stored as an offset and a length because the arena may move as it grows. With 12
    // characters already held, drawing "FPS" gives offset 12 and length 3.
    record.textOffset_ = static_cast<uint32_t>(r.textArena.size());
    for (const char16_t* c = text; c && *c; ++c)
        r.textArena.push_back(*c);
    record.textLength_ = static_cast<uint32_t>(r.textArena.size() - record.textOffset_);
    r.texts.push_back(record);
    RecordCall("DrawString", font, color);
    // Links the call just recorded to its text record, so no other call may be recorded between
    // these two lines.
    r.calls.back().text = static_cast<int32_t>(r.texts.size() - 1);
}

} // namespace gfx
