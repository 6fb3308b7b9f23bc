#pragma once

// Playback of Windows metafile drawing records onto an image, shared by the WMF and EMF readers.
// The readers parse records and call a Device, which keeps the graphics state of a Windows device
// context (objects, colours, modes, transforms, clipping, path, saved states) and draws through a
// small software rasteriser without anti-aliasing, as the records' own system does.
//
// Everything here works on untrusted values: coordinates are clamped before they reach integer
// pixels, object indexes are checked, and every loop is bounded by the size of the picture or of
// the data that describes it. On top of that a replay has a budget: drawing work (pixels painted,
// clip rectangles and polygon edges visited) per record and in total, in proportion to the
// picture's pixels and the file's size, and memory for objects, bitmaps, saved states and paths
// that cannot outgrow the picture. Past it the replay stops with the reader's "too complex" error,
// so that a small file cannot ask for minutes of work or gigabytes of memory.

#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace imaging::metafile {

struct Point {
    double x = 0;
    double y = 0;
};
using Figure = std::vector<Point>;

// x' = a x + c y + e, y' = b x + d y + f.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // This transform followed by next.
    Transform Then(const Transform& next) const;
    // How lengths scale on average (the square root of the determinant's size).
    double Scale() const;
    bool Invertible() const;
    Transform Inverse() const;
};

// A rectangle of device pixels, right and bottom excluded.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// A set of device pixels as disjoint rectangles; no value means the whole picture.
using Region = std::vector<PixelRect>;

enum class BrushStyle { Solid, Null, Hatched, Pattern };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Pixel color = MakePixel(255, 255, 255);
    int hatch = 0;
    std::shared_ptr<const Image> pattern;  // opaque pixels, for BrushStyle::Pattern
    // A monochrome pattern: its black pixels take the text colour and its white pixels the
    // background colour of the moment it paints.
    bool mono = false;
};

struct Pen {
    int style = 0;      // PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_DASHDOTDOT 4, PS_NULL 5
    double width = 0;   // in logical units; 0 draws one pixel wide
    bool cosmetic = false;  // always one pixel wide, whatever the transform
    Pixel color = MakePixel(0, 0, 0);
};

struct Font {
    std::string face;        // the face name the record asks for
    int charset = 1;         // the record's character set: 2 is a symbol font's own codes
    double height = 0;       // logical units: negative is the em height, positive the cell height
    double width = 0;        // average character width, 0 for the font's own
    double escapement = 0;   // tenths of a degree, counterclockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

struct Palette {
    std::vector<Pixel> colors;
};

// A stored region object: rectangles in logical (WMF) or device (EMF) units.
struct RegionObject {
    std::vector<PixelRect> rects;
};

using Object = std::variant<std::monostate, Pen, Brush, Font, Palette, RegionObject>;

// A replay stopped by its budget. Readers let it through where they skip damaged records.
class TooComplex : public Error {
public:
    using Error::Error;
};

// What a replay may spend, from the picture and the file (see the top of this file).
struct Budget {
    std::uint64_t totalWork = 0;
    std::uint64_t recordWork = 0;     // one record's work, before recordBytes
    std::uint64_t workPerRecordByte = 0;
    std::uint64_t bitmapPixels = 0;   // one decoded bitmap
    std::uint64_t objectBytes = 0;    // the object table, the saved states' clips and the path
    std::string tooComplex;           // the reader's error text

    static Budget For(int width, int height, std::size_t fileSize, std::string tooComplex);
};

class TextEngine;

// Pixels of a device-independent bitmap given to a blit, opaque unless the record blends.
struct Bitmap {
    Image image;
    bool bottomUp = false;  // rows stored from the bottom: blit source rows count from the last
};

// Decodes a DIB whose information header and colour table are `info` and whose pixels are `bits`
// (a packed DIB passes the same bytes twice with bits empty). Null when it is damaged or
// unsupported; a record holding it is then skipped.
std::optional<Bitmap> DecodeBitmap(ByteSpan info, ByteSpan bits);

// The raster operation of a blit, as the ternary code of the records (0x00CC0020 is a copy).
using RasterOp = std::uint32_t;

class Device {
public:
    // Draws onto a width x height picture, all pixels transparent to begin with. toPicture maps
    // the device units that the records' page transform produces onto the picture's pixels.
    Device(int width, int height, const Transform& toPicture, Budget budget);
    ~Device();

