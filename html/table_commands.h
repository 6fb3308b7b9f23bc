#pragma once

// Tables: the mark-up of a new table, the size values and alignment names the property panels
// write and show, and the engine calls of the table commands and panels. The DOM work itself is in
// the engine script (resources/tables.js), one call per command; the functions here give each call
// its types. Every engine call throws common::Error on an engine failure.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace html {

class Engine;

// The alignment values written for the panels' lists, by position; the lists show the same words
// as their items. The displayed items may be translated; these never are.
const QStringList& HorzAlignNames();  // "Left", "Center", "Right": TableAlign, CellHorizontal
const QStringList& VertAlignNames();  // "Top", "Middle", "Bottom": CellVertical

// The mark-up of a new table, with no white space between tags: rows x cols cells each holding a
// non-breaking space, cell padding 2, spacing 0, border 1 or 0, and a width from widthCode: above 0
// a width in pixels, below 0 its absolute value in percent, 0 no width attribute.
QString NewTableMarkup(int rows, int cols, int widthCode, bool border);

// A whole number from a field's text (blanks around it allowed). Throws common::Error naming the
// text when it is not one.
int WholeNumberOf(const QString& text);

// The value a size field writes: every blank followed by the unit taken out (ignoring case; with
// no unit every blank), and "%" appended for the unit "%". "200 px" gives "200", "50 %" gives
// "50%", "" gives "".
QString SizeValueText(const QString& text, const QString& unit);

// How a size attribute is shown: its unit ("px" or "%") and the field's text. "80%" shows
// "80 %" with "%", "200" shows "200 px" with "px", nothing shows an empty text with "px".
struct SizeDisplay {
    QString unit;
    QString text;
};
SizeDisplay SizeDisplayOf(const QString& value);

// The position of value among names, ignoring case; -1 when it is not there.
int AlignIndexOf(const QString& value, const QStringList& names);

// One attribute a property panel writes; an empty value takes the attribute away.
struct AttributeWrite {
    QString name;
    QString value;
};
using AttributeWrites = QList<AttributeWrite>;

// Puts markup (see NewTableMarkup) in at the caret, in place of any selected text; nothing goes in
// while an object is selected. The guide borders are then redrawn for every table, shown when
// showGuides is set.
void InsertNewTable(Engine& engine, const QString& markup, bool showGuides);

// The structure commands of the Table toolbar, on the cell around the caret; each does nothing
// when the caret is in no table (no cell). New cells get the cell guide when showGuides is set,
// whatever their table's border, until the guides are next refreshed.
void InsertRow(Engine& engine, bool showGuides);     // a copy of the caret's row below it, emptied
void DeleteRow(Engine& engine);                      // the table goes with its last row
void InsertColumn(Engine& engine, bool showGuides);  // right of the caret cell's last column
void DeleteColumn(Engine& engine);                   // the caret cell's last column
void InsertCell(Engine& engine, bool showGuides);    // one cell right of the caret cell
void DeleteCell(Engine& engine);                     // the caret cell
void MergeCells(Engine& engine);                     // the caret cell takes in the cell to its right
void SplitCell(Engine& engine, bool showGuides);     // a new cell beside the caret cell

// What the Table Properties panel shows of the table selected as an object: uid, width, height,
// align, border, cellPadding and cellSpacing, each as the attribute's text. Empty when no table is
// selected as an object.
QVariantMap SelectedTableProperties(Engine& engine);

// What the Cell Properties panel shows of the cell around the caret: uid, width, height, align,
// vAlign and bgColor. Empty when the caret is in no cell.
QVariantMap CaretCellProperties(Engine& engine);

// Writes on the table selected as an object, in order; nothing happens when none is. The guide
// borders are redrawn (shown when showGuides is set) as soon as the border is written.
void UpdateSelectedTable(Engine& engine, const AttributeWrites& writes, bool showGuides);

// Writes on the cell around the caret, in order; nothing happens when the caret is in no cell.
void UpdateCaretCell(Engine& engine, const AttributeWrites& writes);

}  // namespace html
