// Enhanced metafiles: a header record with the picture's bounds, frame and reference device, then
// records of 32-bit values (type, size in bytes, parameters), replayed onto a picture of the
// frame's size at 96 pixels per inch.

#include "imaging/codecs/byte_reader.h"
#include "imaging/codecs/codecs.h"
#include "imaging/codecs/metafile_render.h"
#include "imaging/error.h"
#include "imaging/read_control.h"

#include <bit>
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
using metafile::Transform;

const std::string kFailure = "Enhanced metafile is not valid";
const std::string kNoSize = "Enhanced metafile does not state its picture size";
const std::string kTooComplex = "Enhanced metafile is too complex to draw";

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr double kScreenDpi = 96;

// The bytes of one record, read at offsets from its start; a read outside them abandons the
// record only.
class Record {
public:
    explicit Record(ByteSpan bytes) : in_(bytes, "record") {}
    std::int32_t I32(std::size_t at) const { return std::int32_t(U32(at)); }
    std::uint32_t U32(std::size_t at) const
    {
        const auto b = in_.At(at, 4);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    }
    int S16(std::size_t at) const
    {
        const auto b = in_.At(at, 2);
        return std::int16_t(b[0] | (b[1] << 8));
    }
    unsigned U16(std::size_t at) const { return unsigned(S16(at)) & 0xFFFF; }
    double F32(std::size_t at) const { return double(std::bit_cast<float>(U32(at))); }
    ByteSpan Bytes(std::uint64_t at, std::uint64_t count) const { return in_.At(at, count); }
    std::size_t Size() const { return in_.Size(); }
    Point PointAt(std::size_t at) const { return {double(I32(at)), double(I32(at + 4))}; }

private:
    ByteReader in_;
};

// count points of 32-bit (wide) or 16-bit values at offset at.
Figure Points(const Record& r, std::size_t at, std::uint64_t count, bool wide)
{
    const std::size_t size = wide ? 8 : 4;
    if (count > (r.Size() - std::min(at, r.Size())) / size)
        throw Error("record");
    Figure points;
    points.reserve(std::size_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t p = at + i * size;
        points.push_back(wide ? r.PointAt(p) : Point{double(r.S16(p)), double(r.S16(p + 2))});
    }
    return points;
}

std::vector<Figure> PolyPoints(const Record& r, bool wide)
{
    const std::uint32_t figures = r.U32(24), total = r.U32(28);
    if (figures > (r.Size() - 32) / 4)
        throw Error("record");
    std::uint64_t sum = 0;
    std::vector<std::uint32_t> counts;
    for (std::uint32_t i = 0; i < figures; ++i) {
        counts.push_back(r.U32(32 + 4 * std::size_t(i)));
        sum += counts.back();
    }
    if (sum != total)
        throw Error("record");
    std::vector<Figure> out;
    std::size_t at = 32 + 4 * std::size_t(figures);
    const Figure all = Points(r, at, total, wide);
    std::size_t next = 0;
    for (std::uint32_t count : counts) {
        out.emplace_back(all.begin() + std::ptrdiff_t(next), all.begin() + std::ptrdiff_t(next + count));
        next += count;
    }
    return out;
}

// A RGNDATA structure: a 32-byte header with the number of rectangles, then the rectangles.
std::vector<PixelRect> RegionRects(const Record& r, std::size_t at, std::uint32_t size)
{
    const ByteSpan data = r.Bytes(at, size);
    const Record region(data);
    const std::uint32_t count = region.U32(8);
    if (count > (data.size() - std::min<std::size_t>(32, data.size())) / 16)
        throw Error("record");
    std::vector<PixelRect> rects;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t p = 32 + 16 * std::size_t(i);
        rects.push_back({region.I32(p), region.I32(p + 4), region.I32(p + 8), region.I32(p + 12)});
    }
    return rects;
}

