#include "imaging/codecs/metafile_render.h"

#include "imaging/codecs/bmp_internal.h"
#include "imaging/error.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace imaging::metafile {
namespace {

struct Glyph {
    int code;
    int advance;  // pixels at kFontEm
    int left;     // from the pen position to the first column
    int top;      // from the baseline up to the first row
    int width;
    int height;
    int bits;     // offset of the rows in kGlyphBits, each row padded to whole bytes
};

#include "imaging/codecs/metafile_font.inc"

const Glyph& GlyphFor(char32_t code)
{
    const auto found = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), code,
                                        [](const Glyph& g, char32_t c) { return char32_t(g.code) < c; });
    if (found != std::end(kGlyphs) && char32_t(found->code) == code)
        return *found;
    return GlyphFor(U'?');
}

bool GlyphBit(const Glyph& g, double gx, double gy)
{
    // gx, gy: glyph pixels from the pen position, y down from the baseline.
    const double column = gx - g.left;
    const double row = gy + g.top;
    if (column < 0 || row < 0 || column >= g.width || row >= g.height)
        return false;
    const int x = int(column), y = int(row);
    const int stride = (g.width + 7) / 8;
    return (kGlyphBits[g.bits + y * stride + x / 8] >> (7 - x % 8)) & 1;
}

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

}  // namespace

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

Device::Device(int width, int height, const Transform& toPicture)
    : picture_(width, height, 0), toPicture_(toPicture)
{
    Recompute();
}

void Device::Recompute() { toDevice_ = ToDevice(); }

Transform Device::ToDevice() const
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
    return s.world.Then(page).Then(toPicture_);
}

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
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(state_);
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
    saved_.resize(index);
    Recompute();
}

// --- objects ---

void Device::AddObject(Object object)
{
    for (Object& slot : objects_) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
    if (objects_.size() < kMaxObjects)
        objects_.push_back(std::move(object));
}

void Device::SetObject(std::uint32_t index, Object object)
{
    if (index >= kMaxObjects)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void Device::DeleteObject(std::uint32_t index)
{
    if (index < objects_.size())
        objects_[index] = std::monostate();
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
        state_.palette = *palette;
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
    case 15: state_.palette = Palette(); break;
    default: break;
    }
}

void Device::SelectPalette(std::uint32_t index)
{
    const Object* object = ObjectAt(index);
    if (object && std::holds_alternative<Palette>(*object))
        state_.palette = std::get<Palette>(*object);
}

