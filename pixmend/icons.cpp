#include "pixmend/icons.h"

#include <QColor>
#include <QHash>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace pixmend {

namespace {

// Every pictogram is drawn on a 24 x 24 grid in dark grey plus one accent colour.
const QColor kInk(60, 60, 60);
const QColor kBlue(31, 120, 209);
const QColor kOrange(240, 150, 0);
const QColor kYellow(238, 186, 48);
const QColor kGreen(46, 160, 67);
const QColor kRed(214, 54, 54);
const QColor kPaper(255, 255, 255);

using Painter = std::function<void(QPainter&)>;

QPen Stroke(const QColor& color, double width = 1.6, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, width, style, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// A filled arrow head with its tip at tip, pointing along direction.
void ArrowHead(QPainter& p, QPointF tip, QPointF direction, const QColor& color, double size = 4.5)
{
    const double length = std::hypot(direction.x(), direction.y());
    if (length == 0)
        return;
    const QPointF d = direction / length;
    const QPointF n(-d.y(), d.x());
    const QPointF base = tip - d * size;
    const QPolygonF head{tip, base + n * (size * 0.6), base - n * (size * 0.6)};
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

// A straight arrow from `from` to `to`, the head at `to`.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color, double width = 1.8, double head = 4.5)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF shaftEnd = to - d / length * (head * 0.8);
    p.setPen(Stroke(color, width));
    p.drawLine(from, shaftEnd);
    ArrowHead(p, to, d, color, head);
}

void DoubleArrow(QPainter& p, QPointF a, QPointF b, const QColor& color, double width = 1.8, double head = 4.5)
{
    const QPointF middle = (a + b) / 2;
    Arrow(p, middle, a, color, width, head);
    Arrow(p, middle, b, color, width, head);
}

// A star of `points` spikes around centre, alternating between outer and inner radius.
QPolygonF Star(QPointF centre, int points, double outer, double inner)
{
    QPolygonF star;
    for (int i = 0; i < points * 2; ++i) {
        const double angle = M_PI / points * i - M_PI / 2;
        const double r = i % 2 ? inner : outer;
        star << centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
    }
    return star;
}

// Turns the painter about the centre of the grid, so one drawing serves four directions.
void TurnAboutCentre(QPainter& p, double degrees)
{
    p.translate(12, 12);
    p.rotate(degrees);
    p.translate(-12, -12);
}

void Open(QPainter& p)
{
    QPainterPath back;
    back.moveTo(2.5, 19.5);
    back.lineTo(2.5, 5.5);
    back.lineTo(8.5, 5.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(19.5, 7.5);
    back.lineTo(19.5, 10.5);
    p.setPen(Stroke(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawPath(back);
    const QPolygonF flap{{2.5, 19.5}, {6, 10.5}, {22.5, 10.5}, {19, 19.5}};
    p.setBrush(kYellow);
    p.drawPolygon(flap);
}

void Save(QPainter& p)
{
    QPainterPath disk;
    disk.moveTo(3.5, 3.5);
    disk.lineTo(17.5, 3.5);
    disk.lineTo(20.5, 6.5);
    disk.lineTo(20.5, 20.5);
    disk.lineTo(3.5, 20.5);
    disk.closeSubpath();
    p.setPen(Stroke(kInk));
    p.setBrush(kBlue);
    p.drawPath(disk);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3.5, 9, 6));
    p.drawRect(QRectF(6.5, 13, 11, 7.5));
    p.setPen(Stroke(kInk, 1.2));
    p.drawLine(QPointF(8.5, 15.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(8.5, 18), QPointF(15.5, 18));
}

void Undo(QPainter& p)
{
    QPainterPath path;
    path.moveTo(19.5, 19.5);
    path.cubicTo(21, 11, 15, 6.5, 8.5, 9.5);
    p.setPen(Stroke(kBlue, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    ArrowHead(p, QPointF(3.5, 12.5), QPointF(-5, 3), kBlue, 7);
}

// Undo's arrow turned the other way.
void Redo(QPainter& p)
{
    p.translate(24, 0);
    p.scale(-1, 1);
    Undo(p);
}

void Flip(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.2, Qt::DashLine));
    p.drawLine(QPointF(2, 12), QPointF(22, 12));
    p.setPen(Stroke(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{{5, 10}, {19, 10}, {12, 2.5}});
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{5, 14}, {19, 14}, {12, 21.5}});
}

void Mirror(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.2, Qt::DashLine));
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.setPen(Stroke(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{{10, 5}, {10, 19}, {2.5, 12}});
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{14, 5}, {14, 19}, {21.5, 12}});
}

