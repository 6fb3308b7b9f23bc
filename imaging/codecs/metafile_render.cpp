#include "imaging/codecs/metafile_render.h"

#include "imaging/codecs/metafile_text.h"

#include "imaging/codecs/bmp_internal.h"
#include "imaging/error.h"
#include "imaging/text_encoding.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>

namespace imaging::metafile {
namespace {

// Coordinates far outside any picture are pulled in, so that later arithmetic stays in range of
// int and of the rasteriser's loops; NaN becomes 0.
constexpr double kFar = 1 << 22;

double Tame(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -kFar, kFar);
}

Point Tame(Point p) { return {Tame(p.x), Tame(p.y)}; }

int RoundPixel(double v) { return int(std::floor(Tame(v) + 0.5)); }

// A ternary raster operation on 24-bit colours: bit number 4P + 2S + D of the code's truth table.
std::uint32_t Rop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    const unsigned table = (rop >> 16) & 0xFF;
    switch (table) {  // the common ones directly
    case 0x00: return 0;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x88: return s & d;
    case 0xCC: return s & 0xFFFFFF;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0xF0: return p & 0xFFFFFF;
    case 0xFF: return 0xFFFFFF;
    default: break;
    }
    std::uint32_t result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((table >> i) & 1))
            continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result & 0xFFFFFF;
}

bool RopUsesSource(RasterOp rop)
{
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

bool RopUsesPattern(RasterOp rop)
{
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// A binary raster operation (1 to 16) of pen P and destination D: bit number 2P + D of code - 1.
std::uint32_t Rop2(int code, std::uint32_t p, std::uint32_t d)
{
    const unsigned t = unsigned(code - 1);
    std::uint32_t result = 0;
    if (t & 8) result |= p & d;
    if (t & 4) result |= p & ~d;
    if (t & 2) result |= ~p & d;
    if (t & 1) result |= ~p & ~d;
    return result & 0xFFFFFF;
}

Point Bezier(Point p0, Point p1, Point p2, Point p3, double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// Appends the curves of points (start, then three points per curve) flattened, without the start.
void FlattenBeziers(Point start, const Figure& points, Figure& out, const Transform& toDevice)
{
    Point p0 = start;
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
        const Point p1 = points[i], p2 = points[i + 1], p3 = points[i + 2];
        const auto length = [&](Point a, Point b) {
            const Point da = toDevice.Apply(a), db = toDevice.Apply(b);
            return std::hypot(Tame(db.x - da.x), Tame(db.y - da.y));
        };
        const double hull = length(p0, p1) + length(p1, p2) + length(p2, p3);
        const int steps = std::clamp(int(hull / 4), 4, 64);
        for (int s = 1; s <= steps; ++s)
            out.push_back(Bezier(p0, p1, p2, p3, double(s) / steps));
        p0 = p3;
    }
}

constexpr std::size_t kMaxRegionRects = 20000;

std::uint64_t Clamp64(double v) { return v <= 0 ? 0 : v >= 1e18 ? std::uint64_t(1e18) : std::uint64_t(v); }

}  // namespace

Budget Budget::For(int width, int height, std::size_t fileSize, std::string tooComplex)
{
    const std::uint64_t pixels = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0));
    Budget b;
    // A few coats of paint over the whole picture, plus room for what the file's bytes describe;
    // a small picture still gets a fixed allowance for detailed drawings.
    constexpr std::uint64_t kBase = std::uint64_t(1) << 24;
    b.totalWork = kBase + 6 * pixels + 512 * std::uint64_t(fileSize);
    b.recordWork = kBase + 3 * pixels;
    b.workPerRecordByte = 64;
    b.bitmapPixels = std::max<std::uint64_t>(std::uint64_t(1) << 24, pixels);
    b.objectBytes = std::max<std::uint64_t>(std::uint64_t(1) << 25, 4 * pixels);
    b.tooComplex = std::move(tooComplex);
    return b;
}

// --- Transform ---

Transform Transform::Then(const Transform& n) const
{
    return {n.a * a + n.c * b, n.b * a + n.d * b, n.a * c + n.c * d, n.b * c + n.d * d, n.a * e + n.c * f + n.e,
            n.b * e + n.d * f + n.f};
}

double Transform::Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }

bool Transform::Invertible() const
{
    const double det = a * d - b * c;
    return std::isfinite(det) && std::fabs(det) > 1e-12;
}