// The bitmap at the offsets stored at offBmi (followed by cbBmi, offBits, cbBits); none when the
// record carries no bitmap, the colours index a palette, or the bitmap is damaged.
std::optional<Bitmap> RecordBitmap(Device& device, const Record& r, std::size_t offBmi, std::uint32_t usage)
{
    const std::uint32_t infoAt = r.U32(offBmi), infoSize = r.U32(offBmi + 4);
    const std::uint32_t bitsAt = r.U32(offBmi + 8), bitsSize = r.U32(offBmi + 12);
    if (infoSize == 0 || usage != 0)
        return std::nullopt;
    return device.Decode(r.Bytes(infoAt, infoSize), r.Bytes(bitsAt, bitsSize));
}

// A monochrome brush's bitmap: one bit per pixel whatever its colour table says, 0 bits black and
// 1 bits white (the brush paints them in the text and background colours).
std::optional<Bitmap> MonoBitmap(Device& device, const Record& r, std::size_t offBmi)
{
    const Record info(r.Bytes(r.U32(offBmi), r.U32(offBmi + 4)));
    const std::int32_t width = info.I32(4), height = info.I32(8);
    if (info.U16(14) != 1 || width <= 0 || height == 0 || width > 4096 || height < -4096 || height > 4096)
        return device.Decode(r.Bytes(r.U32(offBmi), r.U32(offBmi + 4)), r.Bytes(r.U32(offBmi + 8), r.U32(offBmi + 12)));
    const int rows = std::abs(height);
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    const ByteSpan bits = r.Bytes(r.U32(offBmi + 8), stride * std::size_t(rows));
    device.Spend(std::uint64_t(width) * std::uint64_t(rows));
    Bitmap bitmap{Image(width, rows, 0), false};
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = bits.data() + stride * std::size_t(height > 0 ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x)
            bitmap.image.At(x, y) = (row[x / 8] >> (7 - x % 8)) & 1 ? MakePixel(255, 255, 255) : MakePixel(0, 0, 0);
    }
    return bitmap;
}

// The parts of a blit record: BITBLT (76), STRETCHBLT (77) or STRETCHDIBITS (81).
struct BlitRecord {
    double x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
    RasterOp rop = 0;
};

bool IsBlit(std::uint32_t type) { return type == 76 || type == 77 || type == 81; }

BlitRecord ReadBlit(const Record& r, std::uint32_t type)
{
    BlitRecord b;
    if (type == 81) {
        b = {double(r.I32(24)), double(r.I32(28)), double(r.I32(72)), double(r.I32(76)), double(r.I32(32)),
             double(r.I32(36)), double(r.I32(40)), double(r.I32(44)), r.U32(68)};
    } else {
        b.x = r.I32(24);
        b.y = r.I32(28);
        b.w = r.I32(32);
        b.h = r.I32(36);
        b.rop = r.U32(40);
        b.sx = r.I32(44);
        b.sy = r.I32(48);
        b.sw = type == 77 ? r.I32(100) : b.w;
        b.sh = type == 77 ? r.I32(104) : b.h;
    }
    return b;
}

std::optional<Bitmap> BlitBitmap(Device& device, const Record& r, std::uint32_t type)
{
    std::optional<Bitmap> bitmap = type == 81 ? RecordBitmap(device, r, 48, r.U32(64)) : RecordBitmap(device, r, 84, r.U32(80));
    // Only StretchDIBits counts the source from the bottom of a bottom-up DIB; the other blits
    // take it as a bitmap selected into a device, counted from the top.
    if (bitmap && type != 81)
        bitmap->bottomUp = false;
    return bitmap;
}

constexpr RasterOp kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6;

// Plays a mask written as SRCPAINT followed by its picture as SRCAND at the same place (see
// Device::MaskedBlit). False when the two records are not such a pair.
bool PlayMaskPair(Device& device, std::uint32_t type, const Record& mask, std::uint32_t nextType, const Record& next)
{
    if (!IsBlit(type) || !IsBlit(nextType))
        return false;
    const BlitRecord m = ReadBlit(mask, type), i = ReadBlit(next, nextType);
    if (m.rop != kSrcPaint || i.rop != kSrcAnd || m.x != i.x || m.y != i.y || m.w != i.w || m.h != i.h ||
        m.sx != i.sx || m.sy != i.sy || m.sw != i.sw || m.sh != i.sh)
        return false;
    const std::optional<Bitmap> maskBitmap = BlitBitmap(device, mask, type);
    const std::optional<Bitmap> image = BlitBitmap(device, next, nextType);
    if (!maskBitmap || !image || maskBitmap->image.Width() != image->image.Width() ||
        maskBitmap->image.Height() != image->image.Height())
        return false;
    device.MaskedBlit(i.x, i.y, i.w, i.h, *image, *maskBitmap, i.sx, i.sy, i.sw, i.sh);
    return true;
}