void Rotate(QPainter& p)
{
    p.setPen(Stroke(kInk));
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(8.5, 8.5, 7, 7));
    QPainterPath arc;
    const QRectF circle(3, 3, 18, 18);
    arc.arcMoveTo(circle, 150);
    arc.arcTo(circle, 150, -240);
    p.setPen(Stroke(kBlue, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The arc ends at 270 degrees (the bottom), running toward the left.
    ArrowHead(p, QPointF(8.5, 21.5), QPointF(-1, 0.1), kBlue, 6);
}

void Invert(QPainter& p)
{
    const QRectF circle(3.5, 3.5, 17, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(circle);
    p.setBrush(kInk);
    p.drawPie(circle, 90 * 16, 180 * 16);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(14, 10, 4, 4));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(6, 10, 4, 4));
    p.setPen(Stroke(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
}

void Grayscale(QPainter& p)
{
    const QColor shades[] = {QColor(255, 255, 255), QColor(190, 190, 190), QColor(125, 125, 125), QColor(50, 50, 50)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(shades[i]);
        p.drawRect(QRectF(3 + i * 4.5, 5, 4.5, 14));
    }
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 5, 18, 14));
}

void Blur(QPainter& p)
{
    QRadialGradient glow(QPointF(12, 12), 10);
    QColor solid = kBlue;
    QColor clear = kBlue;
    clear.setAlpha(0);
    glow.setColorAt(0, solid);
    glow.setColorAt(0.35, solid);
    glow.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setPen(Stroke(kInk, 1.1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
}

void GaussianBlur(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.4));
    p.drawLine(QPointF(2, 20.5), QPointF(22, 20.5));
    QPainterPath bell;
    for (int i = 0; i <= 40; ++i) {
        const double x = 2 + i * 0.5;
        const double t = (x - 12) / 3.6;
        const double y = 20 - 16 * std::exp(-t * t / 2);
        if (i == 0)
            bell.moveTo(x, y);
        else
            bell.lineTo(x, y);
    }
    QPainterPath area = bell;
    area.lineTo(22, 20.5);
    area.lineTo(2, 20.5);
    area.closeSubpath();
    QColor fill = kBlue;
    fill.setAlpha(90);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(area);
    p.setPen(Stroke(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bell);
}

void Soften(QPainter& p)
{
    QPainterPath drop;
    drop.moveTo(12, 2.5);
    drop.cubicTo(15, 8, 19, 11, 19, 15);
    drop.cubicTo(19, 19, 16, 21.5, 12, 21.5);
    drop.cubicTo(8, 21.5, 5, 19, 5, 15);
    drop.cubicTo(5, 11, 9, 8, 12, 2.5);
    QRadialGradient shade(QPointF(10, 14), 9);
    shade.setColorAt(0, QColor(200, 228, 255));
    shade.setColorAt(1, kBlue);
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(shade);
    p.drawPath(drop);
    p.setPen(Stroke(kPaper, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 12, 6, 6), 180 * 16, 80 * 16);
}

void Sharpen(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(kBlue);
    p.drawPolygon(Star(QPointF(12, 12), 4, 10.5, 2.8));
}

void Enhance(QPainter& p)
{
    p.setPen(Stroke(kInk, 2.8));
    p.drawLine(QPointF(3.5, 20.5), QPointF(13.5, 10.5));
    p.setPen(Stroke(kInk, 1.1));
    p.setBrush(kYellow);
    p.drawPolygon(Star(QPointF(17, 7), 4, 5.5, 1.6));
    p.drawPolygon(Star(QPointF(8, 5), 4, 3.2, 1));
    p.drawPolygon(Star(QPointF(20, 15.5), 4, 3, 1));
}

void EdgeEnhance(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(215, 215, 215));
    p.drawRect(QRectF(5, 5, 14, 14));
    p.setPen(Stroke(kBlue, 3, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 15, 15));
    p.setPen(Stroke(kInk, 1.2));
    p.drawRect(QRectF(8.5, 8.5, 7, 7));
}