Transform Transform::Inverse() const
{
    const double det = a * d - b * c;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

// --- Regions ---

Region IntersectRegions(const Region& a, const Region& b)
{
    Region out;
    for (const PixelRect& r : a) {
        for (const PixelRect& s : b) {
            const PixelRect i{std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
                              std::min(r.bottom, s.bottom)};
            if (!i.Empty() && out.size() < kMaxRegionRects)
                out.push_back(i);
        }
    }
    return out;
}

Region SubtractRegions(const Region& a, const Region& b)
{
    Region current = a;
    for (const PixelRect& s : b) {
        Region next;
        for (const PixelRect& r : current) {
            if (s.right <= r.left || s.left >= r.right || s.bottom <= r.top || s.top >= r.bottom) {
                next.push_back(r);
                continue;
            }
            const int top = std::max(r.top, s.top), bottom = std::min(r.bottom, s.bottom);
            const PixelRect pieces[] = {
                {r.left, r.top, r.right, top},
                {r.left, bottom, r.right, r.bottom},
                {r.left, top, std::max(r.left, s.left), bottom},
                {std::min(r.right, s.right), top, r.right, bottom},
            };
            for (const PixelRect& p : pieces)
                if (!p.Empty())
                    next.push_back(p);
        }
        if (next.size() > kMaxRegionRects)
            next.resize(kMaxRegionRects);
        current = std::move(next);
    }
    return current;
}

// current combined with region by a clip mode: 1 keeps what lies in both, 2 what lies in either,
// 3 what lies in one but not the other, 4 what of current lies outside region. Other modes have
// no answer here.
static std::optional<Region> CombineRegions(const Region& current, const Region& region, int mode)
{
    switch (mode) {
    case 1: return IntersectRegions(current, region);
    case 2:
    case 3: {
        Region sum = mode == 2 ? current : SubtractRegions(current, region);
        const Region extra = SubtractRegions(region, current);
        sum.insert(sum.end(), extra.begin(), extra.end());
        return sum;
    }
    case 4: return SubtractRegions(current, region);
    default: return std::nullopt;
    }
}

// --- Text ---

std::u32string AnsiText(ByteSpan bytes, int charset)
{
    std::u32string text;
    for (std::uint8_t b : bytes)
        text.push_back(charset != 2 ? char32_t(Windows1252Char(b)) : char32_t(b));
    return text;
}

// --- Bitmaps ---

std::optional<Bitmap> DecodeBitmap(ByteSpan info, ByteSpan bits)
{
    const std::string failure = "damaged bitmap";
    try {
        std::vector<std::uint8_t> dib(info.begin(), info.end());
        std::optional<std::uint64_t> pixelOffset;
        if (!bits.empty()) {
            pixelOffset = dib.size();
            dib.insert(dib.end(), bits.begin(), bits.end());
        }
        bmp_detail::DibHeader header = bmp_detail::ReadDibHeader(dib, bmp_detail::DibKind::File, pixelOffset, failure);
        Bitmap bitmap{bmp_detail::DecodeDib(dib, header, failure), !header.topDown};
        return bitmap;
    } catch (const Error&) {
        return std::nullopt;
    }
}

// --- Device ---

Device::Device(int width, int height, const Transform& toPicture, Budget budget)
    : picture_(width, height, 0), toPicture_(toPicture), budget_(std::move(budget))
{
    recordLimit_ = budget_.recordWork;
    Recompute();
}

Device::~Device() = default;

void Device::BeginRecord(std::size_t recordBytes)
{
    recordWork_ = 0;
    recordLimit_ = budget_.recordWork + Clamp64(double(recordBytes) * double(budget_.workPerRecordByte));
}

void Device::Spend(std::uint64_t units)
{
    work_ += units;
    recordWork_ += units;
    if (work_ > budget_.totalWork || recordWork_ > recordLimit_)
        throw TooComplex(budget_.tooComplex);
}

std::optional<Bitmap> Device::Decode(ByteSpan info, ByteSpan bits)
{
    // The header says how large the bitmap is before anything is decoded: a few bytes of a
    // run-length stream can stand for a huge bitmap.
    try {
        const bmp_detail::DibHeader header =
            bmp_detail::ReadDibHeader(info, bmp_detail::DibKind::File, std::nullopt, "damaged bitmap");
        const double pixels = double(header.width) * double(header.height);
        if (pixels > double(budget_.bitmapPixels))
            throw TooComplex(budget_.tooComplex);
        Spend(Clamp64(pixels));
    } catch (const TooComplex&) {
        throw;
    } catch (const Error&) {
        return std::nullopt;
    }
    return DecodeBitmap(info, bits);
}

Brush Device::PatternBrush(Bitmap bitmap, bool mono) const
{
    Image& source = bitmap.image;
    const int w = std::min(source.Width(), picture_.Width()), h = std::min(source.Height(), picture_.Height());
    if (w <= 0 || h <= 0)
        return Brush{BrushStyle::Solid, MakePixel(128, 128, 128), 0, nullptr};
    std::shared_ptr<const Image> pattern;
    if (w == source.Width() && h == source.Height()) {
        pattern = std::make_shared<const Image>(std::move(source));
    } else {
        Image cut(w, h, 0);
        for (int y = 0; y < h; ++y)
            std::copy(source.Row(y), source.Row(y) + w, cut.Row(y));
        pattern = std::make_shared<const Image>(std::move(cut));
    }
    Brush brush{BrushStyle::Pattern, 0, 0, std::move(pattern)};
    brush.mono = mono;
    return brush;
}

std::uint64_t Device::ObjectBytes(const Object& object) const
{
    if (const Brush* brush = std::get_if<Brush>(&object); brush && brush->pattern)
        return std::uint64_t(brush->pattern->Width()) * std::uint64_t(brush->pattern->Height()) * 4;
    if (const Palette* palette = std::get_if<Palette>(&object))
        return palette->colors.size() * sizeof(Pixel);
    if (const RegionObject* region = std::get_if<RegionObject>(&object))
        return region->rects.size() * sizeof(PixelRect);
    if (const Font* font = std::get_if<Font>(&object))
        return font->face.size();
    return 0;
}

void Device::ChargeObjects(std::int64_t bytes)
{
    if (bytes < 0) {
        objectBytes_ -= std::min<std::uint64_t>(objectBytes_, std::uint64_t(-bytes));
        return;
    }
    objectBytes_ += std::uint64_t(bytes);
    if (objectBytes_ > budget_.objectBytes)
        throw TooComplex(budget_.tooComplex);
}

void Device::Recompute() { toDevice_ = ToDevice(); }

Transform Device::PageTransform() const
{
    const State& s = state_;
    double sx = 1, sy = 1;
    const auto extent = [](double v) { return v == 0 || !std::isfinite(v) ? 1.0 : v; };
    switch (s.mapMode) {
    case MM_LOMETRIC: sx = xPerMm_ / 10; sy = -yPerMm_ / 10; break;
    case MM_HIMETRIC: sx = xPerMm_ / 100; sy = -yPerMm_ / 100; break;
    case MM_LOENGLISH: sx = xPerMm_ * 0.254; sy = -yPerMm_ * 0.254; break;
    case MM_HIENGLISH: sx = xPerMm_ * 0.0254; sy = -yPerMm_ * 0.0254; break;
    case MM_TWIPS: sx = xPerMm_ * 25.4 / 1440; sy = -yPerMm_ * 25.4 / 1440; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = extent(s.viewportExt.x) / extent(s.windowExt.x);
        sy = extent(s.viewportExt.y) / extent(s.windowExt.y);
        if (s.mapMode == MM_ISOTROPIC) {
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    const Transform page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
    return page.Then(toPicture_);
}

Transform Device::ToDevice() const { return state_.world.Then(PageTransform()); }

void Device::SetMapMode(int mode)
{
    if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) {
        state_.mapMode = mode;
        Recompute();
    }
}

void Device::SetWindowOrg(double x, double y) { state_.windowOrg = {x, y}; Recompute(); }
void Device::SetWindowExt(double x, double y)
{
    if (x != 0 && y != 0) {
        state_.windowExt = {x, y};
        Recompute();
    }
}
void Device::SetViewportOrg(double x, double y) { state_.viewportOrg = {x, y}; Recompute(); }
void Device::SetViewportExt(double x, double y)
{
    if (x != 0 && y != 0) {
        state_.viewportExt = {x, y};
        Recompute();
    }
}
void Device::OffsetWindowOrg(double dx, double dy) { SetWindowOrg(state_.windowOrg.x + dx, state_.windowOrg.y + dy); }
void Device::OffsetViewportOrg(double dx, double dy) { SetViewportOrg(state_.viewportOrg.x + dx, state_.viewportOrg.y + dy); }
void Device::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom != 0 && yDenom != 0)
        SetWindowExt(state_.windowExt.x * xNum / xDenom, state_.windowExt.y * yNum / yDenom);
}
void Device::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom != 0 && yDenom != 0)
        SetViewportExt(state_.viewportExt.x * xNum / xDenom, state_.viewportExt.y * yNum / yDenom);
}
void Device::SetDeviceResolution(double xPerMm, double yPerMm)
{
    if (xPerMm > 0 && yPerMm > 0 && std::isfinite(xPerMm) && std::isfinite(yPerMm)) {
        xPerMm_ = xPerMm;
        yPerMm_ = yPerMm;
        Recompute();
    }
}

void Device::SetWorldTransform(const Transform& t)
{
    if (t.Invertible()) {
        state_.world = t;
        Recompute();
    }
}

void Device::ModifyWorldTransform(const Transform& t, int mode)
{
    switch (mode) {
    case 1: state_.world = Transform(); break;
    case 2: if (t.Invertible()) state_.world = t.Then(state_.world); break;
    case 3: if (t.Invertible()) state_.world = state_.world.Then(t); break;
    case 4: if (t.Invertible()) state_.world = t; break;
    default: return;
    }
    Recompute();
}

void Device::SaveDC()
{
    if (saved_.size() < kMaxSavedStates) {
        // A saved clip is memory held until its restore.
        ChargeObjects(std::int64_t(state_.clip ? state_.clip->size() * sizeof(PixelRect) : 0));
        saved_.push_back(state_);
    }
}

void Device::RestoreDC(int relative)
{
    std::size_t index;
    if (relative < 0) {
        const std::size_t back = std::size_t(-std::int64_t(relative));
        if (back > saved_.size())
            return;
        index = saved_.size() - back;
    } else {
        if (relative == 0 || std::size_t(relative) > saved_.size())
            return;
        index = std::size_t(relative) - 1;
    }
    state_ = saved_[index];
    for (std::size_t i = index; i < saved_.size(); ++i)
        ChargeObjects(-std::int64_t(saved_[i].clip ? saved_[i].clip->size() * sizeof(PixelRect) : 0));
    saved_.resize(index);
    Recompute();
}