    Image TakePicture() { return std::move(picture_); }

    // Called before each record: its size in bytes sets its share of the budget.
    void BeginRecord(std::size_t recordBytes);
    // Counts work done; throws Error(budget.tooComplex) past the budget.
    void Spend(std::uint64_t units);
    // Decodes a bitmap of a record, refusing one larger than the budget allows (Error), and
    // skipping a damaged one (no value).
    std::optional<Bitmap> Decode(ByteSpan info, ByteSpan bits);
    // A pattern brush of the bitmap, cut to the picture's size (a larger pattern never shows more).
    Brush PatternBrush(Bitmap bitmap, bool mono) const;

    // --- graphics state ---
    enum MapMode { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double dx, double dy);
    void OffsetViewportOrg(double dx, double dy);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    // Device units per millimetre for the metric and English map modes.
    void SetDeviceResolution(double xPerMm, double yPerMm);
    void SetWorldTransform(const Transform& t);
    // mode: 1 identity, 2 t before the current transform, 3 t after it, 4 set.
    void ModifyWorldTransform(const Transform& t, int mode);

    void SetTextColor(std::uint32_t colorRef) { state_.textColor = ColorOf(colorRef); }
    void SetBkColor(std::uint32_t colorRef) { state_.bkColor = ColorOf(colorRef); }
    void SetBkMode(int mode) { state_.bkOpaque = mode == 2; }
    void SetPolyFillMode(int mode) { state_.winding = mode == 2; }
    void SetRop2(int rop) { if (rop >= 1 && rop <= 16) state_.rop2 = rop; }
    void SetTextAlign(unsigned align) { state_.textAlign = align; }
    void SetArcDirection(int direction) { state_.clockwise = direction == 2; }

    void SaveDC();
    // relative < 0: that many states back; > 0: the state of that number. Invalid values are ignored.
    void RestoreDC(int relative);

    // --- objects ---
    // An object table of fixed size (WMF, where new objects take the lowest free slot) or indexed
    // by the records (EMF). Out-of-range indexes are ignored.
    void ResizeObjectTable(std::size_t size) { objects_.resize(std::min<std::size_t>(size, kMaxObjects)); }
    // Puts the object in the lowest free slot (the table grows up to its limit).
    void AddObject(Object object);
    void SetObject(std::uint32_t index, Object object);
    void DeleteObject(std::uint32_t index);
    // Selects a table object, or with stock set, a stock object by its number.
    void SelectObject(std::uint32_t index);
    void SelectStockObject(std::uint32_t stock);
    void SelectPalette(std::uint32_t index);
    const Object* ObjectAt(std::uint32_t index) const;

    // A COLORREF: 0x00BBGGRR, or a palette index with 0x01 in the top byte.
    Pixel ColorOf(std::uint32_t colorRef) const;

    // --- drawing, in logical units ---
    void MoveTo(Point p);
    void LineTo(Point p);
    void Polyline(const Figure& points);
    void PolylineTo(const Figure& points);
    void PolyBezier(const Figure& points);
    void PolyBezierTo(const Figure& points);
    void Polygons(const std::vector<Figure>& polygons);
    void Polylines(const std::vector<Figure>& lines);
    void Rectangle(double left, double top, double right, double bottom);
    void RoundRect(double left, double top, double right, double bottom, double width, double height);
    void Ellipse(double left, double top, double right, double bottom);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void Arc(ArcKind kind, double left, double top, double right, double bottom, Point start, Point end);
    void AngleArc(Point center, double radius, double startDegrees, double sweepDegrees);
    void SetPixel(Point p, std::uint32_t colorRef);