Transform ReadTransform(const Record& r, std::size_t at)
{
    Transform t{r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
    return t;
}

std::u32string Utf16(ByteSpan bytes, std::vector<double>* advances)
{
    std::u32string text;
    std::vector<double> merged;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = char32_t(bytes[i] | (bytes[i + 1] << 8));
        double advance = advances && i / 2 < advances->size() ? (*advances)[i / 2] : 0;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = char32_t(bytes[i + 2] | (bytes[i + 3] << 8));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                if (advances && i / 2 + 1 < advances->size())
                    advance += (*advances)[i / 2 + 1];
                i += 2;
            }
        }
        text.push_back(c);
        merged.push_back(advance);
    }
    if (advances && !advances->empty())
        *advances = merged;
    return text;
}

void PlayText(Device& device, const Record& r, bool wide)
{
    Device::TextRun run;
    run.origin = r.PointAt(36);
    const std::uint32_t chars = r.U32(44), textAt = r.U32(48);
    run.options = r.U32(52);
    run.rect = std::array<double, 4>{double(r.I32(56)), double(r.I32(60)), double(r.I32(64)), double(r.I32(68))};
    const std::uint32_t dxAt = r.U32(72);
    if (chars > r.Size())
        throw Error("record");
    // Advances: one per character, or pairs of x and y advances when ETO_PDY is set.
    const bool pairs = run.options & 0x2000;
    if (dxAt != 0) {
        const std::uint64_t count = std::uint64_t(chars) * (pairs ? 2 : 1);
        const ByteSpan dx = r.Bytes(dxAt, count * 4);
        const Record d(dx);
        for (std::uint32_t i = 0; i < chars; ++i)
            run.advances.push_back(d.I32(std::size_t(i) * (pairs ? 8 : 4)));
    }
    if (wide)
        run.text = Utf16(r.Bytes(textAt, std::uint64_t(chars) * 2), &run.advances);
    else
        run.text = metafile::AnsiText(r.Bytes(textAt, chars), device.CurrentFont().charset);
    // An empty rectangle means no rectangle.
    if ((*run.rect)[0] >= (*run.rect)[2] || (*run.rect)[1] >= (*run.rect)[3])
        run.rect.reset();
    device.Text(run);
}

metafile::Object ReadPalette(const Record& r, std::size_t countAt, std::size_t entriesAt)
{
    metafile::Palette palette;
    const unsigned count = r.U16(countAt);
    const ByteSpan entries = r.Bytes(entriesAt, std::uint64_t(count) * 4);
    for (unsigned i = 0; i < count; ++i)
        palette.colors.push_back(MakePixel(entries[4 * i], entries[4 * i + 1], entries[4 * i + 2]));
    return palette;
}