// --- objects ---

void Device::AddObject(Object object)
{
    Spend(objects_.size() / 64 + 1);
    for (Object& slot : objects_) {
        if (std::holds_alternative<std::monostate>(slot)) {
            ChargeObjects(std::int64_t(ObjectBytes(object)));
            slot = std::move(object);
            return;
        }
    }
    if (objects_.size() < kMaxObjects) {
        ChargeObjects(std::int64_t(ObjectBytes(object)));
        objects_.push_back(std::move(object));
    }
}

void Device::SetObject(std::uint32_t index, Object object)
{
    if (index >= kMaxObjects)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    ChargeObjects(std::int64_t(ObjectBytes(object)) - std::int64_t(ObjectBytes(objects_[index])));
    objects_[index] = std::move(object);
}

void Device::DeleteObject(std::uint32_t index)
{
    if (index < objects_.size()) {
        ChargeObjects(-std::int64_t(ObjectBytes(objects_[index])));
        objects_[index] = std::monostate();
    }
}

const Object* Device::ObjectAt(std::uint32_t index) const
{
    return index < objects_.size() ? &objects_[index] : nullptr;
}

void Device::SelectObject(std::uint32_t index)
{
    const Object* object = ObjectAt(index);
    if (!object)
        return;
    if (const Pen* pen = std::get_if<Pen>(object))
        state_.pen = *pen;
    else if (const Brush* brush = std::get_if<Brush>(object))
        state_.brush = *brush;
    else if (const Font* font = std::get_if<Font>(object))
        state_.font = *font;
    else if (const Palette* palette = std::get_if<Palette>(object))
        state_.palette = std::make_shared<const Palette>(*palette);
    else if (const RegionObject* region = std::get_if<RegionObject>(object))
        SelectClipRegion(&region->rects, 5, false);
}

void Device::SelectStockObject(std::uint32_t stock)
{
    const auto grey = [](unsigned v) { return Brush{BrushStyle::Solid, MakePixel(v, v, v), 0, nullptr}; };
    switch (stock) {
    case 0: state_.brush = grey(255); break;
    case 1: state_.brush = grey(192); break;
    case 2: state_.brush = grey(128); break;
    case 3: state_.brush = grey(64); break;
    case 4: state_.brush = grey(0); break;
    case 5: state_.brush = Brush{BrushStyle::Null, 0, 0, nullptr}; break;
    case 6: state_.pen = Pen{0, 0, true, MakePixel(255, 255, 255)}; break;
    case 7: state_.pen = Pen{0, 0, true, MakePixel(0, 0, 0)}; break;
    case 8: state_.pen = Pen{5, 0, true, 0}; break;
    case 10: case 11: case 12: case 13: case 14: case 16: case 17: state_.font = Font(); break;
    case 15: state_.palette.reset(); break;
    default: break;
    }
}

void Device::SelectPalette(std::uint32_t index)
{
    const Object* object = ObjectAt(index);
    if (object && std::holds_alternative<Palette>(*object))
        state_.palette = std::make_shared<const Palette>(std::get<Palette>(*object));
}

Pixel Device::ColorOf(std::uint32_t colorRef) const
{
    if ((colorRef >> 24) == 1) {
        const std::size_t index = colorRef & 0xFFFF;
        if (state_.palette && index < state_.palette->colors.size())
            return state_.palette->colors[index];
        return MakePixel(0, 0, 0);
    }
    return MakePixel(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// --- mapping ---

Figure Device::MapAll(const Figure& points) const
{
    Figure out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(Tame(Map(p)));
    return out;
}

PixelRect Device::MapRect(double left, double top, double right, double bottom) const
{
    const Point a = Tame(Map({left, top})), b = Tame(Map({right, bottom}));
    const Point c = Tame(Map({left, bottom})), d = Tame(Map({right, top}));
    return {RoundPixel(std::min({a.x, b.x, c.x, d.x})), RoundPixel(std::min({a.y, b.y, c.y, d.y})),
            RoundPixel(std::max({a.x, b.x, c.x, d.x})), RoundPixel(std::max({a.y, b.y, c.y, d.y}))};
}

PixelRect Device::DeviceRect(const PixelRect& r) const
{
    const Point a = Tame(toPicture_.Apply({double(r.left), double(r.top)}));
    const Point b = Tame(toPicture_.Apply({double(r.right), double(r.bottom)}));
    return {RoundPixel(std::min(a.x, b.x)), RoundPixel(std::min(a.y, b.y)), RoundPixel(std::max(a.x, b.x)),
            RoundPixel(std::max(a.y, b.y))};
}

int Device::Segments(double rx, double ry) const
{
    const double r = Tame(std::max(std::fabs(rx), std::fabs(ry)) * toDevice_.Scale());
    return std::clamp(int(2 * std::numbers::pi * r / 3), 12, 1024);
}

Figure Device::EllipseFigure(double left, double top, double right, double bottom) const
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
    const int n = Segments(rx, ry);
    Figure f;
    f.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        f.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
    }
    return f;
}

Figure Device::ArcPoints(double left, double top, double right, double bottom, Point start, Point end) const
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
    const auto angle = [&](Point p) {
        const double dx = rx > 0 ? (p.x - cx) / rx : p.x - cx;
        const double dy = ry > 0 ? (p.y - cy) / ry : p.y - cy;
        return std::atan2(-dy, dx);
    };
    const double a0 = angle(start);
    double a1 = angle(end);
    // Counterclockwise on the screen, y growing down, unless the direction was set clockwise; a
    // transform that mirrors the picture mirrors the direction too.
    const Transform& t = toDevice_;
    const bool mirrored = t.a * t.d - t.b * t.c > 0 ? false : true;
    bool clockwise = state_.clockwise;
    if (mirrored)
        clockwise = !clockwise;
    double sweep;
    if (!clockwise) {
        sweep = a1 - a0;
        if (sweep <= 1e-12)
            sweep += 2 * std::numbers::pi;
    } else {
        sweep = a1 - a0;
        if (sweep >= -1e-12)
            sweep -= 2 * std::numbers::pi;
    }
    if (!std::isfinite(sweep))
        sweep = 0;
    const int n = std::max(2, int(Segments(rx, ry) * std::fabs(sweep) / (2 * std::numbers::pi)) + 1);
    Figure f;
    f.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        f.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
    return f;
}

// --- drawing ---

void Device::AddToPath(const Figure& devicePoints, bool closed, bool continueFigure)
{
    auto& path = path_;
    if (continueFigure && !path.empty() && !path.back().closed) {
        ChargePath(devicePoints.size());
        path.back().points.insert(path.back().points.end(), devicePoints.begin(), devicePoints.end());
    } else {
        ChargePath(devicePoints.size() + kFigureCost);
        path.push_back({devicePoints, closed});
    }
    if (closed)
        path.back().closed = true;
}

void Device::DrawShape(const std::vector<Figure>& figures, bool fill, bool closed)
{
    std::vector<Figure> device;
    device.reserve(figures.size());
    for (const Figure& f : figures)
        device.push_back(MapAll(f));
    if (pathOpen_) {
        for (const Figure& f : device)
            AddToPath(f, closed, false);
        return;
    }
    if (fill && state_.brush.style != BrushStyle::Null)
        FillFigures(device, state_.winding, state_.brush, state_.rop2);
    if (state_.pen.style != 5) {
        for (const Figure& f : device)
            StrokeFigure(f, closed);
    }
}

void Device::MoveTo(Point p)
{
    state_.current = p;
    if (pathOpen_) {
        ChargePath(1 + kFigureCost);
        path_.push_back({{Tame(Map(p))}, false});
    }
}

