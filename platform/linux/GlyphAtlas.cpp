// fontconfig's family matching and FreeType's rasteriser behind platform/linux/GlyphAtlas.h.
#include "platform/linux/Backend.h"
#include "platform/linux/GlyphAtlas.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <strings.h>

namespace linux_backend {

namespace {

// Starts FreeType at the first call and hands out the same library from then on. The tried flag is
// set before the attempt, so a failed start is remembered as null and is not repeated for each
// atlas.
FT_Library Library()
{
    if (!state.freetypeTried) {
        state.freetypeTried = true;
        FT_Library created = nullptr;
        state.freetype = FT_Init_FreeType(&created) == 0 ? created : nullptr;
    }
    return state.freetype;
}

// Orders strings without regard to ASCII case, so a set using it holds "Arial" and "arial" as one
// entry and finds either spelling.
struct Lowered {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

} // namespace

namespace {

// The family names of a pattern after fontconfig's substitution rules, in their order.
std::vector<std::string> SubstitutedFamilies(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    std::vector<std::string> families;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        families.emplace_back(reinterpret_cast<const char*>(name));
    // The returned names point into the pattern, so they are copied into strings before it is
    // destroyed.
    FcPatternDestroy(pattern);
    return families;
}

} // namespace

void WarmUpFontMatching() { FcInit(); }

// Writes file and faceIndex only when it returns true. It first works out which family names count
// as the requested one, then lets fontconfig match, and accepts the match only if it bears one of
// those names.
bool FindFontFile(const std::string& family, std::string& file, int& faceIndex)
{
    if (family.empty() || !FcInit())
        return false;
    // fontconfig's rules list a family's aliases first (the metric-compatible faces, such as
    // Liberation Sans for "Arial", and their own aliases), then the generic defaults that stand
    // in for any family at all. The defaults begin with the first choice for a generic family.
    std::set<std::string, Lowered> genericFirstChoices;
    // A generic's own name can stand in its list, so the first different name is the one kept:
    // from "serif", "DejaVu Serif" it keeps "DejaVu Serif".
    for (const char* generic : {"sans-serif", "serif", "monospace"})
        for (const std::string& name : SubstitutedFamilies(generic))
            if (strcasecmp(name.c_str(), generic) != 0) {
                genericFirstChoices.insert(name);
                break;
            }
    // Entry 0 is skipped because the requested family is already in the set. If "Arial" expands to
    // Arial, Liberation Sans, DejaVu Sans and the last is a generic first choice, the loop stops
    // there and accepts just Arial and Liberation Sans.
    std::set<std::string, Lowered> accepted{family};
    const std::vector<std::string> families = SubstitutedFamilies(family);
    for (size_t i = 1; i < families.size() && !genericFirstChoices.count(families[i]); ++i)
        accepted.insert(families[i]);

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Weight and slant are asked for explicitly so that the match leans to the family's regular
    // upright face.
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    // FcFontMatch gives the nearest font even when nothing fits the name, so a match alone proves
    // nothing. A font can carry several family names, and one accepted name is enough.
    if (match && result == FcResultMatch) {
        FcChar8* name = nullptr;
        for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            found = accepted.count(reinterpret_cast<const char*>(name)) > 0;
        FcChar8* path = nullptr;
        int index = 0;
        if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // The index selects a face within a collection file; it stays 0 if the match has none.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            file = reinterpret_cast<const char*>(path);
            faceIndex = index;
        } else {
            found = false;
        }
    }
    if (match)
        FcPatternDestroy(match);
    return found;
}

// Works in two passes over the same face: the first measures advances so that the cells can be
// laid out, the second renders each present glyph into its cell. The caller's atlas is left alone
// until the face is open and its size is set.
bool BuildGlyphAtlas(const std::string& file, int faceIndex, int pixelSize, GlyphAtlas& atlas)
{
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), file.c_str(), faceIndex, &face) != 0)
        return false;
    // Closes the face on every return below; it is declared only once the face has been opened.
    struct FaceScope {
        FT_Face face;
        ~FaceScope() { FT_Done_Face(face); }
    } scope{face};
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return false;

    // GDI measures a line with the font's Windows ascent and descent; the typographic ones of
    // FreeType's size record are the stand-in for faces without them.
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType's descender is negative below the baseline and in 1/64 pixel, so -256 becomes a
    // descent of 4.
    int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    // FreeType marks a missing OS/2 table with version 0xFFFF. The units check keeps the division
    // below from dividing by zero.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && face->units_per_EM > 0) {
        // For example, at 16 pixels with 2048 units per em, a Windows ascent of 1854 scales to
        // 14.48 and rounds to 14, and a descent of 434 gives 3.
        const double scale = static_cast<double>(pixelSize) / face->units_per_EM;
        ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
        descent = static_cast<int>(std::lround(os2->usWinDescent * scale));
    }

    atlas = GlyphAtlas{};
    atlas.pixelSize = pixelSize;
    atlas.lineHeight = ascent + descent;
    // The padding grows with the line: a line height of 17 gives 2 + 2 = 4.
    atlas.padding = 2 + atlas.lineHeight / 8;
    const bool laidOut = LayOutCells(atlas, [&](int code) -> std::optional<int> {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_DEFAULT) != 0)
            return std::nullopt;
        // Adding half a pixel before the shift rounds to the nearest one: an advance of 600/64
        // becomes 632 >> 6 = 9.
        return static_cast<int>((face->glyph->advance.x + 32) >> 6);
    });
    if (!laidOut)
        return false;
    // Zero is no coverage, so padding and glyphs skipped below stay transparent.
    atlas.coverage.assign(static_cast<size_t>(atlas.width) * atlas.height, 0);

    for (int code = 0; code < 256; ++code) {
        const Glyph& glyph = atlas.glyphs[code];
        if (!glyph.present || FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // The copy below reads one byte per pixel, which holds for the grey bitmap format.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            continue;
        // The cell's top is the line's top; the pen's baseline lies an ascent below it.
        const int left = glyph.atlasX + atlas.padding + face->glyph->bitmap_left;
        // With a cell at 0, padding 4, ascent 14 and bitmap_top 11, the bitmap's first row lands
        // on row 7.
        const int top = glyph.atlasY + atlas.padding + ascent - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int ay = top + static_cast<int>(row);
            // Ink that reaches past the cell is cut off here and in the column check, so it cannot
            // show up in a neighbouring glyph or fall outside the atlas.
            if (ay < glyph.atlasY || ay >= glyph.atlasY + atlas.cellHeight)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int ax = left + static_cast<int>(column);
                if (ax < glyph.atlasX || ax >= glyph.atlasX + glyph.cellWidth)
                    continue;
                uint8_t& texel = atlas.coverage[static_cast<size_t>(ay) * atlas.width + ax];
                texel = std::max(texel, bitmap.buffer[row * bitmap.pitch + static_cast<int>(column)]);
            }
        }
    }
    return true;
}

} // namespace linux_backend