void PlayRecord(Device& device, std::uint32_t type, const Record& r)
{
    switch (type) {
    // Shapes and lines.
    case 2: device.PolyBezier(Points(r, 28, r.U32(24), true)); break;
    case 85: device.PolyBezier(Points(r, 28, r.U32(24), false)); break;
    case 3: device.Polygons({Points(r, 28, r.U32(24), true)}); break;
    case 86: device.Polygons({Points(r, 28, r.U32(24), false)}); break;
    case 4: device.Polyline(Points(r, 28, r.U32(24), true)); break;
    case 87: device.Polyline(Points(r, 28, r.U32(24), false)); break;
    case 5: device.PolyBezierTo(Points(r, 28, r.U32(24), true)); break;
    case 88: device.PolyBezierTo(Points(r, 28, r.U32(24), false)); break;
    case 6: device.PolylineTo(Points(r, 28, r.U32(24), true)); break;
    case 89: device.PolylineTo(Points(r, 28, r.U32(24), false)); break;
    case 7: device.Polylines(PolyPoints(r, true)); break;
    case 90: device.Polylines(PolyPoints(r, false)); break;
    case 8: device.Polygons(PolyPoints(r, true)); break;
    case 91: device.Polygons(PolyPoints(r, false)); break;
    case 27: device.MoveTo(r.PointAt(8)); break;
    case 54: device.LineTo(r.PointAt(8)); break;
    case 42: device.Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 43: device.Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 44: device.RoundRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28)); break;
    case 45:
    case 46:
    case 47:
    case 55: {
        const auto kind = type == 45 ? Device::ArcKind::Arc
                          : type == 46 ? Device::ArcKind::Chord
                          : type == 47 ? Device::ArcKind::Pie : Device::ArcKind::ArcTo;
        device.Arc(kind, r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.PointAt(24), r.PointAt(32));
        break;
    }
    case 41: device.AngleArc(r.PointAt(8), r.U32(16), r.F32(20), r.F32(24)); break;
    case 15: device.SetPixel(r.PointAt(8), r.U32(16)); break;

    // State.
    case 9: device.SetWindowExt(r.I32(8), r.I32(12)); break;
    case 10: device.SetWindowOrg(r.I32(8), r.I32(12)); break;
    case 11: device.SetViewportExt(r.I32(8), r.I32(12)); break;
    case 12: device.SetViewportOrg(r.I32(8), r.I32(12)); break;
    case 31: device.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 32: device.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 17: device.SetMapMode(r.I32(8)); break;
    case 18: device.SetBkMode(r.I32(8)); break;
    case 19: device.SetPolyFillMode(r.I32(8)); break;
    case 20: device.SetRop2(r.I32(8)); break;
    case 22: device.SetTextAlign(r.U32(8)); break;
    case 24: device.SetTextColor(r.U32(8)); break;
    case 25: device.SetBkColor(r.U32(8)); break;
    case 57: device.SetArcDirection(r.I32(8)); break;
    case 33: device.SaveDC(); break;
    case 34: device.RestoreDC(r.I32(8)); break;
    case 35: device.SetWorldTransform(ReadTransform(r, 8)); break;
    case 36: device.ModifyWorldTransform(ReadTransform(r, 8), r.I32(32)); break;

    // Objects.
    case 37: {
        const std::uint32_t index = r.U32(8);
        if (index & 0x80000000u)
            device.SelectStockObject(index & 0x7FFFFFFFu);
        else
            device.SelectObject(index);
        break;
    }
    case 40: device.DeleteObject(r.U32(8)); break;
    case 38: {  // CREATEPEN
        metafile::Pen pen;
        pen.style = r.I32(12) & 0x0F;
        if (pen.style > 5)
            pen.style = 0;
        pen.width = r.I32(16);
        pen.color = device.ColorOf(r.U32(24));
        device.SetObject(r.U32(8), pen);
        break;
    }
    case 95: {  // EXTCREATEPEN
        metafile::Pen pen;
        const std::uint32_t style = r.U32(28);
        pen.style = int(style & 0x0F);
        if (pen.style == 8)
            pen.style = 2;  // alternate: every other pixel, drawn as dots
        else if (pen.style > 5)
            pen.style = 0;
        pen.cosmetic = (style & 0x10000) == 0;
        pen.width = pen.cosmetic ? 0 : r.U32(32);
        if (r.U32(36) == 1)
            pen.style = 5;  // a pen with a null brush draws nothing
        pen.color = device.ColorOf(r.U32(40));
        device.SetObject(r.U32(8), pen);
        break;
    }
    case 39: {  // CREATEBRUSHINDIRECT
        const std::uint32_t style = r.U32(12);
        Brush brush{style == 1 ? BrushStyle::Null : style == 2 ? BrushStyle::Hatched : BrushStyle::Solid,
                    device.ColorOf(r.U32(16)), int(r.U32(20)), nullptr};
        device.SetObject(r.U32(8), brush);
        break;
    }
    case 93: {  // CREATEMONOBRUSH
        Brush brush{BrushStyle::Solid, MakePixel(128, 128, 128), 0, nullptr};
        if (std::optional<Bitmap> bitmap = MonoBitmap(device, r, 16))
            brush = device.PatternBrush(std::move(*bitmap), true);
        device.SetObject(r.U32(8), brush);
        break;
    }
    case 94: {  // CREATEDIBPATTERNBRUSHPT
        Brush brush{BrushStyle::Solid, MakePixel(128, 128, 128), 0, nullptr};
        if (std::optional<Bitmap> bitmap = RecordBitmap(device, r, 16, r.U32(12)))
            brush = device.PatternBrush(std::move(*bitmap), false);
        device.SetObject(r.U32(8), brush);
        break;
    }
    case 82: {  // EXTCREATEFONTINDIRECTW
        metafile::Font font;
        font.height = r.I32(12);
        font.width = r.I32(16);
        font.escapement = r.I32(20);
        font.weight = r.I32(28);
        const ByteSpan flags = r.Bytes(32, 4);
        font.italic = flags[0] != 0;
        font.underline = flags[1] != 0;
        font.strikeout = flags[2] != 0;
        font.charset = flags[3];
        // The face name: up to 32 UTF-16 units, ended by a zero.
        const ByteSpan name = r.Bytes(40, std::min<std::size_t>(64, r.Size() - std::min<std::size_t>(40, r.Size())));
        for (std::size_t i = 0; i + 1 < name.size(); i += 2) {
            const unsigned c = name[i] | (name[i + 1] << 8);
            if (c == 0)
                break;
            // UTF-8 of the unit; face names are plain text, surrogate pairs do not occur in them.
            if (c < 0x80) {
                font.face.push_back(char(c));
            } else if (c < 0x800) {
                font.face.push_back(char(0xC0 | (c >> 6)));
                font.face.push_back(char(0x80 | (c & 0x3F)));
            } else {
                font.face.push_back(char(0xE0 | (c >> 12)));
                font.face.push_back(char(0x80 | ((c >> 6) & 0x3F)));
                font.face.push_back(char(0x80 | (c & 0x3F)));
            }
        }
        device.SetObject(r.U32(8), font);
        break;
    }
    case 49: device.SetObject(r.U32(8), ReadPalette(r, 14, 16)); break;
    case 48: {
        const std::uint32_t index = r.U32(8);
        if (index & 0x80000000u)
            device.SelectStockObject(15);
        else
            device.SelectPalette(index);
        break;
    }

    // Clipping.
    case 29: device.ExcludeClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 30: device.IntersectClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 26: device.OffsetClipRegion(r.I32(8), r.I32(12)); break;
    case 75: {  // EXTSELECTCLIPRGN
        const std::uint32_t size = r.U32(8);
        const int mode = r.I32(12);
        if (size == 0) {
            device.SelectClipRegion(nullptr, mode, true);
        } else {
            const std::vector<PixelRect> rects = RegionRects(r, 16, size);
            device.SelectClipRegion(&rects, mode, true);
        }
        break;
    }
    case 71: {  // FILLRGN
        const metafile::Object* object = device.ObjectAt(r.U32(28));
        const std::vector<PixelRect> rects = RegionRects(r, 32, r.U32(24));
        if (object && std::holds_alternative<Brush>(*object))
            device.FillRegion(rects, std::get<Brush>(*object), true);
        break;
    }
    case 73: device.InvertRegion(RegionRects(r, 28, r.U32(24)), true); break;
    case 74: device.FillRegion(RegionRects(r, 28, r.U32(24)), device.CurrentBrush(), true); break;

    // Paths.
    case 59: device.BeginPath(); break;
    case 60: device.EndPath(); break;
    case 61: device.CloseFigure(); break;
    case 62: device.FillPath(); break;
    case 63: device.StrokeAndFillPath(); break;
    case 64: device.StrokePath(); break;
    case 67: device.SelectClipPath(r.I32(8)); break;
    case 68: device.AbortPath(); break;

    // Text.
    case 83: PlayText(device, r, false); break;
    case 84: PlayText(device, r, true); break;

    // Bitmaps.
    case 76:    // BITBLT
    case 77:    // STRETCHBLT
    case 81: {  // STRETCHDIBITS
        const BlitRecord b = ReadBlit(r, type);
        const std::optional<Bitmap> bitmap = BlitBitmap(device, r, type);
        if (type == 81 && !bitmap)
            break;
        device.Blit(b.x, b.y, b.w, b.h, bitmap ? &*bitmap : nullptr, b.sx, b.sy, b.sw, b.sh, b.rop);
        break;
    }
    case 118: {  // GRADIENTFILL
        const std::uint32_t count = r.U32(24), shapes = r.U32(28), mode = r.U32(32);
        if (count > (r.Size() - 36) / 16)
            throw Error("record");
        std::vector<Device::Vertex> vertices;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = 36 + 16 * std::size_t(i);
            vertices.push_back({r.PointAt(at), r.U16(at + 8) / 256.0, r.U16(at + 10) / 256.0, r.U16(at + 12) / 256.0});
        }
        const std::size_t shapesAt = 36 + 16 * std::size_t(count);
        const std::size_t shapeSize = mode == 2 ? 12 : 8;
        if (shapes > (r.Size() - shapesAt) / shapeSize)
            throw Error("record");
        if (mode == 2) {
            std::vector<std::array<std::uint32_t, 3>> triangles;
            for (std::uint32_t i = 0; i < shapes; ++i) {
                const std::size_t at = shapesAt + 12 * std::size_t(i);
                triangles.push_back({r.U32(at), r.U32(at + 4), r.U32(at + 8)});
            }
            device.GradientTriangles(vertices, triangles);
        } else if (mode <= 1) {
            std::vector<std::array<std::uint32_t, 2>> rects;
            for (std::uint32_t i = 0; i < shapes; ++i)
                rects.push_back({r.U32(shapesAt + 8 * std::size_t(i)), r.U32(shapesAt + 8 * std::size_t(i) + 4)});
            device.GradientRectangles(vertices, rects, mode == 1);
        }
        break;
    }
    case 80: {  // SETDIBITSTODEVICE
        std::optional<Bitmap> bitmap = RecordBitmap(device, r, 48, r.U32(64));
        if (!bitmap)
            break;
        const double sw = r.I32(40), sh = r.I32(44);
        device.Blit(r.I32(24), r.I32(28), sw, sh, &*bitmap, r.I32(32), r.I32(36), sw, sh, 0x00CC0020);
        break;
    }
    case 114: {  // ALPHABLEND
        std::optional<Bitmap> bitmap = RecordBitmap(device, r, 84, r.U32(80));
        if (!bitmap)
            break;
        bitmap->bottomUp = false;
        const ByteSpan blend = r.Bytes(40, 4);
        device.AlphaBlit(r.I32(24), r.I32(28), r.I32(32), r.I32(36), *bitmap, r.I32(44), r.I32(48), r.I32(100),
                         r.I32(104), blend[2], (blend[3] & 1) != 0);
        break;
    }
    default: break;  // unknown and unsupported records, comments among them, are skipped
    }
}

}  // namespace