void Device::LineTo(Point p)
{
    PolylineTo({p});
}

void Device::Polyline(const Figure& points)
{
    if (points.size() >= 2)
        DrawShape({points}, false, false);
}

void Device::PolylineTo(const Figure& points)
{
    if (points.empty())
        return;
    if (pathOpen_) {
        const bool open = !path_.empty() && !path_.back().closed;
        if (!open) {
            ChargePath(1 + kFigureCost);
            path_.push_back({{Tame(Map(state_.current))}, false});
        }
        AddToPath(MapAll(points), false, true);
    } else if (state_.pen.style != 5) {
        Figure line{state_.current};
        line.insert(line.end(), points.begin(), points.end());
        StrokeFigure(MapAll(line), false);
    }
    state_.current = points.back();
}

void Device::PolyBezier(const Figure& points)
{
    if (points.size() < 4)
        return;
    Figure flat{points[0]};
    FlattenBeziers(points[0], Figure(points.begin() + 1, points.end()), flat, toDevice_);
    DrawShape({flat}, false, false);
}

void Device::PolyBezierTo(const Figure& points)
{
    if (points.size() < 3)
        return;
    Figure flat;
    FlattenBeziers(state_.current, points, flat, toDevice_);
    PolylineTo(flat);
    state_.current = points[points.size() - points.size() % 3 - 1];
}

void Device::Polygons(const std::vector<Figure>& polygons)
{
    std::vector<Figure> figures;
    for (const Figure& f : polygons)
        if (f.size() >= 2)
            figures.push_back(f);
    if (!figures.empty())
        DrawShape(figures, true, true);
}

void Device::Polylines(const std::vector<Figure>& lines)
{
    for (const Figure& f : lines)
        Polyline(f);
}

void Device::Rectangle(double left, double top, double right, double bottom)
{
    const Transform& t = toDevice_;
    const bool upright = t.b == 0 && t.c == 0;
    if (pathOpen_ || !upright) {
        DrawShape({{{left, top}, {right, top}, {right, bottom}, {left, bottom}}}, true, true);
        return;
    }
    // The outline runs along the inside of the pixels the rectangle covers, its right and bottom
    // edges one pixel in from the right and bottom coordinates.
    const PixelRect r = MapRect(left, top, right, bottom);
    const auto corners = [](double l, double tp, double rt, double b) {
        return Figure{{l, tp}, {rt, tp}, {rt, b}, {l, b}};
    };
    if (state_.brush.style != BrushStyle::Null)
        FillFigures({corners(r.left, r.top, r.right, r.bottom)}, state_.winding, state_.brush, state_.rop2);
    if (state_.pen.style != 5 && !r.Empty())
        StrokeFigure(corners(r.left, r.top, std::max(r.left, r.right - 1), std::max(r.top, r.bottom - 1)), true);
}

void Device::RoundRect(double left, double top, double right, double bottom, double width, double height)
{
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    const double rx = std::min(std::fabs(width) / 2, (r - l) / 2), ry = std::min(std::fabs(height) / 2, (b - t) / 2);
    const int quarter = std::max(2, Segments(rx, ry) / 4);
    Figure f;
    const auto corner = [&](double cx, double cy, double from) {
        for (int i = 0; i <= quarter; ++i) {
            const double a = from + std::numbers::pi / 2 * i / quarter;
            f.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
        }
    };
    corner(r - rx, t + ry, 0);
    corner(l + rx, t + ry, std::numbers::pi / 2);
    corner(l + rx, b - ry, std::numbers::pi);
    corner(r - rx, b - ry, 3 * std::numbers::pi / 2);
    DrawShape({f}, true, true);
}

void Device::Ellipse(double left, double top, double right, double bottom)
{
    DrawShape({EllipseFigure(left, top, right, bottom)}, true, true);
}

void Device::Arc(ArcKind kind, double left, double top, double right, double bottom, Point start, Point end)
{
    Figure f = ArcPoints(left, top, right, bottom, start, end);
    switch (kind) {
    case ArcKind::Arc:
        DrawShape({f}, false, false);
        break;
    case ArcKind::ArcTo:
        PolylineTo(f);
        break;
    case ArcKind::Chord:
        DrawShape({f}, true, true);
        break;
    case ArcKind::Pie:
        f.push_back({(left + right) / 2, (top + bottom) / 2});
        DrawShape({f}, true, true);
        break;
    }
}

void Device::AngleArc(Point center, double radius, double startDegrees, double sweepDegrees)
{
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || !std::isfinite(radius))
        return;
    const double a0 = startDegrees * std::numbers::pi / 180;
    const double sweep = std::clamp(sweepDegrees, -3600.0, 3600.0) * std::numbers::pi / 180;
    const int n = std::max(2, int(Segments(radius, radius) * std::fabs(sweep) / (2 * std::numbers::pi)) + 1);
    Figure f;
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        f.push_back({center.x + radius * std::cos(a), center.y - radius * std::sin(a)});
    }
    PolylineTo(f);
}

void Device::SetPixel(Point p, std::uint32_t colorRef)
{
    const Point d = Tame(Map(p));
    Plot(RoundPixel(d.x), RoundPixel(d.y), ColorOf(colorRef), 13);
}

// --- text ---