Pixel Device::ColorOf(std::uint32_t colorRef) const
{
    if ((colorRef >> 24) == 1) {
        const std::size_t index = colorRef & 0xFFFF;
        if (index < state_.palette.colors.size())
            return state_.palette.colors[index];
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
        path.back().points.insert(path.back().points.end(), devicePoints.begin(), devicePoints.end());
    } else {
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
    if (pathOpen_)
        path_.push_back({{Tame(Map(p))}, false});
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
        if (!open)
            path_.push_back({{Tame(Map(state_.current))}, false});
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
    const Transform& t = toDevice_;
    const Point origin = (state_.textAlign & 1) ? state_.current : run.origin;
    const double scaleX = std::hypot(t.a, t.b), scaleY = std::hypot(t.c, t.d);
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY))
        return;
    double em;
    const double height = state_.font.height;
    if (height < 0)
        em = -height * scaleY;
    else if (height > 0)
        em = height * scaleY * kFontEm / (kFontAscent + kFontDescent);
    else
        em = 16;
    em = std::min(em, 16384.0);
    if (!(em > 0.5))
        return;
    const double s = em / kFontEm;
    // The baseline runs along the escapement; glyphs stand upright on the picture.
    const double angle = std::fmod(state_.font.escapement, 3600.0) / 10 * std::numbers::pi / 180;
    const Point u{std::cos(angle), -std::sin(angle)}, v{std::sin(angle), std::cos(angle)};
    const bool bold = state_.font.weight >= 600;
    const double boldShift = bold ? 2 : 0;
    const double italic = state_.font.italic ? 0.2 : 0;

    // Advances along the baseline, in picture pixels.
    std::vector<double> advances;
    advances.reserve(run.text.size());
    double total = 0;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
        double a = (GlyphFor(run.text[i]).advance + boldShift) * s;
        if (i < run.advances.size())
            a = Tame(run.advances[i] * scaleX);
        advances.push_back(a);
        total += a;
    }
    total = Tame(total);

    Point o = Tame(Map(origin));
    switch (state_.textAlign & 6) {
    case 2: o = {o.x - total * u.x, o.y - total * u.y}; break;
    case 6: o = {o.x - total / 2 * u.x, o.y - total / 2 * u.y}; break;
    default: break;
    }
    switch (state_.textAlign & 24) {
    case 0: o = {o.x + kFontAscent * s * v.x, o.y + kFontAscent * s * v.y}; break;  // top
    case 8: o = {o.x - kFontDescent * s * v.x, o.y - kFontDescent * s * v.y}; break; // bottom
    default: break;                                                                     // baseline
    }
    const auto at = [&](double along, double down) {
        return Point{o.x + along * u.x + down * v.x, o.y + along * u.y + down * v.y};
    };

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
    if (state_.bkOpaque && !run.text.empty()) {
        const Figure cell{at(0, -kFontAscent * s), at(total, -kFontAscent * s), at(total, kFontDescent * s),
                          at(0, kFontDescent * s)};
        FillFigures({cell}, false, Brush{BrushStyle::Solid, state_.bkColor, 0, nullptr}, 13);
    }

    const Pixel color = state_.textColor;
    double pen = 0;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
        const Glyph& g = GlyphFor(run.text[i]);
        if (g.width > 0 && std::fabs(pen) < kFar) {
            // The glyph's box in glyph pixels, then on the picture.
            const double gx0 = g.left - g.height * italic, gx1 = g.left + g.width + boldShift + g.top * italic;
            const double gy0 = -g.top, gy1 = -g.top + g.height;
            const Point corners[] = {at(pen + gx0 * s, gy0 * s), at(pen + gx1 * s, gy0 * s), at(pen + gx0 * s, gy1 * s),
                                     at(pen + gx1 * s, gy1 * s)};
            double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
            for (const Point& c : corners) {
                minX = std::min(minX, c.x); maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y); maxY = std::max(maxY, c.y);
            }
            const int x0 = std::max(0, int(std::floor(Tame(minX)))), x1 = std::min(picture_.Width(), int(std::ceil(Tame(maxX))));
            const int y0 = std::max(0, int(std::floor(Tame(minY)))), y1 = std::min(picture_.Height(), int(std::ceil(Tame(maxY))));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    if (!Visible(x, y))
                        continue;
                    int hits = 0;
                    for (int sy = 0; sy < 4; ++sy) {
                        for (int sx = 0; sx < 4; ++sx) {
                            const double px = x + (sx + 0.5) / 4 - o.x, py = y + (sy + 0.5) / 4 - o.y;
                            const double gy = (px * v.x + py * v.y) / s;
                            double gx = (px * u.x + py * u.y) / s - pen / s;
                            gx += gy * italic;
                            if (GlyphBit(g, gx, gy) || (bold && GlyphBit(g, gx - boldShift, gy)))
                                ++hits;
                        }
                    }
                    if (hits)
                        Blend(x, y, color, hits / 16.0);
                }
            }
        }
        pen += advances[i];
    }
    const auto bar = [&](double top, double bottom) {
        const Figure f{at(0, top * s), at(total, top * s), at(total, bottom * s), at(0, bottom * s)};
        FillFigures({f}, false, Brush{BrushStyle::Solid, color, 0, nullptr}, 13);
    };
    if (state_.font.underline)
        bar(2, 4);
    if (state_.font.strikeout)
        bar(-9, -7);
    state_.clip = savedClip;

    if (state_.textAlign & 1) {
        // The current position moves along the text by its advance, in logical units.
        if (t.Invertible()) {
            const Transform back = t.Inverse();
            const Point start = back.Apply(Tame(Map(origin)));
            const Point endPoint = back.Apply(Point{Tame(Map(origin)).x + total * u.x, Tame(Map(origin)).y + total * u.y});
            state_.current = {origin.x + endPoint.x - start.x, origin.y + endPoint.y - start.y};
        }
    }
}

