#pragma once

// What the toolbar pictograms are drawn with: the colours, the pen and a few shapes, on a
// 24 x 24 grid. Only the files that draw pictograms include this.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace pixmend::icon_drawing {

// Every pictogram is drawn on a 24 x 24 grid in dark grey plus one accent colour.
inline const QColor kInk(60, 60, 60);
inline const QColor kBlue(31, 120, 209);
inline const QColor kOrange(240, 150, 0);
inline const QColor kYellow(238, 186, 48);
inline const QColor kGreen(46, 160, 67);
inline const QColor kRed(214, 54, 54);
inline const QColor kPaper(255, 255, 255);

using Painter = std::function<void(QPainter&)>;

inline QPen Stroke(const QColor& color, double width = 1.6, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, width, style, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// A filled arrow head with its tip at tip, pointing along direction.
inline void ArrowHead(QPainter& p, QPointF tip, QPointF direction, const QColor& color, double size = 4.5)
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
inline void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color, double width = 1.8, double head = 4.5)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF shaftEnd = to - d / length * (head * 0.8);
    p.setPen(Stroke(color, width));
    p.drawLine(from, shaftEnd);
    ArrowHead(p, to, d, color, head);
}

inline void DoubleArrow(QPainter& p, QPointF a, QPointF b, const QColor& color, double width = 1.8, double head = 4.5)
{
    const QPointF middle = (a + b) / 2;
    Arrow(p, middle, a, color, width, head);
    Arrow(p, middle, b, color, width, head);
}

// A star of `points` spikes around centre, alternating between outer and inner radius.
inline QPolygonF Star(QPointF centre, int points, double outer, double inner)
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
inline void TurnAboutCentre(QPainter& p, double degrees)
{
    p.translate(12, 12);
    p.rotate(degrees);
    p.translate(-12, -12);
}

// The pictograms of the Effects toolbar, by button name, in toolbar order.
const std::vector<std::pair<QString, Painter>>& EffectPictograms();

}  // namespace pixmend::icon_drawing