void Device::Text(const TextRun& run)
{
    if (run.text.empty() && !run.rect)
        return;
    Spend(run.text.size() + 1);
    if (!text_)
        text_ = std::make_unique<TextEngine>();
    TextEngine& engine = *text_;
    engine.Use(state_.font);
    const TextEngine::Metrics metrics = engine.CurrentMetrics();
    const Transform& t = toDevice_;
    if (!t.Invertible())
        return;
    const Point origin = (state_.textAlign & 1) ? state_.current : run.origin;

    // The glyphs' frame in logical units: the baseline runs along the escapement, counterclockwise
    // as seen on the picture, and glyphs stand upright on it whichever way the page's axes point;
    // the world transform then turns, scales or slants them with everything else.
    const Transform page = PageTransform();
    const double signX = page.a >= 0 ? 1 : -1;
    const double signY = page.d >= 0 ? 1 : -1;
    const double angle = std::fmod(state_.font.escapement, 3600.0) / 10 * std::numbers::pi / 180;
    const Point along{std::cos(angle) * signX, -std::sin(angle) * signY};
    const Point up{-std::sin(angle) * signX, -std::cos(angle) * signY};
    const double scaleY = std::hypot(t.c, t.d);
    double em;
    const double height = state_.font.height;
    if (height < 0)
        em = -height;
    else if (height > 0)
        em = height / std::max(0.5, metrics.ascent + metrics.descent);
    else
        em = scaleY > 0 ? 16 / scaleY : 16;
    if (!std::isfinite(em) || em * scaleY < 0.5)
        return;
    double widthScale = 1;
    if (state_.font.width > 0 && metrics.averageWidth > 0)
        widthScale = std::clamp(state_.font.width / (metrics.averageWidth * em), 0.01, 100.0);
    const double italic = state_.font.italic ? 0.2 : 0;
    const bool bold = state_.font.weight >= 600;

    // Pen positions along the baseline, in logical units. A character whose advance is 0 after
    // others belongs to a ligature with them: the cluster shares the first one's advance, each
    // character set at its own width within it, so no letter lands on the next one.
    const std::size_t count = run.text.size();
    std::vector<char32_t> codes(count);
    std::vector<double> natural(count), positions(count);
    for (std::size_t i = 0; i < count; ++i) {
        codes[i] = engine.Map(run.text[i]);
        natural[i] = engine.Advance(codes[i]) * em * widthScale;
    }
    double total = 0;
    if (run.advances.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            positions[i] = total;
            total += natural[i];
        }
    } else {
        for (std::size_t i = 0; i < count;) {
            const double advance = i < run.advances.size() ? Tame(run.advances[i]) : natural[i];
            std::size_t end = i + 1;
            double clusterNatural = natural[i];
            while (end < count && end < run.advances.size() && run.advances[end] == 0) {
                clusterNatural += natural[end];
                ++end;
            }
            const double fit = end > i + 1 && clusterNatural > 0 ? std::min(1.0, std::fabs(advance) / clusterNatural) : 1;
            double within = 0;
            for (std::size_t k = i; k < end; ++k) {
                positions[k] = total + (end > i + 1 ? within * fit * (advance < 0 ? -1 : 1) : 0);
                within += natural[k];
            }
            total += advance;
            i = end;
        }
    }
    total = Tame(total);

    Point o = origin;
    const auto move = [](Point p, Point d, double by) { return Point{p.x + d.x * by, p.y + d.y * by}; };
    switch (state_.textAlign & 6) {
    case 2: o = move(o, along, -total); break;
    case 6: o = move(o, along, -total / 2); break;
    default: break;
    }
    switch (state_.textAlign & 24) {
    case 0: o = move(o, up, -metrics.ascent * em); break;   // top
    case 8: o = move(o, up, metrics.descent * em); break;   // bottom
    default: break;                                         // baseline
    }
    // Logical point at pen position a along the baseline and b em up from it.
    const auto at = [&](double a, double b) { return move(move(o, along, a), up, b * em); };

    const std::shared_ptr<const Region> savedClip = state_.clip;
    if (run.rect) {
        const auto& r = *run.rect;
        const PixelRect box = MapRect(r[0], r[1], r[2], r[3]);
        if (run.options & 2) {
            const Brush fill{BrushStyle::Solid, state_.bkColor, 0, nullptr};
            for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture_.Height()); ++y)
                Span(y, box.left, box.right, fill, 13);
        }
        if (run.options & 4)
            ClipTo({box});
    }
    if (state_.bkOpaque && count > 0) {
        const Figure cell = MapAll({at(0, metrics.ascent), at(total, metrics.ascent), at(total, -metrics.descent),
                                    at(0, -metrics.descent)});
        FillFigures({cell}, false, Brush{BrushStyle::Solid, state_.bkColor, 0, nullptr}, 13);
    }

    const Pixel color = state_.textColor;
    // FreeType calls the sink from C: nothing may be thrown through it, so a stop for the budget
    // waits until the glyph is done.
    std::exception_ptr stopped;
    const TextEngine::SpanSink sink = [&](int row, int x, int length, unsigned coverage) {
        if (stopped)
            return;
        try {
        ForEachRun(row, x, x + length, [&](int a, int b) {
            Pixel* line = picture_.Row(row);
            for (int px = a; px < b; ++px) {
                // Over pixels nothing was drawn on yet, the edges stay partly transparent.
                Pixel& d = line[px];
                const unsigned below = Alpha(d) * (255 - coverage) / 255, alpha = coverage + below;
                if (alpha == 0)
                    continue;
                const auto mix = [&](unsigned s, unsigned v) { return (s * coverage + v * below + alpha / 2) / alpha; };
                d = MakePixel(mix(Red(color), Red(d)), mix(Green(color), Green(d)), mix(Blue(color), Blue(d)), alpha);
            }
        });
        } catch (...) {
            stopped = std::current_exception();
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (std::fabs(positions[i]) >= kFar)
            continue;
        // Em units (x along, y up) to logical units, then to the picture.
        const Point pen = at(positions[i], 0);
        const double ax = along.x * em * widthScale, ay = along.y * em * widthScale;
        const double ux = up.x * em, uy = up.y * em;
        const Transform glyph{ax, ay, ux + italic * ax, uy + italic * ay, pen.x, pen.y};
        engine.Draw(codes[i], glyph.Then(t), picture_.Width(), picture_.Height(), bold, sink);
        if (stopped) {
            state_.clip = savedClip;
            std::rethrow_exception(stopped);
        }
        Spend(64);
    }
    const auto bar = [&](double bottom, double top) {
        FillFigures({MapAll({at(0, top), at(total, top), at(total, bottom), at(0, bottom)})}, false,
                    Brush{BrushStyle::Solid, color, 0, nullptr}, 13);
    };
    if (state_.font.underline)
        bar(-0.15, -0.08);
    if (state_.font.strikeout)
        bar(0.25, 0.31);
    state_.clip = savedClip;

    if (state_.textAlign & 1)
        state_.current = move(origin, along, total);  // the current position moves along the text
}

// --- blits ---

template <class PixelFn>
void Device::ForEachBlitPixel(double x, double y, double width, double height, PixelFn&& pixel)
{
    if (!toDevice_.Invertible() || width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height))
        return;
    const PixelRect box = MapRect(x, y, x + width, y + height);
    const Transform back = toDevice_.Inverse();
    for (int py = std::max(box.top, 0); py < std::min(box.bottom, picture_.Height()); ++py) {
        ForEachRun(py, box.left, box.right, [&](int a, int b) {
            Pixel* row = picture_.Row(py);
            // The logical point of each pixel's centre moves by a fixed step along the row.
            const Point start = back.Apply({a + 0.5, py + 0.5});
            for (int px = a; px < b; ++px) {
                const double along = px - a;
                const double fu = (start.x + along * back.a - x) / width, fv = (start.y + along * back.b - y) / height;
                if (fu < 0 || fu >= 1 || fv < 0 || fv >= 1)
                    continue;
                pixel(row[px], px, py, fu, fv);
            }
        });
    }
}

namespace {

// The bitmap pixel at fu, fv of the source rectangle, or none outside the bitmap.
const Pixel* SourcePixel(const Bitmap& bitmap, double sx, double sy, double sw, double sh, double fu, double fv)
{
    const double bx = std::floor(sx + fu * sw), by = std::floor(sy + fv * sh);
    if (!(bx >= 0 && bx < bitmap.image.Width() && by >= 0 && by < bitmap.image.Height()))
        return nullptr;
    return &bitmap.image.Row(int(by))[int(bx)];
}

}  // namespace

void Device::Blit(double x, double y, double width, double height, const Bitmap* bitmap, double sx, double sy,
                  double sw, double sh, RasterOp rop)
{
    const bool usesSource = RopUsesSource(rop);
    if (usesSource && !bitmap)
        return;
    const bool usesPattern = RopUsesPattern(rop);
    // The rows of a bottom-up DIB are counted from its last row.
    if (bitmap && bitmap->bottomUp)
        sy = bitmap->image.Height() - sy - sh;
    ForEachBlitPixel(x, y, width, height, [&](Pixel& dest, int px, int py, double fu, double fv) {
        std::uint32_t source = 0;
        if (usesSource) {
            const Pixel* s = SourcePixel(*bitmap, sx, sy, sw, sh, fu, fv);
            if (!s)
                return;
            source = *s & 0xFFFFFF;
        }
        Pixel pattern = 0;
        if (usesPattern && !Paint(state_.brush, px, py, pattern))
            pattern = 0;
        dest = 0xFF000000u | Rop3(rop, pattern & 0xFFFFFF, source, dest & 0xFFFFFF);
    });
}

