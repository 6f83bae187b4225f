// Glyph rasterisation with GDI: one memory DC, one 32-bit DIB section, white text on black read
// back as coverage. Antialiased (greyscale) quality keeps the coverage the same in all channels.
#include "platform/win32/GlyphAtlas.h"
#include "platform/win32/Win32Common.h"
#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

// Turns one font family at one pixel size into an atlas of 8-bit coverage. The family check counts
// the system's matches through an enumeration callback. The builder measures characters through a
// memory DC, lets the layout step place the cells, and only then creates a bitmap of the resulting
// size. It draws each present glyph, then condenses the pixels to one byte each.
int CALLBACK CountFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return 1;
}

// GDI objects of one rasterisation, released whatever happens.
struct GdiScope {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    ~GdiScope()
    {
        // The DC goes first: GDI will not delete a font or bitmap that is still selected into a
        // DC.
        if (dc)
            DeleteDC(dc);
        if (font)
            DeleteObject(font);
        if (bitmap)
            DeleteObject(bitmap);
    }
};

} // namespace

bool FontFamilyExists(const wchar_t* family)
{
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    const size_t length = wcslen(family);
    // LF_FACESIZE counts the terminator, and an empty name would make the enumeration match every
    // family. The zeroed structure terminates the copied name.
    if (length == 0 || length >= LF_FACESIZE)
        return false;
    std::memcpy(wanted.lfFaceName, family, length * sizeof(wchar_t));
    HDC screen = GetDC(nullptr);
    int count = 0;
    EnumFontFamiliesExW(screen, &wanted, CountFamily, reinterpret_cast<LPARAM>(&count), 0);
    ReleaseDC(nullptr, screen);
    return count > 0;
}

bool BuildGlyphAtlas(const wchar_t* family, int pixelSize, GlyphAtlas& atlas)
{
    GdiScope gdi;
    gdi.dc = CreateCompatibleDC(nullptr);
    // A negative height asks for the em height (character height without internal leading).
    gdi.font = CreateFontW(-pixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family);
    if (!gdi.dc || !gdi.font)
        return false;
    SelectObject(gdi.dc, gdi.font);
    TEXTMETRICW metrics = {};
    if (!GetTextMetricsW(gdi.dc, &metrics))
        return false;

    // Reset only once the font has metrics, so an earlier failure leaves the caller's atlas as it
    // was; a later one leaves it partly filled.
    atlas = GlyphAtlas{};
    atlas.pixelSize = pixelSize;
    atlas.lineHeight = metrics.tmHeight;
    // With a height of 16 and no overhang this gives 2 + 0 + 2 = 4 pixels.
    atlas.padding = 2 + metrics.tmOverhang + metrics.tmHeight / 8;
    const bool laidOut = LayOutCells(atlas, [&](int code) -> std::optional<int> {
        const wchar_t character = static_cast<wchar_t>(code);
        SIZE extent = {};
        if (!GetTextExtentPoint32W(gdi.dc, &character, 1, &extent))
            return std::nullopt;
        return static_cast<int>(extent.cx);
    });
    if (!laidOut)
        return false;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = atlas.width;
    info.bmiHeader.biHeight = -atlas.height;   // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi.bitmap = CreateDIBSection(gdi.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.bitmap || !bits)
        return false;
    SelectObject(gdi.dc, gdi.bitmap);
    // At 32 bits per pixel the rows have no alignment padding, so width * height * 4 covers the
    // bitmap.
    std::memset(bits, 0, static_cast<size_t>(atlas.width) * atlas.height * 4);
    SetTextColor(gdi.dc, RGB(255, 255, 255));
    SetBkMode(gdi.dc, TRANSPARENT);
    SetTextAlign(gdi.dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (int code = 0; code < 256; ++code) {
        const Glyph& glyph = atlas.glyphs[code];
        if (!glyph.present)
            continue;
        const wchar_t character = static_cast<wchar_t>(code);
        TextOutW(gdi.dc, glyph.atlasX + atlas.padding, glyph.atlasY + atlas.padding, &character, 1);
    }
    // GDI may batch drawing calls; the flush completes them before the bits are read directly.
    GdiFlush();

    const auto* pixels = static_cast<const uint8_t*>(bits);
    atlas.coverage.resize(static_cast<size_t>(atlas.width) * atlas.height);
    // Pixel 3 takes the largest of bytes 12, 13 and 14; byte 15 is not colour and is skipped.
    for (size_t i = 0; i < atlas.coverage.size(); ++i)
        atlas.coverage[i] = std::max({pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]});
    return true;
}

} // namespace win32