Image ReadEmf(ByteSpan file)
{
    ByteReader in(file, kFailure);
    const Record header(file);
    if (file.size() < 88 || header.U32(0) != 1 || header.U32(40) != kSignature)
        in.Fail();
    const std::uint32_t headerSize = header.U32(4);
    if (headerSize < 88 || headerSize > file.size() || headerSize % 4 != 0)
        in.Fail();

    const double boundsLeft = header.I32(8), boundsTop = header.I32(12);
    const double boundsRight = header.I32(16), boundsBottom = header.I32(20);
    const double frameLeft = header.I32(24), frameTop = header.I32(28);
    const double frameRight = header.I32(32), frameBottom = header.I32(36);
    const double deviceX = header.I32(72), deviceY = header.I32(76);
    const double millimetresX = header.I32(80), millimetresY = header.I32(84);
    double perMmX = kScreenDpi / 25.4, perMmY = kScreenDpi / 25.4;
    if (deviceX > 0 && deviceY > 0 && millimetresX > 0 && millimetresY > 0) {
        perMmX = deviceX / millimetresX;
        perMmY = deviceY / millimetresY;
    }
    // The second header extension gives the device's size in micrometres, finer than the whole
    // millimetres above, which are off by up to half a millimetre. An extension is there only when
    // the header reaches past it and neither the description nor the pixel format lies inside it:
    // writers that know no extensions put their description right after the first 88 bytes.
    const std::uint32_t descriptionChars = header.U32(60), descriptionAt = header.U32(64);
    const auto clearUpTo = [&](std::uint32_t end) {
        if (headerSize < end || (descriptionChars != 0 && descriptionAt < end))
            return false;
        const std::uint32_t pixelFormatSize = header.U32(88), pixelFormatAt = header.U32(92);
        return pixelFormatSize == 0 || pixelFormatAt >= end;
    };
    if (clearUpTo(100) && clearUpTo(108)) {
        const double micrometresX = header.I32(100), micrometresY = header.I32(104);
        if (deviceX > 0 && deviceY > 0 && micrometresX > 0 && micrometresY > 0) {
            perMmX = deviceX / (micrometresX / 1000);
            perMmY = deviceY / (micrometresY / 1000);
        }
    }

    // The frame (in hundredths of a millimetre, its right and bottom edges included) gives the
    // picture's size at 96 pixels per inch and the part of the reference device that it shows;
    // without one, the bounds in device pixels do.
    std::int64_t width = 0, height = 0;
    Transform toPicture;
    const double frameWidth = frameRight - frameLeft + 1, frameHeight = frameBottom - frameTop + 1;
    if (frameRight > frameLeft && frameBottom > frameTop) {
        width = std::llround(frameWidth / 2540 * kScreenDpi);
        height = std::llround(frameHeight / 2540 * kScreenDpi);
        const double refLeft = frameLeft / 100 * perMmX, refTop = frameTop / 100 * perMmY;
        const double refWidth = frameWidth / 100 * perMmX, refHeight = frameHeight / 100 * perMmY;
        const double sx = double(width) / refWidth, sy = double(height) / refHeight;
        toPicture = Transform{sx, 0, 0, sy, -refLeft * sx, -refTop * sy};
    } else if (boundsRight >= boundsLeft && boundsBottom >= boundsTop) {
        width = std::int64_t(boundsRight - boundsLeft) + 1;
        height = std::int64_t(boundsBottom - boundsTop) + 1;
        toPicture = Transform{1, 0, 0, 1, -boundsLeft, -boundsTop};
    } else {
        throw Error(kNoSize);
    }
    if (width <= 0 || height <= 0)
        throw Error(kNoSize);
    CheckImageSize(width, height);

    Device device(int(width), int(height), toPicture, metafile::Budget::For(int(width), int(height), file.size(), kTooComplex));
    device.SetDeviceResolution(perMmX, perMmY);
    device.ResizeObjectTable(header.U16(56));

    // The record at start: its type and size, checked. Every record holds its type and size, in
    // whole 32-bit values; one that claims less, or runs past the end of the file, is damage.
    const auto recordAt = [&](std::size_t start) {
        in.Seek(start);
        const std::uint32_t type = in.U32LE();
        const std::uint32_t size = in.U32LE();
        if (size < 8 || size % 4 != 0 || size > file.size() - start)
            in.Fail();
        return std::pair{type, size};
    };
    in.Seek(headerSize);
    while (in.Remaining() >= 8) {
        const std::size_t start = in.Position();
        ReadCheckpoint(start, file.size());
        const auto [type, size] = recordAt(start);
        if (type == 14)
            break;  // the end record
        device.BeginRecord(size);
        std::size_t next = start + size;
        try {
            const Record record(in.At(start, size));
            bool played = false;
            if (IsBlit(type) && file.size() - next >= 8) {
                const auto [nextType, nextSize] = recordAt(next);
                const Record following(in.At(next, nextSize));
                if (PlayMaskPair(device, type, record, nextType, following)) {
                    played = true;
                    next += nextSize;
                }
            }
            if (!played)
                PlayRecord(device, type, record);
        } catch (const metafile::TooComplex&) {
            throw;
        } catch (const ReadCancelled&) {
            throw;
        } catch (const Error& e) {
            // A record whose values run short or point outside it is skipped; damage to the
            // record structure itself is not.
            if (e.what() == kFailure)
                throw;
        }
        in.Seek(next);
    }
    return device.TakePicture();
}

}  // namespace imaging