void Emboss(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3, 3, 18, 18));
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF{{3, 3}, {21, 3}, {17, 7}, {7, 7}, {7, 17}, {3, 21}});
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF{{21, 21}, {3, 21}, {7, 17}, {17, 17}, {17, 7}, {21, 3}});
    p.setBrush(kBlue);
    p.drawRect(QRectF(7, 7, 10, 10));
}

// Edge lines of a ridge with an arrow that says which way the search runs.
void FindEdges(QPainter& p, bool downward)
{
    p.setPen(Stroke(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{2, 18}, {6, 9}, {9, 14}, {12.5, 5}, {15.5, 18}});
    p.setPen(Stroke(kInk, 1.2, Qt::DashLine));
    p.drawLine(QPointF(2, 20.5), QPointF(15.5, 20.5));
    if (downward)
        Arrow(p, QPointF(19.5, 3), QPointF(19.5, 21), kBlue, 2, 6);
    else
        Arrow(p, QPointF(19.5, 21), QPointF(19.5, 3), kBlue, 2, 6);
}

void StretchToWidth(QPainter& p)
{
    p.setPen(Stroke(kInk, 2));
    p.drawLine(QPointF(2.5, 5), QPointF(2.5, 19));
    p.drawLine(QPointF(21.5, 5), QPointF(21.5, 19));
    DoubleArrow(p, QPointF(4.5, 12), QPointF(19.5, 12), kBlue, 2.2, 5);
}

void StretchToHeight(QPainter& p)
{
    p.setPen(Stroke(kInk, 2));
    p.drawLine(QPointF(5, 2.5), QPointF(19, 2.5));
    p.drawLine(QPointF(5, 21.5), QPointF(19, 21.5));
    DoubleArrow(p, QPointF(12, 4.5), QPointF(12, 19.5), kBlue, 2.2, 5);
}

void StretchToImage(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 19, 19));
    DoubleArrow(p, QPointF(5, 12), QPointF(19, 12), kBlue, 1.8, 5);
    DoubleArrow(p, QPointF(12, 5), QPointF(12, 19), kBlue, 1.8, 5);
}

// A bar at the left edge, the selection against it and an arrow pushing it there; turned for the
// other three edges.
void AlignToEdge(QPainter& p, double degrees)
{
    TurnAboutCentre(p, degrees);
    p.setPen(Stroke(kInk, 2.4));
    p.drawLine(QPointF(3, 3), QPointF(3, 21));
    p.setPen(Stroke(kInk, 1.2));
    p.setBrush(kBlue);
    p.drawRect(QRectF(5.5, 7.5, 8, 9));
    Arrow(p, QPointF(22, 12), QPointF(15.5, 12), kInk, 1.8, 4.5);
}

void CenterHorizontal(QPainter& p, double degrees)
{
    TurnAboutCentre(p, degrees);
    p.setPen(Stroke(kInk, 1.2, Qt::DashLine));
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.setPen(Stroke(kInk, 1.2));
    p.setBrush(kBlue);
    p.drawRect(QRectF(7.5, 7.5, 9, 9));
    Arrow(p, QPointF(1.5, 12), QPointF(6.5, 12), kInk, 1.6, 4);
    Arrow(p, QPointF(22.5, 12), QPointF(17.5, 12), kInk, 1.6, 4);
}

void CenterBoth(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.2, Qt::DashLine));
    p.drawLine(QPointF(12, 1.5), QPointF(12, 22.5));
    p.drawLine(QPointF(1.5, 12), QPointF(22.5, 12));
    p.setPen(Stroke(kInk, 1.2));
    QColor fill = kBlue;
    p.setBrush(fill);
    p.drawRect(QRectF(6.5, 6.5, 11, 11));
    p.setPen(Stroke(kPaper, 1.4));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
    p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
}