    struct TextRun {
        Point origin;                    // logical; ignored when the alignment updates the current position
        std::u32string text;
        std::vector<double> advances;    // logical, one per character, or empty
        unsigned options = 0;            // ETO_OPAQUE 2, ETO_CLIPPED 4
        std::optional<std::array<double, 4>> rect;  // logical left, top, right, bottom
    };
    void Text(const TextRun& run);

    // Blits: destination rectangle in logical units, source rectangle in bitmap pixels (null
    // bitmap: an operation on pattern and destination only).
    void Blit(double x, double y, double width, double height, const Bitmap* bitmap, double sx, double sy,
              double sw, double sh, RasterOp rop);
    // Blends the bitmap's own alpha (alphaFormat 1) and the constant alpha.
    void AlphaBlit(double x, double y, double width, double height, const Bitmap& bitmap, double sx, double sy,
                   double sw, double sh, int constantAlpha, bool sourceAlpha);
    // A picture with its transparency as a separate mask, as office suites write it: the mask
    // blitted with SRCPAINT (white where the picture shows), then the picture with SRCAND at the
    // same place. Drawn as the picture blended by the mask's grey levels.
    void MaskedBlit(double x, double y, double width, double height, const Bitmap& image, const Bitmap& mask,
                    double sx, double sy, double sw, double sh);

    // Gradients: vertices in logical units with 8-bit colours; rectangles between two vertices
    // shaded left to right (or top to bottom when vertical), or triangles shaded between three.
    struct Vertex {
        Point p;
        double red = 0, green = 0, blue = 0;
    };
    void GradientRectangles(const std::vector<Vertex>& vertices, const std::vector<std::array<std::uint32_t, 2>>& rects,
                            bool vertical);
    void GradientTriangles(const std::vector<Vertex>& vertices, const std::vector<std::array<std::uint32_t, 3>>& triangles);

    // --- clipping ---
    void IntersectClipRect(double left, double top, double right, double bottom);
    void ExcludeClipRect(double left, double top, double right, double bottom);
    // rects in logical units (WMF regions) or device units (EMF regions); null resets the clip.
    // mode: RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
    void SelectClipRegion(const std::vector<PixelRect>* rects, int mode, bool deviceUnits);
    void OffsetClipRegion(double dx, double dy);
    void FillRegion(const std::vector<PixelRect>& rects, const Brush& brush, bool deviceUnits);
    void InvertRegion(const std::vector<PixelRect>& rects, bool deviceUnits);
    const Brush& CurrentBrush() const { return state_.brush; }
    const Font& CurrentFont() const { return state_.font; }
    Pixel TextColor() const { return state_.textColor; }
    Pixel BkColor() const { return state_.bkColor; }

