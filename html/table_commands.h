#pragma once

// The rules of the table commands and panels that need no engine: the mark-up of a new table, the
// size values the property panels write and show, the alignment names written by list position,
// and the way the panels' fields take a text. The DOM work itself is in the engine script
// (resources/tables.js), one call per command.

#include <QString>
#include <QStringList>

class QAbstractSpinBox;
class QComboBox;
class QSpinBox;

namespace html {

// The alignment values written for the panels' lists, by position. The lists' displayed texts may
// be translated; these never are.
const QStringList& HorzAlignValues();  // "Left", "Center", "Right"
const QStringList& VertAlignValues();  // "Top", "Middle", "Bottom"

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

// The value written for a list: names[selected index] when the list shows a text, empty when it
// shows none. Throws common::Error when the list shows a text but its index is outside names.
QString AlignValueOf(const QComboBox* list, const QStringList& names);

// Puts text into a spin edit's field as it stands (also an empty text or one that is no number);
// a number within the field's range also becomes its value.
void SetFieldText(QAbstractSpinBox* field, const QString& text);

// Shows a size attribute in a size field by SizeDisplayOf, unit included.
void ShowSizeValue(QSpinBox* field, const QString& value);

// The value a size field writes, by SizeValueText with the field's current unit.
QString SizeValueOf(const QSpinBox* field);

}  // namespace html