// --- blits ---

void Device::Blit(double x, double y, double width, double height, const Bitmap* bitmap, double sx, double sy,
                  double sw, double sh, RasterOp rop)
{
    if (!toDevice_.Invertible() || width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height))
        return;
    const bool usesSource = RopUsesSource(rop);
    if (usesSource && !bitmap)
        return;
    const bool usesPattern = RopUsesPattern(rop);
    const PixelRect box = MapRect(x, y, x + width, y + height);
    const Transform back = toDevice_.Inverse();
    const int x0 = std::max(box.left, 0), x1 = std::min(box.right, picture_.Width());
    const int y0 = std::max(box.top, 0), y1 = std::min(box.bottom, picture_.Height());
    int iw = 0, ih = 0;
    if (bitmap) {
        iw = bitmap->image.Width();
        ih = bitmap->image.Height();
        // The rows of a bottom-up DIB are counted from its last row.
        if (bitmap->bottomUp)
            sy = ih - sy - sh;
    }
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            if (!Visible(px, py))
                continue;
            const Point l = back.Apply({px + 0.5, py + 0.5});
            const double fu = (l.x - x) / width, fv = (l.y - y) / height;
            if (fu < 0 || fu >= 1 || fv < 0 || fv >= 1)
                continue;
            std::uint32_t source = 0;
            if (usesSource) {
                const double bx = std::floor(sx + fu * sw), by = std::floor(sy + fv * sh);
                if (!(bx >= 0 && bx < iw && by >= 0 && by < ih))
                    continue;
                source = bitmap->image.At(int(bx), int(by)) & 0xFFFFFF;
            }
            Pixel pattern = 0;
            if (usesPattern && !Paint(state_.brush, px, py, pattern))
                pattern = 0;
            Pixel& dest = picture_.At(px, py);
            dest = 0xFF000000u | Rop3(rop, pattern & 0xFFFFFF, source, dest & 0xFFFFFF);
        }
    }
}

void Device::AlphaBlit(double x, double y, double width, double height, const Bitmap& bitmap, double sx, double sy,
                       double sw, double sh, int constantAlpha, bool sourceAlpha)
{
    if (!toDevice_.Invertible() || width == 0 || height == 0 || !std::isfinite(width) || !std::isfinite(height))
        return;
    const PixelRect box = MapRect(x, y, x + width, y + height);
    const Transform back = toDevice_.Inverse();
    const int iw = bitmap.image.Width(), ih = bitmap.image.Height();
    for (int py = std::max(box.top, 0); py < std::min(box.bottom, picture_.Height()); ++py) {
        for (int px = std::max(box.left, 0); px < std::min(box.right, picture_.Width()); ++px) {
            if (!Visible(px, py))
                continue;
            const Point l = back.Apply({px + 0.5, py + 0.5});
            const double fu = (l.x - x) / width, fv = (l.y - y) / height;
            if (fu < 0 || fu >= 1 || fv < 0 || fv >= 1)
                continue;
            const double bx = std::floor(sx + fu * sw), by = std::floor(sy + fv * sh);
            if (!(bx >= 0 && bx < iw && by >= 0 && by < ih))
                continue;
            const Pixel s = bitmap.image.At(int(bx), int(by));
            // Source colours are premultiplied by their alpha when the bitmap carries one.
            const double ca = constantAlpha / 255.0;
            const double sa = sourceAlpha ? Alpha(s) / 255.0 * ca : ca;
            Pixel& d = picture_.At(px, py);
            const auto mix = [&](unsigned sv, unsigned dv) {
                const double v = sourceAlpha ? sv * ca + dv * (1 - sa) : sv * sa + dv * (1 - sa);
                return unsigned(std::clamp(std::lround(v), 0L, 255L));
            };
            d = MakePixel(mix(Red(s), Red(d)), mix(Green(s), Green(d)), mix(Blue(s), Blue(d)));
        }
    }
}