void Device::AlphaBlit(double x, double y, double width, double height, const Bitmap& bitmap, double sx, double sy,
                       double sw, double sh, int constantAlpha, bool sourceAlpha)
{
    ForEachBlitPixel(x, y, width, height, [&](Pixel& d, int, int, double fu, double fv) {
        const Pixel* p = SourcePixel(bitmap, sx, sy, sw, sh, fu, fv);
        if (!p)
            return;
        const Pixel s = *p;
        // Source colours are premultiplied by their alpha when the bitmap carries one.
        const double ca = constantAlpha / 255.0;
        const double sa = sourceAlpha ? Alpha(s) / 255.0 * ca : ca;
        const auto mix = [&](unsigned sv, unsigned dv) {
            const double v = sourceAlpha ? sv * ca + dv * (1 - sa) : sv * sa + dv * (1 - sa);
            return unsigned(std::clamp(std::lround(v), 0L, 255L));
        };
        d = MakePixel(mix(Red(s), Red(d)), mix(Green(s), Green(d)), mix(Blue(s), Blue(d)));
    });
}

void Device::MaskedBlit(double x, double y, double width, double height, const Bitmap& image, const Bitmap& mask,
                        double sx, double sy, double sw, double sh)
{
    if (image.bottomUp)
        sy = image.image.Height() - sy - sh;
    const double my = mask.bottomUp ? mask.image.Height() - sy - sh : sy;
    ForEachBlitPixel(x, y, width, height, [&](Pixel& d, int, int, double fu, double fv) {
        const Pixel* s = SourcePixel(image, sx, sy, sw, sh, fu, fv);
        const Pixel* m = SourcePixel(mask, sx, my, sw, sh, fu, fv);
        if (!s || !m)
            return;
        const unsigned a = (Red(*m) + Green(*m) + Blue(*m) + 1) / 3;
        const auto mix = [a](unsigned sv, unsigned dv) { return (sv * a + dv * (255 - a) + 127) / 255; };
        d = MakePixel(mix(Red(*s), Red(d)), mix(Green(*s), Green(d)), mix(Blue(*s), Blue(d)));
    });
}

// --- gradients ---

void Device::GradientRectangles(const std::vector<Vertex>& vertices,
                                const std::vector<std::array<std::uint32_t, 2>>& rects, bool vertical)
{
    for (const auto& r : rects) {
        if (r[0] >= vertices.size() || r[1] >= vertices.size())
            continue;
        const Vertex& v0 = vertices[r[0]];
        const Vertex& v1 = vertices[r[1]];
        const double w = v1.p.x - v0.p.x, h = v1.p.y - v0.p.y;
        ForEachBlitPixel(v0.p.x, v0.p.y, w, h, [&](Pixel& d, int, int, double fu, double fv) {
            // fu and fv run from the first vertex to the second whichever way they lie.
            const double f = vertical ? fv : fu;
            const auto c = [f](double a, double b) { return unsigned(std::clamp(std::lround(a + (b - a) * f), 0L, 255L)); };
            d = MakePixel(c(v0.red, v1.red), c(v0.green, v1.green), c(v0.blue, v1.blue));
        });
    }
}

void Device::GradientTriangles(const std::vector<Vertex>& vertices,
                               const std::vector<std::array<std::uint32_t, 3>>& triangles)
{
    for (const auto& tri : triangles) {
        if (tri[0] >= vertices.size() || tri[1] >= vertices.size() || tri[2] >= vertices.size())
            continue;
        const Vertex* v[3] = {&vertices[tri[0]], &vertices[tri[1]], &vertices[tri[2]]};
        Point p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = Tame(Map(v[i]->p));
        const double det = (p[1].y - p[2].y) * (p[0].x - p[2].x) + (p[2].x - p[1].x) * (p[0].y - p[2].y);
        if (std::fabs(det) < 1e-9)
            continue;
        const int top = std::max(0, int(std::ceil(std::min({p[0].y, p[1].y, p[2].y}) - 0.5)));
        const int bottom = std::min(picture_.Height(), int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}) - 0.5)));
        for (int y = top; y < bottom; ++y) {
            const double cy = y + 0.5;
            // The row's crossing with the triangle's edges.
            double lo = kFar, hi = -kFar;
            for (int i = 0; i < 3; ++i) {
                const Point a = p[i], b = p[(i + 1) % 3];
                if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
                    const double x = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            }
            if (lo > hi)
                continue;
            ForEachRun(y, int(std::ceil(lo - 0.5)), int(std::ceil(hi - 0.5)), [&](int a, int b) {
                Pixel* row = picture_.Row(y);
                for (int x = a; x < b; ++x) {
                    const double cx = x + 0.5;
                    const double w0 = ((p[1].y - p[2].y) * (cx - p[2].x) + (p[2].x - p[1].x) * (cy - p[2].y)) / det;
                    const double w1 = ((p[2].y - p[0].y) * (cx - p[2].x) + (p[0].x - p[2].x) * (cy - p[2].y)) / det;
                    const double w2 = 1 - w0 - w1;
                    const auto c = [&](double a0, double a1, double a2) {
                        return unsigned(std::clamp(std::lround(a0 * w0 + a1 * w1 + a2 * w2), 0L, 255L));
                    };
                    row[x] = MakePixel(c(v[0]->red, v[1]->red, v[2]->red), c(v[0]->green, v[1]->green, v[2]->green),
                                       c(v[0]->blue, v[1]->blue, v[2]->blue));
                }
            });
        }
    }
}

// --- clipping ---

void Device::ClipTo(const Region& region)
{
    const Region whole{{0, 0, picture_.Width(), picture_.Height()}};
    const Region& current = state_.clip ? *state_.clip : whole;
    Spend(current.size() * region.size() + 1);
    SetClip(IntersectRegions(current, region));
}

void Device::IntersectClipRect(double left, double top, double right, double bottom)
{
    ClipTo({MapRect(left, top, right, bottom)});
}

void Device::ExcludeClipRect(double left, double top, double right, double bottom)
{
    const Region whole{{0, 0, picture_.Width(), picture_.Height()}};
    const Region& current = state_.clip ? *state_.clip : whole;
    Spend(current.size() + 1);
    SetClip(SubtractRegions(current, {MapRect(left, top, right, bottom)}));
}

void Device::SelectClipRegion(const std::vector<PixelRect>* rects, int mode, bool deviceUnits)
{
    const Region whole{{0, 0, picture_.Width(), picture_.Height()}};
    if (!rects) {
        if (mode == 5)
            state_.clip.reset();
        return;
    }
    Region region;
    for (const PixelRect& r : *rects) {
        const PixelRect p = deviceUnits ? DeviceRect(r) : MapRect(r.left, r.top, r.right, r.bottom);
        if (!p.Empty() && region.size() < kMaxRegionRects)
            region.push_back(p);
    }
    // Rectangles of a region may overlap when the file says so; make them disjoint.
    Region disjoint;
    for (const PixelRect& r : region) {
        Spend(disjoint.size() + 1);
        Region piece = SubtractRegions({r}, disjoint);
        disjoint.insert(disjoint.end(), piece.begin(), piece.end());
        if (disjoint.size() > kMaxRegionRects)
            break;
    }
    const Region current = state_.clip ? *state_.clip : whole;
    Spend(4 * current.size() * disjoint.size() + disjoint.size());
    if (mode == 5)
        SetClip(IntersectRegions(whole, disjoint));
    else if (std::optional<Region> combined = CombineRegions(current, disjoint, mode))
        SetClip(std::move(*combined));
}

