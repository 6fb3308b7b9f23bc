#include "imaging/codecs/metafile_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>

namespace imaging::metafile {
namespace {

// Codes 0x20 to 0xFF of the Symbol font and the Unicode characters they stand for (0: none).
constexpr char32_t kSymbolLow[] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
    0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
    0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000};
constexpr char32_t kSymbolHigh[] = {  // from 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283,
    0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
    0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000};

char32_t SymbolToUnicode(char32_t c)
{
    if (c >= 0xF020 && c <= 0xF0FF)
        c -= 0xF000;
    if (c >= 0x20 && c < 0x80)
        return kSymbolLow[c - 0x20] ? kSymbolLow[c - 0x20] : c;
    if (c >= 0xA0 && c <= 0xFF)
        return kSymbolHigh[c - 0xA0] ? kSymbolHigh[c - 0xA0] : c;
    return c;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

constexpr std::size_t kMaxFaces = 24;     // open faces per replay
constexpr std::size_t kMaxFallbacks = 6;  // faces tried for a character the chosen face lacks

}  // namespace

struct TextEngine::Library {
    FT_Library ft = nullptr;
    FcConfig* config = nullptr;
    ~Library()
    {
        if (ft)
            FT_Done_FreeType(ft);
    }
};

struct TextEngine::Face {
    FT_Face face = nullptr;
    bool bold = false;
    bool italic = false;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

TextEngine::TextEngine() : library_(std::make_unique<Library>())
{
    if (FT_Init_FreeType(&library_->ft) != 0)
        library_->ft = nullptr;
    // The process's fontconfig configuration, loaded once by fontconfig itself.
    if (FcInit())
        library_->config = FcConfigGetCurrent();
}

TextEngine::~TextEngine()
{
    faces_.clear();
}

bool TextEngine::Available() const { return library_->ft && library_->config; }

TextEngine::Face* TextEngine::Open(const std::string& file, int index)
{
    const auto key = std::make_pair(file, index);
    if (auto found = faces_.find(key); found != faces_.end())
        return found->second.get();
    if (faces_.size() >= kMaxFaces)
        return nullptr;
    auto face = std::make_unique<Face>();
    if (FT_New_Face(library_->ft, file.c_str(), index, &face->face) != 0 || !FT_IS_SCALABLE(face->face)) {
        faces_[key] = nullptr;
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    face->bold = (face->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    face->italic = (face->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    Face* result = face.get();
    faces_[key] = std::move(face);
    return result;
}

void TextEngine::Use(const Font& font)
{
    if (!Available())
        return;
    const std::string name = font.face.empty() ? std::string("sans-serif") : font.face;
    const std::string key = name + '\n' + std::to_string(font.weight) + (font.italic ? "i" : "r") +
                            std::to_string(font.charset);
    if (key == currentKey_ && !chosen_.empty())
        return;
    currentKey_ = key;
    chosen_.clear();
    const bool symbolCharset = font.charset == 2;
    symbolMap_ = symbolCharset && Lower(name).find("symbol") != std::string::npos;
    symbolPrivate_ = symbolCharset && !symbolMap_;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Windows weights run from 100 to 900 as do OpenType's; fontconfig has its own scale.
    const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000);
    FcPatternAddInteger(pattern, FC_WEIGHT, int(FcWeightFromOpenTypeDouble(weight)));
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(library_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(library_->config, pattern, FcFalse, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont && chosen_.size() < 1 + kMaxFallbacks; ++i) {
            FcPattern* rendered = FcFontRenderPrepare(library_->config, pattern, set->fonts[i]);
            if (!rendered)
                continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(rendered, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(rendered, FC_INDEX, 0, &index);
                if (Face* face = Open(reinterpret_cast<const char*>(file), index))
                    if (std::find(chosen_.begin(), chosen_.end(), face) == chosen_.end())
                        chosen_.push_back(face);
            }
            FcPatternDestroy(rendered);
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
}

char32_t TextEngine::Map(char32_t c) const
{
    if (symbolMap_)
        return SymbolToUnicode(c);
    if (symbolPrivate_ && c >= 0x20 && c <= 0xFF)
        return 0xF000 + c;
    return c;
}

TextEngine::Glyph TextEngine::Find(char32_t c)
{
    for (Face* face : chosen_) {
        if (const FT_UInt index = FT_Get_Char_Index(face->face, c); index != 0)
            return {face, index};
    }
    // A symbol font that no face here has (Wingdings and its kin) draws nothing rather than
    // letters or the Symbol font's signs, which would say something else.
    if (!chosen_.empty())
        return {chosen_.front(), 0};
    return {};
}

TextEngine::Metrics TextEngine::CurrentMetrics()
{
    Metrics m;
    if (chosen_.empty())
        return m;
    FT_Face face = chosen_.front()->face;
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        m.ascent = os2->usWinAscent / em;
        m.descent = os2->usWinDescent / em;
        if (os2->xAvgCharWidth > 0)
            m.averageWidth = os2->xAvgCharWidth / em;
    } else if (face->ascender - face->descender > 0) {
        m.ascent = face->ascender / em;
        m.descent = -face->descender / em;
    }
    return m;
}

double TextEngine::Advance(char32_t c)
{
    const Glyph g = Find(c);
    if (!g.face)
        return 0.5;
    FT_Face face = g.face->face;
    if (FT_Load_Glyph(face, g.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return 0.5;
    return double(face->glyph->advance.x) / (face->units_per_EM > 0 ? face->units_per_EM : 1000);
}

namespace {

struct SpanTarget {
    const TextEngine::SpanSink* sink;
    int xOffset;
};

void GraySpans(int y, int count, const FT_Span* spans, void* user)
{
    const auto* target = static_cast<const SpanTarget*>(user);
    // The raster's y runs up: its row y is the picture's row -y - 1.
    for (int i = 0; i < count; ++i)
        (*target->sink)(-y - 1, target->xOffset + spans[i].x, spans[i].len, spans[i].coverage);
}

}  // namespace

void TextEngine::Draw(char32_t c, const Transform& m, int width, int height, bool embolden, const SpanSink& sink)
{
    const Glyph g = Find(c);
    if (!g.face || g.index == 0)
        return;
    FT_Face face = g.face->face;
    if (FT_Load_Glyph(face, g.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_Outline& source = face->glyph->outline;
    if (source.n_points <= 0)
        return;
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    FT_Outline outline;
    if (FT_Outline_New(library_->ft, FT_UInt(source.n_points), source.n_contours, &outline) != 0)
        return;
    std::copy(source.tags, source.tags + source.n_points, outline.tags);
    std::copy(source.contours, source.contours + source.n_contours, outline.contours);
    // The fill rule and the like from the glyph; whether the arrays are owned stays the copy's own.
    outline.flags = (source.flags & ~FT_OUTLINE_OWNER) | (outline.flags & FT_OUTLINE_OWNER);
    if (embolden && !g.face->bold)
        FT_Outline_EmboldenXY(&source, FT_Pos(em / 40), 0);
    // Points far outside the picture are pulled in so that 26.6 arithmetic stays in range; the
    // glyph is then wrong only where it cannot be seen.
    constexpr double kLimit = double(1 << 21);
    double minX = kLimit;
    double maxX = -kLimit;
    for (int i = 0; i < source.n_points; ++i) {
        const Point p = m.Apply({source.points[i].x / em, source.points[i].y / em});
        const double x = std::isfinite(p.x) ? std::clamp(p.x, -kLimit, kLimit) : 0.0;
        const double y = std::isfinite(p.y) ? std::clamp(-p.y, -kLimit, kLimit) : 0.0;
        outline.points[i].x = FT_Pos(std::lround(x * 64));
        outline.points[i].y = FT_Pos(std::lround(y * 64));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // A span's x is 16-bit: a wide picture is drawn in strips.
    constexpr int kStrip = 16384;
    const int firstStrip = std::max(0, int(std::floor(minX)) / kStrip);
    const int lastStrip = std::min((width - 1) / kStrip, int(std::ceil(std::max(maxX, 0.0))) / kStrip);
    for (int strip = firstStrip; strip <= lastStrip; ++strip) {
        const int x0 = strip * kStrip;
        if (strip != firstStrip)
            FT_Outline_Translate(&outline, -FT_Pos(kStrip) * 64, 0);
        else if (x0 != 0)
            FT_Outline_Translate(&outline, -FT_Pos(x0) * 64, 0);
        SpanTarget target{&sink, x0};
        FT_Raster_Params params{};
        params.source = &outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = GraySpans;
        params.user = &target;
        params.clip_box = {0, -FT_Pos(height), FT_Pos(std::min(kStrip, width - x0)), 0};
        FT_Outline_Render(library_->ft, &outline, &params);
    }
    FT_Outline_Done(library_->ft, &outline);
}

}  // namespace imaging::metafile
