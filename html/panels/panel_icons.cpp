/*
 * Draws the 16 x 16 toolbar glyphs with QPainter instead of loading images. Glyphs maps each
 * button's object name to a drawing function, built once from helpers for letters, text lines,
 * small tables, plus and cross marks, highlights, arrows and a folder. ToolbarGlyph paints the
 * entry for a name onto a transparent pixmap, or a plain square for a name it lacks. ToolbarIcon
 * wraps that pixmap, and ColorButtonIcon adds a three-pixel colour bar along the bottom, which the
 * colour glyphs leave free.
 */
#include "html/panels/panel_icons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace html {

namespace {

// Glyphs are drawn on a 16 x 16 grid in dark grey with one accent colour.
const QColor kInk(50, 50, 50);
const QColor kBlue(31, 120, 209);
const QColor kRed(214, 54, 54);
const QColor kGreen(46, 160, 67);
const QColor kGrid(150, 150, 150);
const QColor kPaper(255, 255, 255);

using Painter = std::function<void(QPainter&)>;

// The default box is 16 by 15, one pixel short at the bottom, and the text is centred in it; Qt
// substitutes another font when the named one is missing.
void Letter(QPainter& p, const QString& text, bool bold, bool italic, int pixelSize = 13, QRect box = QRect(0, 0, 16, 15))
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(box, Qt::AlignCenter, text);
}

// Text lines of a paragraph glyph, each given as left edge and length.
void Lines(QPainter& p, std::initializer_list<std::pair<int, int>> lines, int top = 2, int step = 3)
{
    p.setPen(QPen(kInk, 1));
    int y = top;
    for (const auto& [left, length] : lines) {
        // The end is left + length - 1, so {2, 12} covers exactly twelve pixels, x 2 to 13.
        p.drawLine(left, y, left + length - 1, y);
        // With the defaults, five lines fall at y 2, 5, 8, 11 and 14.
        y += step;
    }
}

// A small table of cols x rows cells in the box.
void Table(QPainter& p, QRect box, int cols, int rows, const QColor& frame = kInk)
{
    p.setPen(QPen(kGrid, 1));
    for (int c = 1; c < cols; ++c) {
        // Integer division spaces the dividers: a box at x 1 that is 14 wide with 3 columns gets
        // lines at 1 + 14/3 = 5 and 1 + 28/3 = 10.
        const int x = box.left() + box.width() * c / cols;
        p.drawLine(x, box.top(), x, box.bottom());
    }
    for (int r = 1; r < rows; ++r) {
        const int y = box.top() + box.height() * r / rows;
        p.drawLine(box.left(), y, box.right(), y);
    }
    // The frame is drawn after the grey dividers so its colour covers their ends.
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

void Plus(QPainter& p, QPoint centre)
{
    p.setPen(QPen(kGreen, 2));
    p.drawLine(centre.x() - 3, centre.y(), centre.x() + 3, centre.y());
    p.drawLine(centre.x(), centre.y() - 3, centre.x(), centre.y() + 3);
}

void Cross(QPainter& p, QPoint centre)
{
    p.setPen(QPen(kRed, 2));
    p.drawLine(centre.x() - 3, centre.y() - 3, centre.x() + 3, centre.y() + 3);
    p.drawLine(centre.x() - 3, centre.y() + 3, centre.x() + 3, centre.y() - 3);
}

void Highlight(QPainter& p, QRect box)
{
    // Alpha 90 keeps the marked row or column see-through over the grid.
    p.fillRect(box, QColor(31, 120, 209, 90));
}

void Arrow(QPainter& p, QPoint from, QPoint to)
{
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(from, to);
    // dx points back toward from, so the two short strokes form the head: from (6, 8) to (1, 8)
    // gives dx = 3 and strokes to (4, 5) and (4, 11).
    const int dx = to.x() > from.x() ? -3 : 3;
    p.drawLine(to, to + QPoint(dx, -3));
    p.drawLine(to, to + QPoint(dx, 3));
}

void Folder(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1, 4);
    path.lineTo(6, 4);
    path.lineTo(7, 5);
    path.lineTo(14, 5);
    path.lineTo(14, 13);
    path.lineTo(1, 13);
    path.closeSubpath();
    p.setPen(QPen(QColor(160, 110, 20), 1));
    p.setBrush(QColor(238, 186, 48));
    p.drawPath(path);
}