// --- clipping ---

void Device::ClipTo(const Region& region)
{
    const Region whole{{0, 0, picture_.Width(), picture_.Height()}};
    SetClip(IntersectRegions(state_.clip ? *state_.clip : whole, region));
}

void Device::IntersectClipRect(double left, double top, double right, double bottom)
{
    ClipTo({MapRect(left, top, right, bottom)});
}

void Device::ExcludeClipRect(double left, double top, double right, double bottom)
{
    const Region whole{{0, 0, picture_.Width(), picture_.Height()}};
    SetClip(SubtractRegions(state_.clip ? *state_.clip : whole, {MapRect(left, top, right, bottom)}));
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
        Region piece = SubtractRegions({r}, disjoint);
        disjoint.insert(disjoint.end(), piece.begin(), piece.end());
        if (disjoint.size() > kMaxRegionRects)
            break;
    }
    const Region current = state_.clip ? *state_.clip : whole;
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
    for (PixelRect r : *state_.clip) {
        r = {r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
        moved.push_back(r);
    }
    SetClip(IntersectRegions(moved, {{0, 0, picture_.Width(), picture_.Height()}}));
}

void Device::PaintRegion(const std::vector<PixelRect>& rects, const Brush& brush, int rop2, bool deviceUnits)
{
    for (const PixelRect& r : rects) {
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

void Device::BeginPath()
{
    path_.clear();
    pathOpen_ = true;
}

void Device::AbortPath()
{
    path_.clear();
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
    path_.clear();
    pathOpen_ = false;
}

void Device::StrokePath()
{
    if (state_.pen.style != 5)
        for (const PathFigure& f : path_)
            StrokeFigure(f.points, f.closed);
    path_.clear();
    pathOpen_ = false;
}

void Device::StrokeAndFillPath()
{
    const std::vector<PathFigure> path = path_;
    FillPath();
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
    path_.clear();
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
    if (mode == 5)
        SetClip(std::move(spans));
    else if (std::optional<Region> combined = CombineRegions(current, spans, mode))
        SetClip(std::move(*combined));
}

// --- rasteriser ---

bool Device::Visible(int x, int y) const
{
    if (x < 0 || y < 0 || x >= picture_.Width() || y >= picture_.Height())
        return false;
    if (!state_.clip)
        return true;
    for (const PixelRect& r : *state_.clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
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

void Device::Blend(int x, int y, Pixel color, double c)
{
    Pixel& d = picture_.At(x, y);
    const auto mix = [c](unsigned s, unsigned t) { return unsigned(std::lround(s * c + t * (1 - c))); };
    d = MakePixel(mix(Red(color), Red(d)), mix(Green(color), Green(d)), mix(Blue(color), Blue(d)));
}

void Device::Span(int y, int x0, int x1, const Brush& brush, int rop2)
{
    if (y < 0 || y >= picture_.Height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, picture_.Width());
    if (x0 >= x1)
        return;
    if (spanSink_) {
        if (spanSink_->size() < kMaxRegionRects)
            spanSink_->push_back({x0, y, x1, y + 1});
        return;
    }
    const auto run = [&](int a, int b) {
        Pixel* row = picture_.Row(y);
        for (int x = a; x < b; ++x) {
            Pixel color;
            if (Paint(brush, x, y, color))
                row[x] = 0xFF000000u | Rop2(rop2, color & 0xFFFFFF, row[x] & 0xFFFFFF);
        }
    };
    if (!state_.clip) {
        run(x0, x1);
        return;
    }
    for (const PixelRect& r : *state_.clip) {
        if (y < r.top || y >= r.bottom)
            continue;
        const int a = std::max(x0, r.left), b = std::min(x1, r.right);
        if (a < b)
            run(a, b);
    }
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
        else if (points.size() == 1 || !closed) {
            // An open line leaves out its last pixel, as lines do; a single point draws nothing.
        }
        return;
    }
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