void Device::OffsetClipRegion(double dx, double dy)
{
    if (!state_.clip)
        return;
    const Point o = Tame(Map({0, 0})), d = Tame(Map({dx, dy}));
    const int ox = RoundPixel(d.x - o.x), oy = RoundPixel(d.y - o.y);
    Region moved;
    Spend(state_.clip->size());
    for (PixelRect r : *state_.clip) {
        r = {r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
        moved.push_back(r);
    }
    SetClip(IntersectRegions(moved, {{0, 0, picture_.Width(), picture_.Height()}}));
}

void Device::PaintRegion(const std::vector<PixelRect>& rects, const Brush& brush, int rop2, bool deviceUnits)
{
    for (const PixelRect& r : rects) {
        Spend(1);
        const PixelRect p = deviceUnits ? DeviceRect(r) : MapRect(r.left, r.top, r.right, r.bottom);
        for (int y = std::max(p.top, 0); y < std::min(p.bottom, picture_.Height()); ++y)
            Span(y, p.left, p.right, brush, rop2);
    }
}

void Device::FillRegion(const std::vector<PixelRect>& rects, const Brush& brush, bool deviceUnits)
{
    PaintRegion(rects, brush, 13, deviceUnits);
}

void Device::InvertRegion(const std::vector<PixelRect>& rects, bool deviceUnits)
{
    const Brush black{BrushStyle::Solid, MakePixel(0, 0, 0), 0, nullptr};
    PaintRegion(rects, black, 6, deviceUnits);  // R2_NOT
}

// --- paths ---

void Device::ChargePath(std::size_t points)
{
    // The path is memory held across records.
    ChargeObjects(std::int64_t(points * sizeof(Point)));
}

void Device::ClearPath()
{
    std::size_t points = 0;
    for (const PathFigure& f : path_)
        points += f.points.size() + kFigureCost;
    ChargeObjects(-std::int64_t(points * sizeof(Point)));
    path_.clear();
}

void Device::BeginPath()
{
    ClearPath();
    pathOpen_ = true;
}

void Device::AbortPath()
{
    ClearPath();
    pathOpen_ = false;
}

void Device::CloseFigure()
{
    if (pathOpen_ && !path_.empty())
        path_.back().closed = true;
}

void Device::FillPath()
{
    std::vector<Figure> figures;
    for (const PathFigure& f : path_)
        figures.push_back(f.points);
    if (state_.brush.style != BrushStyle::Null)
        FillFigures(figures, state_.winding, state_.brush, state_.rop2);
    ClearPath();
    pathOpen_ = false;
}

void Device::StrokePath()
{
    if (state_.pen.style != 5)
        for (const PathFigure& f : path_)
            StrokeFigure(f.points, f.closed);
    ClearPath();
    pathOpen_ = false;
}

void Device::StrokeAndFillPath()
{
    const std::vector<PathFigure> path = path_;
    FillPath();
    for (const PathFigure& f : path)
        ChargePath(f.points.size() + kFigureCost);
    path_ = path;
    StrokePath();
}

void Device::SelectClipPath(int mode)
{
    // The path's inside as one rectangle per run of pixels.
    const Brush none{BrushStyle::Null, 0, 0, nullptr};
    std::vector<Figure> figures;
    for (const PathFigure& f : path_)
        figures.push_back(f.points);
    ClearPath();
    pathOpen_ = false;
    // Collect the spans by filling with a brush that records instead of painting.
    Region spans;
    const std::shared_ptr<const Region> saved = state_.clip;
    state_.clip.reset();
    spanSink_ = &spans;
    FillFigures(figures, state_.winding, none, 13);
    spanSink_ = nullptr;
    state_.clip = saved;
    // The spans are already in picture pixels.
    const Region whole{{0, 0, picture_.Width(), picture_.Height()}};
    const Region current = state_.clip ? *state_.clip : whole;
    Spend(4 * current.size() * spans.size() + spans.size());
    if (mode == 5)
        SetClip(std::move(spans));
    else if (std::optional<Region> combined = CombineRegions(current, spans, mode))
        SetClip(std::move(*combined));
}

// --- rasteriser ---

bool Device::Visible(int x, int y)
{
    if (x < 0 || y < 0 || x >= picture_.Width() || y >= picture_.Height())
        return false;
    if (!state_.clip)
        return true;
    Spend(state_.clip->size());
    for (const PixelRect& r : *state_.clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

bool Device::ClampRow(int y, int& x0, int& x1) const
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, picture_.Width());
    return y >= 0 && y < picture_.Height() && x0 < x1;
}

template <class Run>
void Device::ForEachRun(int y, int x0, int x1, Run&& run)
{
    if (!ClampRow(y, x0, x1))
        return;
    if (!state_.clip) {
        Spend(std::uint64_t(x1 - x0));
        run(x0, x1);
        return;
    }
    Spend(state_.clip->size());
    for (const PixelRect& r : *state_.clip) {
        if (y < r.top || y >= r.bottom)
            continue;
        const int a = std::max(x0, r.left), b = std::min(x1, r.right);
        if (a < b) {
            Spend(std::uint64_t(b - a));
            run(a, b);
        }
    }
}

bool Device::Paint(const Brush& brush, int x, int y, Pixel& color) const
{
    switch (brush.style) {
    case BrushStyle::Solid:
        color = brush.color;
        return true;
    case BrushStyle::Null:
        return false;
    case BrushStyle::Hatched: {
        const int hx = x & 7, hy = y & 7;
        bool on = false;
        switch (brush.hatch) {
        case 0: on = hy == 4; break;                                      // horizontal
        case 1: on = hx == 4; break;                                      // vertical
        case 2: on = ((hx - hy) & 7) == 0; break;                         // top left to bottom right
        case 3: on = ((hx + hy) & 7) == 7; break;                         // bottom left to top right
        case 4: on = hy == 4 || hx == 4; break;                           // cross
        default: on = ((hx - hy) & 7) == 0 || ((hx + hy) & 7) == 7; break;  // diagonal cross
        }
        if (on) {
            color = brush.color;
            return true;
        }
        if (state_.bkOpaque) {
            color = state_.bkColor;
            return true;
        }
        return false;
    }
    case BrushStyle::Pattern: {
        if (!brush.pattern || brush.pattern->Empty())
            return false;
        const Image& p = *brush.pattern;
        color = p.At(x % p.Width(), y % p.Height());
        if (brush.mono)
            color = (color & 0xFFFFFF) == 0 ? state_.textColor : state_.bkColor;
        return true;
    }
    }
    return false;
}

void Device::Plot(int x, int y, Pixel color, int rop2)
{
    if (!Visible(x, y))
        return;
    Pixel& d = picture_.At(x, y);
    d = 0xFF000000u | Rop2(rop2, color & 0xFFFFFF, d & 0xFFFFFF);
}

void Device::Span(int y, int x0, int x1, const Brush& brush, int rop2)
{
    if (!ClampRow(y, x0, x1))
        return;
    if (spanSink_) {
        Spend(1);
        if (spanSink_->size() < kMaxRegionRects)
            spanSink_->push_back({x0, y, x1, y + 1});
        return;
    }
    const bool plain = brush.style == BrushStyle::Solid && rop2 == 13;
    ForEachRun(y, x0, x1, [&](int a, int b) {
        Pixel* row = picture_.Row(y);
        if (plain) {
            std::fill(row + a, row + b, 0xFF000000u | brush.color);
            return;
        }
        for (int x = a; x < b; ++x) {
            Pixel color;
            if (Paint(brush, x, y, color))
                row[x] = 0xFF000000u | Rop2(rop2, color & 0xFFFFFF, row[x] & 0xFFFFFF);
        }
    });
}

void Device::FillFigures(const std::vector<Figure>& figures, bool winding, const Brush& brush, int rop2)
{
    struct Edge {
        double x0, y0, x1, y1;
        int direction;
    };
    std::vector<Edge> edges;
    for (const Figure& f : figures) {
        for (std::size_t i = 0; i < f.size(); ++i) {
            const Point a = Tame(f[i]), b = Tame(f[(i + 1) % f.size()]);
            if (a.y == b.y)
                continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    if (edges.empty())
        return;
    Spend(edges.size());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    double minY = edges.front().y0, maxY = minY;
    for (const Edge& e : edges)
        maxY = std::max(maxY, e.y1);
    // Pixel rows whose centres lie within the figures and the picture.
    const int firstRow = std::max(0, int(std::ceil(minY - 0.5)));
    const int lastRow = std::min(picture_.Height(), int(std::ceil(maxY - 0.5)));
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::size_t next = 0;
    for (int y = firstRow; y < lastRow; ++y) {
        const double cy = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= cy) {
            active.push_back(&edges[next]);
            ++next;
        }
        std::erase_if(active, [cy](const Edge* e) { return e->y1 <= cy; });
        crossings.clear();
        for (const Edge* e : active) {
            if (e->y0 > cy)
                continue;
            const double x = e->x0 + (cy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
            crossings.push_back({x, e->direction});
        }
        Spend(active.size() + 1);
        std::sort(crossings.begin(), crossings.end());
        int count = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += crossings[i].second;
            const bool inside = winding ? count != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            // Pixels whose centres lie in [xa, xb).
            const int xa = int(std::ceil(crossings[i].first - 0.5));
            const int xb = int(std::ceil(crossings[i + 1].first - 0.5));
            if (xa < xb)
                Span(y, xa, xb, brush, rop2);
        }
    }
}

void Device::ThinLine(Point from, Point to, int& dashPosition)
{
    // Clipped to the picture first (Liang-Barsky), so that far ends cost nothing.
    double t0 = 0, t1 = 1;
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double lo[2] = {-1.0, -1.0}, hi[2] = {picture_.Width() + 1.0, picture_.Height() + 1.0};
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {from.x - lo[0], hi[0] - from.x, from.y - lo[1], hi[1] - from.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return;
    const bool clippedEnd = t1 < 1;
    int x = RoundPixel(from.x + t0 * dx), y = RoundPixel(from.y + t0 * dy);
    const int xe = RoundPixel(from.x + t1 * dx), ye = RoundPixel(from.y + t1 * dy);
    static const std::vector<int> patterns[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    const int style = state_.pen.style;
    const std::vector<int>& dash = style >= 1 && style <= 4 ? patterns[style] : patterns[0];
    int period = 0;
    for (int d : dash)
        period += d;
    const auto on = [&](int position) {
        if (dash.empty())
            return true;
        int at = position % period;
        for (std::size_t i = 0; i < dash.size(); ++i) {
            if (at < dash[i])
                return i % 2 == 0;
            at -= dash[i];
        }
        return true;
    };
    // Bresenham; the last pixel belongs to the next segment.
    const int adx = std::abs(xe - x), ady = -std::abs(ye - y);
    const int stepX = x < xe ? 1 : -1, stepY = y < ye ? 1 : -1;
    int error = adx + ady;
    for (;;) {
        if (x == xe && y == ye) {
            if (clippedEnd)
                Plot(x, y, state_.pen.color, state_.rop2);
            break;
        }
        if (on(dashPosition))
            Plot(x, y, state_.pen.color, state_.rop2);
        else
            Spend(1);
        ++dashPosition;
        const int e2 = 2 * error;
        if (e2 >= ady) {
            error += ady;
            x += stepX;
        }
        if (e2 <= adx) {
            error += adx;
            y += stepY;
        }
    }
}

void Device::StrokeFigure(const Figure& points, bool closed)
{
    if (points.empty())
        return;
    const Pen& pen = state_.pen;
    const double width = pen.cosmetic || pen.width <= 0 ? 1 : Tame(pen.width * toDevice_.Scale());
    if (width < 1.5) {
        int dash = 0;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            ThinLine(points[i], points[i + 1], dash);
        if (closed && points.size() > 1)
            ThinLine(points.back(), points.front(), dash);
        // An open line leaves out its last pixel, as lines do; a single point draws nothing.
        return;
    }
    if (pen.style < 1 || pen.style > 4) {
        StrokeThick(points, closed, width);
        return;
    }
    // A wide dashed pen: dashes and gaps in proportion to the width, each dash a thick line.
    static const std::vector<double> patterns[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    const std::vector<double>& dash = patterns[pen.style];
    Figure line = points;
    if (closed && points.size() > 2)
        line.push_back(points.front());
    std::size_t part = 0;
    double left = dash[0] * width;  // of the current dash or gap
    Figure piece{line.front()};
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Point a = line[i];
        const Point b = line[i + 1];
        double length = std::hypot(b.x - a.x, b.y - a.y);
        Spend(std::uint64_t(std::min(length / width, 1e9)) + 1);
        while (length > left) {
            const double f = left / length;
            a = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            length -= left;
            if (part % 2 == 0) {
                piece.push_back(a);
                StrokeThick(piece, false, width, false);
            }
            part = (part + 1) % dash.size();
            left = dash[part] * width;
            piece = {a};
        }
        left -= length;
        piece.push_back(b);
    }
    if (part % 2 == 0 && piece.size() > 1)
        StrokeThick(piece, false, width, false);
}

void Device::StrokeThick(const Figure& points, bool closed, double width, bool roundEnds)
{
    const Pen& pen = state_.pen;
    // Thick lines: a quadrilateral per segment and a disc at each point, all turning the same
    // way, filled by the nonzero rule so that overlaps are painted once.
    const double r = width / 2;
    std::vector<Figure> parts;
    const int discSegments = std::clamp(int(width * 1.5), 8, 256);
    const auto disc = [&](Point c) {
        Figure f;
        for (int i = 0; i < discSegments; ++i) {
            const double a = 2 * std::numbers::pi * i / discSegments;
            f.push_back({c.x + 0.5 + r * std::cos(a), c.y + 0.5 + r * std::sin(a)});
        }
        return f;
    };
    const auto segment = [&](Point a, Point b) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        if (length == 0)
            return;
        const double nx = -dy / length * r, ny = dx / length * r;
        parts.push_back({{a.x + 0.5 + nx, a.y + 0.5 + ny}, {b.x + 0.5 + nx, b.y + 0.5 + ny},
                         {b.x + 0.5 - nx, b.y + 0.5 - ny}, {a.x + 0.5 - nx, a.y + 0.5 - ny}});
        Figure& quad = parts.back();
        double area = 0;
        for (std::size_t i = 0; i < 4; ++i)
            area += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
        if (area < 0)
            std::reverse(quad.begin(), quad.end());
    };
    // Discs turn the same way as positively oriented quadrilaterals (y down: clockwise on screen).
    // Long lines are filled in batches, which bounds the memory a line takes; batches meet at a
    // shared disc, painted twice, which only a raster operation that reads the picture shows.
    const Brush ink{BrushStyle::Solid, pen.color, 0, nullptr};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A dash ends square, so that the gaps between dashes stay open.
        if (roundEnds || closed || (i > 0 && i + 1 < points.size()))
            parts.push_back(disc(points[i]));
        if (i + 1 < points.size())
            segment(points[i], points[i + 1]);
        else if (closed && points.size() > 2)
            segment(points.back(), points.front());
        if (parts.size() >= 1024) {
            FillFigures(parts, true, ink, state_.rop2);
            parts.clear();
            parts.push_back(disc(points[i]));
        }
    }
    FillFigures(parts, true, ink, state_.rop2);
}

}  // namespace imaging::metafile