    // --- paths ---
    void BeginPath();
    void EndPath() { pathOpen_ = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(int mode);

private:
    static constexpr std::size_t kMaxObjects = 65536;
    static constexpr std::size_t kMaxSavedStates = 4096;
    static constexpr std::size_t kFigureCost = 4;  // a path figure's own memory, in points

    struct PathFigure {
        Figure points;  // device units
        bool closed = false;
    };

    struct State {
        int mapMode = MM_TEXT;
        Point windowOrg, windowExt{1, 1}, viewportOrg, viewportExt{1, 1};
        Transform world;
        Pen pen;
        Brush brush;
        Font font;
        std::shared_ptr<const Palette> palette;  // shared by saved states
        Pixel textColor = MakePixel(0, 0, 0);
        Pixel bkColor = MakePixel(255, 255, 255);
        bool bkOpaque = true;
        bool winding = false;
        int rop2 = 13;
        unsigned textAlign = 0;
        bool clockwise = false;
        Point current;  // logical
        std::shared_ptr<const Region> clip;  // null: the whole picture; shared by saved states
    };

    Transform ToDevice() const;  // logical units to picture pixels
    Transform PageTransform() const;  // world units to picture pixels
    void Recompute();
    Point Map(Point p) const { return toDevice_.Apply(p); }
    Figure MapAll(const Figure& points) const;
    PixelRect MapRect(double left, double top, double right, double bottom) const;
    PixelRect DeviceRect(const PixelRect& r) const;  // device units (EMF regions) to picture pixels

    // Shapes as closed figures in logical units, flattened.
    Figure EllipseFigure(double left, double top, double right, double bottom) const;
    Figure ArcPoints(double left, double top, double right, double bottom, Point start, Point end) const;
    int Segments(double rx, double ry) const;

    // Fills and outlines closed figures in logical units (or adds them to the open path).
    void DrawShape(const std::vector<Figure>& figures, bool fill, bool closed);
    void AddToPath(const Figure& devicePoints, bool closed, bool continueFigure);
    void ChargePath(std::size_t points);
    void ClearPath();

    // Raster work, in picture pixels.
    void FillFigures(const std::vector<Figure>& figures, bool winding, const Brush& brush, int rop2);
    void StrokeFigure(const Figure& points, bool closed);
    void ThinLine(Point from, Point to, int& dashPosition);
    void Span(int y, int x0, int x1, const Brush& brush, int rop2);
    // Calls run(a, b) for the pieces of row y from x0 to x1 (excluded) inside the picture and the
    // clip, counting the work.
    template <class Run>
    void ForEachRun(int y, int x0, int x1, Run&& run);
    // Cuts x0 to x1 to the picture; false when row y or the cut piece is empty.
    bool ClampRow(int y, int& x0, int& x1) const;
    // Calls pixel(dest, fu, fv) for each visible picture pixel whose centre lies in the logical
    // rectangle, fu and fv its place in the rectangle from 0 to 1.
    template <class PixelFn>
    void ForEachBlitPixel(double x, double y, double width, double height, PixelFn&& pixel);
    void StrokeThick(const Figure& points, bool closed, double width, bool roundEnds = true);
    std::uint64_t ObjectBytes(const Object& object) const;
    void ChargeObjects(std::int64_t bytes);
    // Spans every rectangle of rects (logical units, or device units when deviceUnits) with brush.
    void PaintRegion(const std::vector<PixelRect>& rects, const Brush& brush, int rop2, bool deviceUnits);
    void Plot(int x, int y, Pixel color, int rop2);
    bool Paint(const Brush& brush, int x, int y, Pixel& color) const;
    bool Visible(int x, int y);
    void ClipTo(const Region& region);
    void SetClip(Region region) { state_.clip = std::make_shared<const Region>(std::move(region)); }

    Image picture_;
    Transform toPicture_;
    Transform toDevice_;
    double xPerMm_ = 96 / 25.4, yPerMm_ = 96 / 25.4;
    State state_;
    std::vector<State> saved_;
    // The path being built or last ended, in picture pixels; not part of the saved states.
    std::vector<PathFigure> path_;
    bool pathOpen_ = false;  // between BeginPath and EndPath: drawing adds to the path
    std::vector<Object> objects_;
    Region* spanSink_ = nullptr;  // while set, fills record their spans here instead of painting
    Budget budget_;
    std::uint64_t work_ = 0, recordWork_ = 0, recordLimit_ = 0;
    std::uint64_t objectBytes_ = 0;  // held by the object table, the saved states and the path
    std::unique_ptr<TextEngine> text_;
};

// Text of the one-byte text records: Windows' Western code page (1252), or with character set 2
// a symbol font's own codes, kept as they are.
std::u32string AnsiText(ByteSpan bytes, int charset);

// Region arithmetic on disjoint rectangle lists.
Region IntersectRegions(const Region& a, const Region& b);
Region SubtractRegions(const Region& a, const Region& b);

}  // namespace imaging::metafile
