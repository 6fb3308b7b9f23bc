// The pictograms of the Effects toolbar.

#include "pixmend/icon_drawing.h"

#include <QPainterPath>
#include <QRadialGradient>

namespace pixmend::icon_drawing {
namespace {

// The dashed line at y = 12 is the axis; the outlined triangle points up to 2.5 and its filled
// mirror down to 21.5, each base 2 from the axis.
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

// Flip turned on its side: the axis at x = 12, the outline on the left, the filled mirror on the
// right.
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
    // The pen starts at 150 degrees without a line from the origin; the sweep of -240 runs
    // clockwise over the top and the right side.
    arc.arcMoveTo(circle, 150);
    arc.arcTo(circle, 150, -240);
    p.setPen(Stroke(kBlue, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The arc ends at 270 degrees (the bottom), running toward the left.
    ArrowHead(p, QPointF(8.5, 21.5), QPointF(-1, 0.1), kBlue, 6);
}

// The ink pie from 90 over 180 degrees (Qt counts in sixteenths) blackens the left half; the dots
// swap colours, white on ink and blue on white, and the outline goes last over both fills.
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

// Four bands of 4.5 fill the 18-wide frame exactly: the last starts at 3 + 3 × 4.5 = 16.5 and ends
// at 21.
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
    // The gradient's radius of 10 equals the disc's, so blue stays solid to 3.5 from the centre
    // (0.35 × 10) and fades out at the rim.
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
    // 41 samples at steps of 0.5 span x = 2 to 22; the peak at x = 12 lies at y = 20 - 16 = 4, and
    // at x = 2, where t ≈ -2.78, the curve has fallen to about y = 19.7, just above the base line.
    for (int i = 0; i <= 40; ++i) {
        const double x = 2 + i * 0.5;
        const double t = (x - 12) / 3.6;
        const double y = 20 - 16 * std::exp(-t * t / 2);
        if (i == 0)
            bell.moveTo(x, y);
        else
            bell.lineTo(x, y);
    }
    // Only the fill is closed down to the base line; the curve is stroked on its own after it, so
    // no outline runs along the base.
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
    // From 180 degrees over 80, counter-clockwise, the white arc sits on the drop's lower left as
    // a gleam.
    p.drawArc(QRectF(8, 12, 6, 6), 180 * 16, 80 * 16);
}

void Sharpen(QPainter& p)
{
    p.setPen(Stroke(kInk, 1.4));
    p.setBrush(kBlue);
    // Star's first point is at -90 degrees, so the four spikes of radius 10.5 point up, right,
    // down and left.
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
    // The 3-wide frame on 4.5 reaches from 3 to 6, covering the grey fill's edge at 5 by one unit.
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
    // The light and dark bevels meet at the corners (21, 3) and (3, 21); the blue face then covers
    // the middle from 7 to 17.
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
    // true puts the head at the bottom, y = 21, and is what FindEdgesHBtn passes.
    if (downward)
        Arrow(p, QPointF(19.5, 3), QPointF(19.5, 21), kBlue, 2, 6);
    else
        Arrow(p, QPointF(19.5, 21), QPointF(19.5, 3), kBlue, 2, 6);
}

}  // namespace

const std::vector<std::pair<QString, Painter>>& EffectPictograms()
{
    static const std::vector<std::pair<QString, Painter>> table{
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
    };
    return table;
}

}  // namespace pixmend::icon_drawing