void InsertSelection(QPainter& p)
{
    QPen ants = Stroke(kInk, 1.4, Qt::CustomDashLine);
    ants.setCapStyle(Qt::FlatCap);
    ants.setDashPattern({2, 2});
    p.setPen(ants);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 15, 15));
    p.setPen(Stroke(kInk, 1));
    p.setBrush(kBlue);
    for (const QPointF corner : {QPointF(4.5, 4.5), QPointF(19.5, 4.5), QPointF(4.5, 19.5), QPointF(19.5, 19.5)})
        p.drawRect(QRectF(corner - QPointF(2, 2), QSizeF(4, 4)));
}

void Crop(QPainter& p)
{
    p.setPen(Stroke(kInk, 2.6, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{7, 2}, {7, 17}, {22, 17}});
    p.setPen(Stroke(kGreen, 2.6));
    p.drawPolyline(QPolygonF{{2, 7}, {17, 7}, {17, 22}});
}

void Brightness(QPainter& p)
{
    p.setPen(Stroke(kOrange, 2));
    for (int i = 0; i < 8; ++i) {
        const double angle = M_PI / 4 * i;
        const QPointF d(std::cos(angle), std::sin(angle));
        p.drawLine(QPointF(12, 12) + d * 7.5, QPointF(12, 12) + d * 10.5);
    }
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(12, 12), 5, 5);
}

void AddBorders(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 6, 12, 12));
    p.setPen(Stroke(kInk, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{6.5, 16}, {10, 11}, {12.5, 14}, {14.5, 12}, {17.5, 16}});
    p.setPen(Stroke(kRed, 3.4, Qt::SolidLine));
    p.drawRect(QRectF(3.7, 3.7, 16.6, 16.6));
    p.setPen(Stroke(kInk, 1));
    p.drawRect(QRectF(2, 2, 20, 20));
}

void Resize(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.3, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 19, 19));
    p.setPen(Stroke(kInk, 1.3));
    p.setBrush(kBlue);
    p.drawRect(QRectF(2.5, 13.5, 8, 8));
    Arrow(p, QPointF(10, 14), QPointF(20, 4), kInk, 1.8, 5.5);
}

// Four corner brackets pointing outward: the picture fills the window.
void CornerBrackets(QPainter& p, const QRectF& box, double arm, const QColor& color, double width)
{
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    p.drawPolyline(QPolygonF{{l, t + arm}, {l, t}, {l + arm, t}});
    p.drawPolyline(QPolygonF{{r - arm, t}, {r, t}, {r, t + arm}});
    p.drawPolyline(QPolygonF{{l, b - arm}, {l, b}, {l + arm, b}});
    p.drawPolyline(QPolygonF{{r - arm, b}, {r, b}, {r, b - arm}});
}

void FitToWindow(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(1.5, 3.5, 21, 17), 1.5, 1.5);
    p.drawLine(QPointF(1.5, 6.5), QPointF(22.5, 6.5));
    CornerBrackets(p, QRectF(5, 9.5, 14, 8), 3.5, kBlue, 2);
}

// "1:1" drawn as strokes around centre: two ones and the colon between them.
void OneToOne(QPainter& p, QPointF centre, double scale)
{
    p.setPen(Stroke(kBlue, 1.6 * scale));
    p.setBrush(Qt::NoBrush);
    for (const double dx : {-3.5, 3.5}) {
        const QPointF top = centre + QPointF(dx * scale, -3.5 * scale);
        p.drawLine(top, centre + QPointF(dx * scale, 3.5 * scale));
        p.drawLine(top, top + QPointF(-1.5 * scale, 1.5 * scale));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(centre + QPointF(0, -1.8 * scale), 0.9 * scale, 0.9 * scale);
    p.drawEllipse(centre + QPointF(0, 1.8 * scale), 0.9 * scale, 0.9 * scale);
}

// The magnifier with "1:1" in its lens.
void OriginalSize(QPainter& p)
{
    p.setPen(Stroke(kInk, 3.2));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21.5, 21.5));
    p.setPen(Stroke(kInk, 1.8));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(10, 10), 8, 8);
    OneToOne(p, QPointF(10, 10), 0.8);
}

