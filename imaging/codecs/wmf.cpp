// Windows metafiles: an optional placeable header, the metafile header, then records of 16-bit
// words (size in words, function number, parameters stored last parameter first), replayed onto a
// picture of the placeable header's size at 96 pixels per inch, or for a plain metafile of the
// window extent that it sets, taken as twentieths of a point (1440 to the inch).
//
// The device that the records' viewport addresses is the placeable header's box (or the plain
// metafile's window) in its own units; window and viewport start out equal to it.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/metafile_render.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <cmath>

namespace imaging {
namespace {

using metafile::Bitmap;
using metafile::Brush;
using metafile::BrushStyle;
using metafile::Device;
using metafile::Figure;
using metafile::PixelRect;
using metafile::Point;
using metafile::RasterOp;

const std::string kFailure = "Windows metafile is not valid";
const std::string kNoSize = "Windows metafile does not state its picture size";
const std::string kTooComplex = "Windows metafile is too complex to draw";

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kScreenDpi = 96;
// Units per inch of a plain metafile's window: twips, as most producers of such files draw in.
constexpr int kPlainUnitsPerInch = 1440;

// The parameters of one record; a read past their end abandons the record only.
class Params {
public:
    explicit Params(ByteSpan bytes) : in_(bytes, "record") {}
    int S16() { return std::int16_t(in_.U16LE()); }
    unsigned U16() { return in_.U16LE(); }
    std::uint32_t U32() { return in_.U32LE(); }
    std::uint8_t U8() { return in_.U8(); }
    ByteSpan Take(std::size_t n) { return in_.Take(n); }
    ByteSpan Rest() { return in_.Take(in_.Remaining()); }
    std::size_t Remaining() const { return in_.Remaining(); }
    void Skip(std::size_t n) { in_.Skip(n); }

private:
    ByteReader in_;
};

struct Placeable {
    int left, top, right, bottom, inch;
};


// A device-dependent bitmap (Bitmap16): type, width, height, bytes per row, planes, bits per
// pixel, then rows from the top. One-bit pixels take the text colour (0) and the background
// colour (1) as a blit does, or black and white for a pattern that takes its colours later;
// four- and eight-bit ones the standard VGA and grey colours.
std::optional<Bitmap> ReadBitmap16(Params& p, Device& device, bool blackAndWhite = false)
{
    p.U16();  // type
    const int width = p.S16(), height = p.S16();
    const unsigned stride = p.U16();
    const unsigned planes = p.U8(), bits = p.U8();
    if (width <= 0 || height <= 0 || planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) ||
        std::uint64_t(stride) * 8 < std::uint64_t(width) * bits || std::uint64_t(stride) * std::uint64_t(height) > p.Remaining())
        return std::nullopt;
    device.Spend(std::uint64_t(width) * std::uint64_t(height));
    const ByteSpan data = p.Take(std::size_t(stride) * std::size_t(height));
    static constexpr std::uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    Bitmap bitmap{Image(width, height, 0), false};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data.data() + std::size_t(stride) * std::size_t(y);
        for (int x = 0; x < width; ++x) {
            Pixel& out = bitmap.image.At(x, y);
            switch (bits) {
            case 1: {
                const bool one = (row[x / 8] >> (7 - x % 8)) & 1;
                if (blackAndWhite)
                    out = one ? MakePixel(255, 255, 255) : MakePixel(0, 0, 0);
                else
                    out = one ? device.BkColor() : device.TextColor();
                break;
            }
            case 4: {
                const std::uint32_t c = kVga[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                out = MakePixel(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
                break;
            }
            case 8: out = MakePixel(row[x], row[x], row[x]); break;
            case 24: out = MakePixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: out = MakePixel(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return bitmap;
}

Figure ReadPoints(Params& p, std::size_t count)
{
    if (count > p.Remaining() / 4)
        throw Error("record");
    Figure points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int x = p.S16();
        const int y = p.S16();
        points.push_back({double(x), double(y)});
    }
    return points;
}

// A region object: a header, then scans of a top, a bottom and pairs of left and right.
metafile::RegionObject ReadRegion(Params& p)
{
    metafile::RegionObject region;
    p.Skip(2 + 2 + 4 + 2);  // next in chain, object type, object count, region size
    const unsigned scans = p.U16();
    p.Skip(2 + 8);  // largest scan, bounding rectangle
    for (unsigned s = 0; s < scans; ++s) {
        const unsigned count = p.U16();
        const int top = p.S16(), bottom = p.S16();
        for (unsigned i = 0; i < count / 2; ++i) {
            const int left = p.S16(), right = p.S16();
            region.rects.push_back({left, top, right, bottom});
        }
        p.U16();  // the count again
    }
    return region;
}

metafile::Pen ReadPen(Params& p, Device& device)
{
    metafile::Pen pen;
    pen.style = int(p.U16() & 0x0F);
    if (pen.style > 5)
        pen.style = pen.style == 6 ? 0 : pen.style;  // an inside-frame pen draws as a solid one
    pen.width = p.S16();
    p.S16();
    pen.color = device.ColorOf(p.U32());
    return pen;
}

Brush ReadBrush(Params& p, Device& device)
{
    Brush brush;
    const unsigned style = p.U16();
    brush.color = device.ColorOf(p.U32());
    brush.hatch = int(p.U16());
    brush.style = style == 1 ? BrushStyle::Null : style == 2 ? BrushStyle::Hatched : BrushStyle::Solid;
    return brush;
}

metafile::Font ReadFont(Params& p)
{
    metafile::Font font;
    font.height = p.S16();
    font.width = p.S16();
    font.escapement = p.S16();
    p.S16();  // orientation
    font.weight = p.S16();
    font.italic = p.U8() != 0;
    font.underline = p.U8() != 0;
    font.strikeout = p.U8() != 0;
    try {
        font.charset = p.U8();
        p.Skip(4);  // precisions, quality, pitch and family
        // The face name, up to 32 bytes ended by a zero, in the Western code page.
        for (int i = 0; i < 32 && p.Remaining() > 0; ++i) {
            const std::uint8_t c = p.U8();
            if (c == 0)
                break;
            if (c < 0x80) {
                font.face.push_back(char(c));
            } else {
                font.face.push_back(char(0xC0 | (c >> 6)));
                font.face.push_back(char(0x80 | (c & 0x3F)));
            }
        }
    } catch (const Error&) {
        // A font record cut short after its style keeps what it has.
    }
    return font;
}

// A blit record with its DIB; bottomUpOrigin: the source origin counts from the DIB's last row.
void PlayDibBlit(Device& device, Params& p, bool hasSource, bool stretch, bool stretchDib)
{
    const RasterOp rop = p.U32();
    if (stretchDib)
        p.U16();  // colour usage
    double sh = 0, sw = 0;
    if (stretch) {
        sh = p.S16();
        sw = p.S16();
    }
    const double sy = p.S16(), sx = p.S16();
    if (!hasSource)
        p.S16();  // reserved
    const double h = p.S16(), w = p.S16(), y = p.S16(), x = p.S16();
    if (!stretch) {
        sw = w;
        sh = h;
    }
    if (!hasSource) {
        device.Blit(x, y, w, h, nullptr, sx, sy, sw, sh, rop);
        return;
    }
    std::optional<Bitmap> bitmap = device.Decode(p.Rest(), {});
    if (!bitmap)
        return;
    // Only StretchDIBits counts the source origin from the bottom of a bottom-up DIB; the other
    // blits take the DIB as a bitmap selected into a device, counted from the top.
    if (!stretchDib)
        bitmap->bottomUp = false;
    device.Blit(x, y, w, h, &*bitmap, sx, sy, sw, sh, rop);
}

void PlayRecord(Device& device, unsigned function, Params p, bool& isotropic)
{
    using metafile::Device;
    switch (function) {
    // State.
    case 0x0103: {  // SETMAPMODE: the picture is mapped from the window onto the whole image
        isotropic = p.U16() == Device::MM_ISOTROPIC;
        device.SetMapMode(isotropic ? Device::MM_ISOTROPIC : Device::MM_ANISOTROPIC);
        break;
    }
    case 0x0201: device.SetBkColor(p.U32()); break;
    case 0x0102: device.SetBkMode(p.U16()); break;
    case 0x0104: device.SetRop2(p.U16()); break;
    case 0x0106: device.SetPolyFillMode(p.U16()); break;
    case 0x0209: device.SetTextColor(p.U32()); break;
    case 0x012E: device.SetTextAlign(p.U16()); break;
    case 0x020B: { const int y = p.S16(), x = p.S16(); device.SetWindowOrg(x, y); break; }
    case 0x020C: { const int y = p.S16(), x = p.S16(); device.SetWindowExt(x, y); break; }
    case 0x020F: { const int y = p.S16(), x = p.S16(); device.OffsetWindowOrg(x, y); break; }
    case 0x0410: {
        const int yDenom = p.S16(), yNum = p.S16(), xDenom = p.S16(), xNum = p.S16();
        device.ScaleWindowExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case 0x020D: { const int y = p.S16(), x = p.S16(); device.SetViewportOrg(x, y); break; }
    case 0x020E: { const int y = p.S16(), x = p.S16(); device.SetViewportExt(x, y); break; }
    case 0x0211: { const int y = p.S16(), x = p.S16(); device.OffsetViewportOrg(x, y); break; }
    case 0x0412: {
        const int yDenom = p.S16(), yNum = p.S16(), xDenom = p.S16(), xNum = p.S16();
        device.ScaleViewportExt(xNum, xDenom, yNum, yDenom);
        break;
    }
    case 0x001E: device.SaveDC(); break;
    case 0x0127: device.RestoreDC(p.S16()); break;

    // Objects.
    case 0x02FA: device.AddObject(ReadPen(p, device)); break;
    case 0x02FC: device.AddObject(ReadBrush(p, device)); break;
    case 0x02FB: device.AddObject(ReadFont(p)); break;
    case 0x00F7: {  // CREATEPALETTE
        metafile::Palette palette;
        p.U16();  // version
        const unsigned count = p.U16();
        for (unsigned i = 0; i < count && p.Remaining() >= 4; ++i) {
            const auto e = p.Take(4);
            palette.colors.push_back(MakePixel(e[0], e[1], e[2]));
        }
        device.AddObject(palette);
        break;
    }
    case 0x0142: {  // DIBCREATEPATTERNBRUSH
        p.U16();  // style
        p.U16();  // colour usage
        // A pattern that cannot be read leaves a grey brush in the slot, as for the bitmap kind.
        Brush brush{BrushStyle::Solid, MakePixel(128, 128, 128), 0, nullptr};
        if (std::optional<Bitmap> bitmap = device.Decode(p.Rest(), {}))
            brush = device.PatternBrush(std::move(*bitmap), false);
        device.AddObject(brush);
        break;
    }
    case 0x01F9: {  // CREATEPATTERNBRUSH from a device-dependent bitmap
        Brush brush{BrushStyle::Solid, MakePixel(128, 128, 128), 0, nullptr};
        try {
            // A one-bit pattern paints in the text and background colours of the moment.
            Params header = p;
            header.Skip(8);
            const bool mono = header.U8() == 1 && header.U8() == 1;
            if (std::optional<Bitmap> bitmap = ReadBitmap16(p, device, mono))
                brush = device.PatternBrush(std::move(*bitmap), mono);
        } catch (const metafile::TooComplex&) {
            throw;
        } catch (const Error&) {
            // A pattern cut short leaves the grey brush in its slot.
        }
        device.AddObject(brush);
        break;
    }
    case 0x06FF: {  // CREATEREGION
        metafile::RegionObject region;
        try {
            region = ReadRegion(p);
        } catch (const Error&) {
            region.rects.clear();  // a damaged region still takes its slot
        }
        device.AddObject(region);
        break;
    }
    case 0x01F0: device.DeleteObject(p.U16()); break;
    case 0x012D: device.SelectObject(p.U16()); break;
    case 0x0234: device.SelectPalette(p.U16()); break;

    // Clipping.
    case 0x0415:
    case 0x0416: {
        const int bottom = p.S16(), right = p.S16(), top = p.S16(), left = p.S16();
        if (function == 0x0416)
            device.IntersectClipRect(left, top, right, bottom);
        else
            device.ExcludeClipRect(left, top, right, bottom);
        break;
    }
    case 0x012C: {  // SELECTCLIPREGION
        const metafile::Object* object = device.ObjectAt(p.U16());
        if (object && std::holds_alternative<metafile::RegionObject>(*object))
            device.SelectClipRegion(&std::get<metafile::RegionObject>(*object).rects, 5, false);
        else
            device.SelectClipRegion(nullptr, 5, false);
        break;
    }
    case 0x0220: { const int y = p.S16(), x = p.S16(); device.OffsetClipRegion(x, y); break; }
    case 0x0228: {  // FILLREGION
        const unsigned region = p.U16(), brush = p.U16();
        const metafile::Object* r = device.ObjectAt(region);
        const metafile::Object* b = device.ObjectAt(brush);
        if (r && b && std::holds_alternative<metafile::RegionObject>(*r) && std::holds_alternative<Brush>(*b))
            device.FillRegion(std::get<metafile::RegionObject>(*r).rects, std::get<Brush>(*b), false);
        break;
    }
    case 0x012A: {  // INVERTREGION
        const metafile::Object* r = device.ObjectAt(p.U16());
        if (r && std::holds_alternative<metafile::RegionObject>(*r))
            device.InvertRegion(std::get<metafile::RegionObject>(*r).rects, false);
        break;
    }
    case 0x012B: {  // PAINTREGION
        const metafile::Object* r = device.ObjectAt(p.U16());
        if (r && std::holds_alternative<metafile::RegionObject>(*r))
            device.FillRegion(std::get<metafile::RegionObject>(*r).rects, device.CurrentBrush(), false);
        break;
    }

    // Lines and shapes.
    case 0x0214: { const int y = p.S16(), x = p.S16(); device.MoveTo({double(x), double(y)}); break; }
    case 0x0213: { const int y = p.S16(), x = p.S16(); device.LineTo({double(x), double(y)}); break; }
    case 0x0325: device.Polyline(ReadPoints(p, p.U16())); break;
    case 0x0324: device.Polygons({ReadPoints(p, p.U16())}); break;
    case 0x0538: {  // POLYPOLYGON
        const unsigned polygons = p.U16();
        std::vector<unsigned> counts;
        for (unsigned i = 0; i < polygons; ++i)
            counts.push_back(p.U16());
        std::vector<Figure> figures;
        for (unsigned count : counts)
            figures.push_back(ReadPoints(p, count));
        device.Polygons(figures);
        break;
    }
    case 0x041B:
    case 0x0418: {
        const int bottom = p.S16(), right = p.S16(), top = p.S16(), left = p.S16();
        if (function == 0x041B)
            device.Rectangle(left, top, right, bottom);
        else
            device.Ellipse(left, top, right, bottom);
        break;
    }
    case 0x061C: {
        const int h = p.S16(), w = p.S16(), bottom = p.S16(), right = p.S16(), top = p.S16(), left = p.S16();
        device.RoundRect(left, top, right, bottom, w, h);
        break;
    }
    case 0x0817:
    case 0x0830:
    case 0x081A: {
        const int ye = p.S16(), xe = p.S16(), ys = p.S16(), xs = p.S16();
        const int bottom = p.S16(), right = p.S16(), top = p.S16(), left = p.S16();
        const auto kind = function == 0x0817 ? Device::ArcKind::Arc
                          : function == 0x0830 ? Device::ArcKind::Chord : Device::ArcKind::Pie;
        device.Arc(kind, left, top, right, bottom, {double(xs), double(ys)}, {double(xe), double(ye)});
        break;
    }
    case 0x041F: {  // SETPIXEL
        const std::uint32_t color = p.U32();
        const int y = p.S16(), x = p.S16();
        device.SetPixel({double(x), double(y)}, color);
        break;
    }

    // Text.
    case 0x0521: {  // TEXTOUT
        const unsigned count = p.U16();
        Device::TextRun run;
        run.text = metafile::AnsiText(p.Take(count), device.CurrentFont().charset);
        p.Take(count % 2);
        const int y = p.S16(), x = p.S16();
        run.origin = {double(x), double(y)};
        device.Text(run);
        break;
    }
    case 0x0A32: {  // EXTTEXTOUT
        const int y = p.S16(), x = p.S16();
        const unsigned count = p.U16();
        Device::TextRun run;
        run.origin = {double(x), double(y)};
        run.options = p.U16();
        if ((run.options & 6) && p.Remaining() >= 8) {
            const int l = p.S16(), t = p.S16(), r = p.S16(), b = p.S16();
            run.rect = std::array<double, 4>{double(l), double(t), double(r), double(b)};
        }
        run.text = metafile::AnsiText(p.Take(count), device.CurrentFont().charset);
        if (count % 2 && p.Remaining() > 0)
            p.Take(1);
        if (p.Remaining() >= 2 * std::size_t(count)) {
            for (unsigned i = 0; i < count; ++i)
                run.advances.push_back(p.S16());
        }
        device.Text(run);
        break;
    }

    // Bitmaps.
    case 0x061D: {  // PATBLT
        const RasterOp rop = p.U32();
        const int h = p.S16(), w = p.S16(), y = p.S16(), x = p.S16();
        device.Blit(x, y, w, h, nullptr, 0, 0, 0, 0, rop);
        break;
    }
    case 0x0940:  // DIBBITBLT
    case 0x0B41:  // DIBSTRETCHBLT
    {
        // Without a bitmap the record is as long as its function number says, and a reserved
        // word stands where the source device would be.
        const std::size_t words = (function >> 8) + 3;
        const bool hasSource = p.Remaining() + 6 != words * 2;
        PlayDibBlit(device, p, hasSource, function == 0x0B41, false);
        break;
    }
    case 0x0F43: PlayDibBlit(device, p, true, true, true); break;  // STRETCHDIB
    case 0x0922:    // BITBLT
    case 0x0B23: {  // STRETCHBLT
        const bool stretch = function == 0x0B23;
        const std::size_t words = (function >> 8) + 3;
        if (p.Remaining() + 6 == words * 2) {
            // No bitmap: an operation on the brush and the picture, as the DIB kind without one.
            PlayDibBlit(device, p, false, stretch, false);
            break;
        }
        const RasterOp rop = p.U32();
        double sh = 0, sw = 0;
        if (stretch) {
            sh = p.S16();
            sw = p.S16();
        }
        const double sy = p.S16(), sx = p.S16();
        const double h = p.S16(), w = p.S16(), y = p.S16(), x = p.S16();
        const std::optional<Bitmap> bitmap = ReadBitmap16(p, device);
        if (!bitmap)
            break;
        if (!stretch) {
            // The source is as large as the destination in logical units; a bitmap that is
            // smaller is drawn over the whole destination.
            sw = std::min(w, bitmap->image.Width() - sx);
            sh = std::min(h, bitmap->image.Height() - sy);
        }
        device.Blit(x, y, w, h, &*bitmap, sx, sy, sw, sh, rop);
        break;
    }
    case 0x0D33: {  // SETDIBTODEV
        p.U16();  // colour usage
        p.U16();  // scan count
        p.U16();  // first scan
        const double sy = p.S16(), sx = p.S16(), h = p.S16(), w = p.S16(), y = p.S16(), x = p.S16();
        std::optional<Bitmap> bitmap = device.Decode(p.Rest(), {});
        if (bitmap)
            device.Blit(x, y, w, h, &*bitmap, sx, sy, w, h, 0x00CC0020);
        break;
    }
    default: break;  // unknown and unsupported records are skipped
    }
}

}  // namespace

Image ReadWmf(ByteSpan file)
{
    ByteReader in(file, kFailure);
    std::optional<Placeable> placeable;
    if (file.size() >= 4 && ByteReader(file, kFailure).U32LE() == kPlaceableKey) {
        in.Skip(4 + 2);
        Placeable p{};
        p.left = std::int16_t(in.U16LE());
        p.top = std::int16_t(in.U16LE());
        p.right = std::int16_t(in.U16LE());
        p.bottom = std::int16_t(in.U16LE());
        p.inch = in.U16LE();
        in.Skip(4 + 2);  // reserved, checksum
        placeable = p;
    }
    const std::size_t headerStart = in.Position();
    const unsigned type = in.U16LE();
    const unsigned headerWords = in.U16LE();
    if ((type != 1 && type != 2) || headerWords != 9)
        in.Fail();
    in.Seek(headerStart + 18);
    const std::size_t recordsStart = in.Position();

    // The picture's size, and the window that maps onto it.
    double orgX = 0, orgY = 0, extX = 0, extY = 0;
    std::int64_t width = 0, height = 0;
    if (placeable) {
        if (placeable->inch == 0)
            throw Error(kNoSize);
        orgX = placeable->left;
        orgY = placeable->top;
        extX = double(placeable->right) - placeable->left;
        extY = double(placeable->bottom) - placeable->top;
        width = std::llround(std::fabs(extX) * kScreenDpi / placeable->inch);
        height = std::llround(std::fabs(extY) * kScreenDpi / placeable->inch);
    } else {
        // A plain metafile: the window that its records set, one pixel per unit.
        ByteReader scan(file, kFailure);
        scan.Seek(recordsStart);
        bool haveOrg = false;
        while (scan.Remaining() >= 6 && extX == 0) {
            const std::size_t start = scan.Position();
            const std::uint32_t words = scan.U32LE();
            const unsigned function = scan.U16LE();
            if (words < 3 || words > (file.size() - start) / 2 || function == 0)
                break;
            if ((function == 0x020B && !haveOrg) || function == 0x020C) {
                if (words >= 5) {
                    const double y = std::int16_t(scan.U16LE()), x = std::int16_t(scan.U16LE());
                    if (function == 0x020B) {
                        orgX = x;
                        orgY = y;
                        haveOrg = true;
                    } else {
                        extX = x;
                        extY = y;
                    }
                }
            }
            scan.Seek(start + std::uint64_t(words) * 2);
        }
        if (extX == 0 || extY == 0)
            throw Error(kNoSize);
        width = std::max<std::int64_t>(1, std::llround(std::fabs(extX) * kScreenDpi / kPlainUnitsPerInch));
        height = std::max<std::int64_t>(1, std::llround(std::fabs(extY) * kScreenDpi / kPlainUnitsPerInch));
    }
    if (extX == 0 || extY == 0)
        throw Error(kNoSize);
    CheckImageSize(width, height);

    // Device units (the box's) onto the picture's pixels.
    const double sx = double(width) / extX, sy = double(height) / extY;
    Device device(int(width), int(height), metafile::Transform{sx, 0, 0, sy, -orgX * sx, -orgY * sy},
                  metafile::Budget::For(int(width), int(height), file.size(), kTooComplex));
    const ByteSpan objects = in.At(headerStart + 10, 2);
    device.ResizeObjectTable(std::size_t(objects[0] | (objects[1] << 8)));
    device.SetMapMode(Device::MM_ANISOTROPIC);
    device.SetWindowOrg(orgX, orgY);
    device.SetWindowExt(extX, extY);
    device.SetViewportOrg(orgX, orgY);
    device.SetViewportExt(extX, extY);

    bool isotropic = false;
    in.Seek(recordsStart);
    while (in.Remaining() >= 6) {
        const std::size_t start = in.Position();
        ReadCheckpoint(start, file.size());
        const std::uint32_t words = in.U32LE();
        const unsigned function = in.U16LE();
        if (function == 0)
            break;  // the end record
        // Every record holds its size and function; one that claims less, or runs past the end
        // of the file, is damage.
        if (words < 3 || words > (file.size() - start) / 2)
            in.Fail();
        const ByteSpan params = in.At(start + 6, std::uint64_t(words) * 2 - 6);
        device.BeginRecord(params.size() + 6);
        try {
            PlayRecord(device, function, Params(params), isotropic);
        } catch (const metafile::TooComplex&) {
            throw;
        } catch (const Error&) {
            // A record whose parameters run short is skipped.
        }
        in.Seek(start + std::uint64_t(words) * 2);
    }
    return device.TakePicture();
}

}  // namespace imaging