const QHash<QString, Painter>& Glyphs()
{
    // A function-local static is built once, on the first call.
    static const QHash<QString, Painter> glyphs{
        {QStringLiteral("BoldBtn"), [](QPainter& p) { Letter(p, QStringLiteral("B"), true, false); }},
        {QStringLiteral("ItalicBtn"), [](QPainter& p) { Letter(p, QStringLiteral("I"), false, true); }},
        {QStringLiteral("UnderlineBtn"),
         [](QPainter& p) {
             Letter(p, QStringLiteral("U"), false, false, 12, QRect(0, 0, 16, 13));
             // The underline uses the ink pen that Letter left set, below the shortened letter
             // box.
             p.drawLine(4, 14, 11, 14);
         }},
        {QStringLiteral("StrikethroughBtn"),
         [](QPainter& p) {
             Letter(p, QStringLiteral("S"), false, false);
             p.setPen(QPen(kRed, 1));
             p.drawLine(2, 8, 13, 8);
         }},
        {QStringLiteral("LeftBtn"), [](QPainter& p) { Lines(p, {{2, 12}, {2, 8}, {2, 12}, {2, 8}, {2, 12}}); }},
        {QStringLiteral("CenterBtn"), [](QPainter& p) { Lines(p, {{2, 12}, {4, 8}, {2, 12}, {4, 8}, {2, 12}}); }},
        {QStringLiteral("RightBtn"), [](QPainter& p) { Lines(p, {{2, 12}, {6, 8}, {2, 12}, {6, 8}, {2, 12}}); }},
        {QStringLiteral("NumberingBtn"),
         [](QPainter& p) {
             QFont font(QStringLiteral("DejaVu Sans"));
             font.setPixelSize(6);
             p.setFont(font);
             p.setPen(kBlue);
             p.drawText(QRect(0, 0, 5, 6), Qt::AlignCenter, QStringLiteral("1"));
             p.drawText(QRect(0, 5, 5, 6), Qt::AlignCenter, QStringLiteral("2"));
             p.drawText(QRect(0, 10, 5, 6), Qt::AlignCenter, QStringLiteral("3"));
             // The three lines start at y 3 and step by 5, level with the numbers drawn in boxes
             // at y 0, 5 and 10.
             Lines(p, {{6, 9}, {6, 9}, {6, 9}}, 3, 5);
         }},
        {QStringLiteral("BulletsBtn"),
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             for (int y : {2, 7, 12})
                 p.drawEllipse(QRect(1, y, 3, 3));
             Lines(p, {{6, 9}, {6, 9}, {6, 9}}, 3, 5);
         }},
        {QStringLiteral("DecreaseBtn"),
         [](QPainter& p) {
             // The indented middle lines leave room on the left for the arrow.
             Lines(p, {{2, 12}, {8, 6}, {8, 6}, {8, 6}, {2, 12}});
             Arrow(p, QPoint(6, 8), QPoint(1, 8));
         }},
        {QStringLiteral("IncreaseBtn"),
         [](QPainter& p) {
             Lines(p, {{2, 12}, {8, 6}, {8, 6}, {8, 6}, {2, 12}});
             Arrow(p, QPoint(1, 8), QPoint(6, 8));
         }},
        {QStringLiteral("SuperscriptBtn"),
         [](QPainter& p) {
             // The base letter and the small "2" use separate boxes; the "2" sits at the top right
             // here and at the bottom right in the subscript glyph.
             Letter(p, QStringLiteral("x"), false, false, 12, QRect(0, 3, 10, 13));
             Letter(p, QStringLiteral("2"), false, false, 8, QRect(9, 0, 7, 8));
         }},
        {QStringLiteral("SubscriptBtn"),
         [](QPainter& p) {
             Letter(p, QStringLiteral("x"), false, false, 12, QRect(0, 0, 10, 13));
             Letter(p, QStringLiteral("2"), false, false, 8, QRect(9, 8, 7, 8));
         }},
        // The colour buttons leave their three lowest rows to the colour bar.
        {QStringLiteral("FontColor"), [](QPainter& p) { Letter(p, QStringLiteral("A"), true, false, 12, QRect(0, 0, 16, 12)); }},
        {QStringLiteral("BackColor"),
         [](QPainter& p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             QPolygon pen;
             // The pen's body is a tilted four-sided shape, and its dark tip is filled separately
             // below.
             pen << QPoint(9, 1) << QPoint(13, 5) << QPoint(7, 11) << QPoint(3, 7);
             p.drawPolygon(pen);
             p.setBrush(kInk);
             QPolygon tip;
             tip << QPoint(3, 7) << QPoint(7, 11) << QPoint(3, 12) << QPoint(2, 11);
             p.drawPolygon(tip);
         }},
        {QStringLiteral("ShowBorderBtn"),
         [](QPainter& p) {
             p.setPen(QPen(kBlue, 1, Qt::DotLine));
             p.drawRect(1, 2, 13, 11);
             p.drawLine(8, 2, 8, 13);
             p.drawLine(1, 7, 14, 7);
         }},
        {QStringLiteral("InsertRowBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 1, 14, 8), 3, 2);
             Plus(p, QPoint(8, 12));
         }},
        {QStringLiteral("DeleteRowBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 1, 14, 8), 3, 2);
             // The rows split at 1 + 8/2 = 5, so the highlight from y 5, four pixels high, covers
             // the lower row.
             Highlight(p, QRect(2, 5, 13, 4));
             Cross(p, QPoint(8, 12));
         }},
        {QStringLiteral("InsertColumnBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 1, 8, 14), 2, 3);
             Plus(p, QPoint(12, 8));
         }},
        {QStringLiteral("deleteColumnBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 1, 8, 14), 2, 3);
             // The columns split at 1 + 8/2 = 5, so the highlight from x 5, four pixels wide,
             // covers the right column.
             Highlight(p, QRect(5, 2, 4, 13));
             Cross(p, QPoint(12, 8));
         }},
        {QStringLiteral("InsertCellBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 1, 8, 8), 1, 1);
             Plus(p, QPoint(12, 12));
         }},
        {QStringLiteral("DeleteCellBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 1, 8, 8), 1, 1);
             Highlight(p, QRect(2, 2, 7, 7));
             Cross(p, QPoint(12, 12));
         }},
        {QStringLiteral("MergeBtn"),
         [](QPainter& p) {
             // Both arrows point inward to the middle, toward one cell.
             Table(p, QRect(1, 3, 14, 9), 1, 1);
             Arrow(p, QPoint(2, 7), QPoint(7, 7));
             Arrow(p, QPoint(14, 7), QPoint(9, 7));
         }},
        {QStringLiteral("SplitBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 3, 14, 9), 2, 1);
             // Here the arrows point outward from the divider to the edges.
             Arrow(p, QPoint(6, 7), QPoint(2, 7));
             Arrow(p, QPoint(10, 7), QPoint(14, 7));
         }},
        {QStringLiteral("TableBtn"), [](QPainter& p) { Table(p, QRect(1, 2, 14, 12), 3, 3, kBlue); }},
        {QStringLiteral("CellBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 2, 14, 12), 3, 3);
             p.fillRect(QRect(6, 6, 4, 4), kBlue);
         }},
        // The Standard toolbar.
        {QStringLiteral("SaveBtn"),
         [](QPainter& p) {
             p.fillRect(QRect(1, 1, 14, 14), kBlue);
             p.fillRect(QRect(4, 2, 8, 5), kPaper);
             p.fillRect(QRect(4, 10, 8, 5), kGrid);
         }},
        {QStringLiteral("CutBtn"),
         [](QPainter& p) {
             p.setPen(kInk);
             p.drawLine(4, 1, 10, 10);
             p.drawLine(11, 1, 5, 10);
             p.drawEllipse(QRect(2, 10, 4, 4));
             p.drawEllipse(QRect(9, 10, 4, 4));
         }},
        {QStringLiteral("CopyBtn"),
         [](QPainter& p) {
             p.setPen(kInk);
             p.fillRect(QRect(1, 1, 9, 10), kPaper);
             p.drawRect(1, 1, 9, 10);
             p.fillRect(QRect(5, 5, 9, 10), kPaper);
             p.drawRect(5, 5, 9, 10);
         }},
        {QStringLiteral("PasteBtn"),
         [](QPainter& p) {
             p.fillRect(QRect(2, 2, 11, 13), QColor(176, 124, 66));
             p.fillRect(QRect(5, 1, 5, 3), kInk);
             p.fillRect(QRect(7, 6, 8, 9), kPaper);
             p.setPen(kInk);
             p.drawRect(7, 6, 8, 9);
         }},
        {QStringLiteral("UndoBtn"), [](QPainter& p) { Arrow(p, QPoint(13, 9), QPoint(3, 9)); }},
        {QStringLiteral("RedoBtn"), [](QPainter& p) { Arrow(p, QPoint(3, 9), QPoint(13, 9)); }},
        {QStringLiteral("InsertTableBtn"),
         [](QPainter& p) {
             Table(p, QRect(1, 4, 11, 10), 3, 3);
             Plus(p, QPoint(13, 3));
         }},
        {QStringLiteral("TableButton"), [](QPainter& p) { Table(p, QRect(1, 2, 14, 12), 3, 3, kInk); }},
        {QStringLiteral("ImageBtn"),
         [](QPainter& p) {
             p.fillRect(QRect(1, 2, 14, 12), kPaper);
             p.setPen(kInk);
             p.drawRect(1, 2, 13, 11);
             p.fillRect(QRect(3, 9, 10, 3), kGreen);
             p.fillRect(QRect(9, 4, 3, 3), kRed);
         }},
        {QStringLiteral("HyperlinkBtn"),
         [](QPainter& p) {
             p.setPen(QPen(kBlue, 2));
             p.drawEllipse(QRect(1, 5, 7, 5));
             p.drawEllipse(QRect(8, 5, 7, 5));
         }},
        {QStringLiteral("SelectImageFile"), Folder},
        {QStringLiteral("SelectHTMLFile"), Folder},
    };
    return glyphs;
}

}  // namespace