void FitToWinMini(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(7, 7, 10, 10));
    CornerBrackets(p, QRectF(3, 3, 18, 18), 5, kInk, 2.2);
}

void NoZoomMini(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    OneToOne(p, QPointF(12, 12), 1.2);
}

void Fallback(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(QColor(230, 230, 230));
    p.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 2.5, 2.5);
}

const std::vector<std::pair<QString, Painter>>& Pictograms()
{
    static const std::vector<std::pair<QString, Painter>> table{
        {QStringLiteral("OpenBtn"), Open},
        {QStringLiteral("SaveBtn"), Save},
        {QStringLiteral("UndoBtn"), Undo},
        {QStringLiteral("RedoBtn"), Redo},
        {QStringLiteral("FlipBtn"), Flip},
        {QStringLiteral("MirrorBtn"), Mirror},
        {QStringLiteral("RotateBtn"), Rotate},
        {QStringLiteral("InvertBtn"), Invert},
        {QStringLiteral("GrayscaleBtn"), Grayscale},
        {QStringLiteral("BlurBtn"), Blur},
        {QStringLiteral("GaussianBlurBtn"), GaussianBlur},
        {QStringLiteral("SoftenBtn"), Soften},
        {QStringLiteral("SharpenBtn"), Sharpen},
        {QStringLiteral("EnhanceBtn"), Enhance},
        {QStringLiteral("EdgeEnhanceBtn"), EdgeEnhance},
        {QStringLiteral("EmbossBtn"), Emboss},
        {QStringLiteral("FindEdgesHBtn"), [](QPainter& p) { FindEdges(p, true); }},
        {QStringLiteral("FindEdgesVBtn"), [](QPainter& p) { FindEdges(p, false); }},
        {QStringLiteral("StretchToWidthBtn"), StretchToWidth},
        {QStringLiteral("StretchToHeightBtn"), StretchToHeight},
        {QStringLiteral("StretchToImageBtn"), StretchToImage},
        {QStringLiteral("AlignLeftBtn"), [](QPainter& p) { AlignToEdge(p, 0); }},
        {QStringLiteral("AlignRightBtn"), [](QPainter& p) { AlignToEdge(p, 180); }},
        {QStringLiteral("AlignTopBtn"), [](QPainter& p) { AlignToEdge(p, 90); }},
        {QStringLiteral("AlignBottomBtn"), [](QPainter& p) { AlignToEdge(p, 270); }},
        {QStringLiteral("CenterHBtn"), [](QPainter& p) { CenterHorizontal(p, 0); }},
        {QStringLiteral("CenterVBtn"), [](QPainter& p) { CenterHorizontal(p, 90); }},
        {QStringLiteral("CenterHVBtn"), CenterBoth},
        {QStringLiteral("InsertSelectionBtn"), InsertSelection},
        {QStringLiteral("CropBtn"), Crop},
        {QStringLiteral("BrightnessOnOff"), Brightness},
        {QStringLiteral("AddBordersOnOff"), AddBorders},
        {QStringLiteral("ResizeOnOff"), Resize},
        {QStringLiteral("FitToWinButton"), FitToWindow},
        {QStringLiteral("NoZoomButton"), OriginalSize},
        {QStringLiteral("FitToWinMiniBtn"), FitToWinMini},
        {QStringLiteral("NoZoomMiniBtn"), NoZoomMini},
    };
    return table;
}

QIcon Render(const Painter& paint)
{
    QPixmap picture(kToolbarIconSize, kToolbarIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return QIcon(picture);
}

}  // namespace

QIcon ToolbarIcon(const QString& objectName)
{
    for (const auto& [name, paint] : Pictograms())
        if (name == objectName)
            return Render(paint);
    return Render(Fallback);
}

const QStringList& ToolbarIconNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : Pictograms())
            list << entry.first;
        return list;
    }();
    return names;
}

}  // namespace pixmend
