/*
 * Draws each toolbar pictogram with a QPainter and finds it by the button's object name.
 * Pictograms builds one table on first use: the file and history entries, then the whole effects
 * table, then the layout, selection and zoom entries. ToolbarIcon renders the first match onto a
 * transparent, antialiased pixmap of kToolbarIconSize, and a name not in the table gets Fallback's
 * plain square. Render does no scaling, so one unit of the grid in icon_drawing.h is one pixel.
 */
#include "pixmend/icons.h"

#include "pixmend/icon_drawing.h"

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

using namespace icon_drawing;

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
    // The yellow flap is drawn after the open back path, so its outline lies over the back's lower
    // part.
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
    // The head is drawn apart from the curve, tip at (3.5, 12.5), pointing along (-5, 3), which is
    // the step from the curve's end at (8.5, 9.5) to that tip.
    ArrowHead(p, QPointF(3.5, 12.5), QPointF(-5, 3), kBlue, 7);
}

// Undo's arrow turned the other way.
void Redo(QPainter& p)
{
    // The mirror takes x to 24 - x, so Undo's drawing stays on the grid, turned the other way.
    p.translate(24, 0);
    p.scale(-1, 1);
    Undo(p);
}

void StretchToWidth(QPainter& p)
{
    p.setPen(Stroke(kInk, 2));
    p.drawLine(QPointF(2.5, 5), QPointF(2.5, 19));
    p.drawLine(QPointF(21.5, 5), QPointF(21.5, 19));
    // The heads end at 4.5 and 19.5, 2 short of each bar.
    DoubleArrow(p, QPointF(4.5, 12), QPointF(19.5, 12), kBlue, 2.2, 5);
}

// StretchToWidth with x and y swapped.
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
    // With y pointing down, a positive turn is clockwise: 90 brings the left bar to the top, 180
    // to the right and 270 to the bottom.
    TurnAboutCentre(p, degrees);
    p.setPen(Stroke(kInk, 2.4));
    p.drawLine(QPointF(3, 3), QPointF(3, 21));
    p.setPen(Stroke(kInk, 1.2));
    p.setBrush(kBlue);
    p.drawRect(QRectF(5.5, 7.5, 8, 9));
    // The arrow stops at 15.5, 2 short of the box's right side at 13.5.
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
    // Each arrow stops 1 short of the box (7.5 to 16.5), pushing it toward the dashed centre line
    // from both sides.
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
    // An 11-wide box centred on 12 (6.5 to 17.5) over both centre lines, with a white cross
    // marking its middle.
    p.drawRect(QRectF(6.5, 6.5, 11, 11));
    p.setPen(Stroke(kPaper, 1.4));
    p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
    p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
}

void InsertSelection(QPainter& p)
{
    QPen ants = Stroke(kInk, 1.4, Qt::CustomDashLine);
    ants.setCapStyle(Qt::FlatCap);
    // A dash pattern counts in pen widths, so at 1.4 each dash and gap is 2.8 long; flat caps keep
    // the dashes from growing into each other.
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
        // Eight rays at 45 degree steps, from radius 7.5 to 10.5, leave a gap of 2.5 around the
        // sun of radius 5.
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
    // The 3.4-wide red border centred 3.7 in spans 2 to 5.4, and the thin ink frame at 2 lines its
    // outer edge.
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
    // The arrow runs from the small square's corner out to the upper right of the dashed full
    // size.
    Arrow(p, QPointF(10, 14), QPointF(20, 4), kInk, 1.8, 5.5);
}

// Four corner brackets pointing outward: the picture fills the window.
void CornerBrackets(QPainter& p, const QRectF& box, double arm, const QColor& color, double width)
{
    p.setPen(Stroke(color, width));
    p.setBrush(Qt::NoBrush);
    // QRectF's right and bottom are left + width and top + height; each bracket is one polyline:
    // arm, corner, arm.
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
    // Every length, the pen width too, is multiplied by scale: at 0.8 the ones stand 2.8 either
    // side of centre and 5.6 high, each with a flag 1.2 down to the left.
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
    // The handle goes first, so the white lens, radius 8 about (10, 10), covers its inner end at
    // (15.5, 15.5), 7.8 from the centre.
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
    // A lambda builds the table once so the effects can be spliced in between; ToolbarIconNames
    // lists the names in this order.
    static const std::vector<std::pair<QString, Painter>> table = [] {
        std::vector<std::pair<QString, Painter>> all{
            {QStringLiteral("OpenBtn"), Open},
            {QStringLiteral("SaveBtn"), Save},
            {QStringLiteral("UndoBtn"), Undo},
            {QStringLiteral("RedoBtn"), Redo},
        };
        all.insert(all.end(), EffectPictograms().begin(), EffectPictograms().end());
        all.insert(all.end(), {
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
        });
        return all;
    }();
    return table;
}

QIcon Render(const Painter& paint)
{
    QPixmap picture(kToolbarIconSize, kToolbarIconSize);
    picture.fill(Qt::transparent);
    // Each icon gets a new painter, so a turn or mirror set by one drawing never reaches the next.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return QIcon(picture);
}

}  // namespace

QIcon ToolbarIcon(const QString& objectName)
{
    // Linear search in table order; each call draws the pixmap anew.
    for (const auto& [name, paint] : Pictograms())
        if (name == objectName)
            return Render(paint);
    return Render(Fallback);
}

const QStringList& ToolbarIconNames()
{
    // Only table names are listed, so Fallback's square has no name here.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : Pictograms())
            list << entry.first;
        return list;
    }();
    return names;
}

}  // namespace pixmend