QPixmap ToolbarGlyph(const QString& objectName)
{
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    // A transparent start lets the toolbar background show around the strokes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Without antialiasing, one-pixel lines land on whole pixels instead of being blurred across
    // two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto found = Glyphs().constFind(objectName);
    if (found != Glyphs().constEnd()) {
        (*found)(painter);
    } else {
        // A name with no entry still gets a visible square outline.
        painter.setPen(kInk);
        painter.drawRect(2, 2, 11, 11);
    }
    return pixmap;
}

QIcon ToolbarIcon(const QString& objectName)
{
    return QIcon(ToolbarGlyph(objectName));
}

QRect ColorBarRect(const QRect& glyph, QPoint imageOffset, int extraX)
{
    // extraX moves the bar sideways beyond the image offset.
    QRect bar = glyph.translated(imageOffset.x() + extraX, imageOffset.y());
    // Edges as a width and height, so that "top := bottom - 3" leaves a bar three pixels high.
    const int left = bar.x();
    const int right = bar.x() + bar.width() - 2;
    const int bottom = bar.y() + bar.height();
    // For a 16-pixel glyph at offset 0 with extraX 0: left 0, right 14, bottom 16, giving a 14 x 3
    // bar on rows 13 to 15.
    return QRect(QPoint(left, bottom - 3), QSize(right - left, 3));
}

QIcon ColorButtonIcon(const QString& objectName, const QColor& color, int extraX)
{
    QPixmap pixmap = ToolbarGlyph(objectName);
    // An invalid colour leaves the glyph without a bar.
    if (color.isValid()) {
        QPainter painter(&pixmap);
        painter.fillRect(ColorBarRect(QRect(0, 0, kGlyphSize, kGlyphSize), QPoint(0, 0), extraX), color);
    }
    return QIcon(pixmap);
}

}  // namespace html
