#pragma once

// Text of metafile records drawn with the system's fonts: faces chosen through fontconfig from a
// record's face name, weight, italic and character set, glyphs rendered by FreeType as coverage
// spans straight onto the picture's rows (no glyph bitmap is made, so a huge font costs only the
// pixels it covers inside the picture).

#include "imaging/codecs/metafile_render.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace imaging::metafile {

// One replay's fonts. Faces are opened on first use and kept until the engine goes.
class TextEngine {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // False when FreeType or fontconfig cannot be used at all: text is then left out.
    bool Available() const;

    // Chooses the faces for font; later calls draw with them.
    void Use(const Font& font);

    // Vertical metrics of the chosen face as fractions of its em: ascent and descent of its cell
    // as Windows measures it, and its average character width.
    struct Metrics {
        double ascent = 0.8, descent = 0.2, averageWidth = 0.5;
    };
    Metrics CurrentMetrics();

    // The character the face draws for c: symbol character sets map onto Unicode here.
    char32_t Map(char32_t c) const;
    // Advance of the mapped character c as a fraction of the em.
    double Advance(char32_t c);

    // Calls sink(row, x, length, coverage 0-255) for the pixels that c covers inside a width x
    // height picture. toPicture maps em units (x along the baseline, y up, origin on the pen) onto
    // picture pixels. embolden thickens the strokes (a bold request for a face that has none).
    using SpanSink = std::function<void(int row, int x, int length, unsigned coverage)>;
    void Draw(char32_t c, const Transform& toPicture, int width, int height, bool embolden, const SpanSink& sink);

private:
    struct Face;
    struct Glyph {
        Face* face = nullptr;
        unsigned index = 0;
    };
    Glyph Find(char32_t c);
    Face* Open(const std::string& file, int index);

    struct Library;
    std::unique_ptr<Library> library_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
    std::vector<Face*> chosen_;        // the faces for the current font, best first
    bool symbolMap_ = false;           // the Symbol font's codes map onto Unicode
    bool symbolPrivate_ = false;       // another symbol font: codes move to U+F000
    std::string currentKey_;
};

}  // namespace imaging::metafile
