/*
 * Builds the mark-up of a new table, converts between a size field's text and an attribute value,
 * finds alignment positions, and forwards each table command to the engine as one named
 * engine.Call. The panels' attribute writes are flattened into a list of name and value pairs
 * before they go to the engine.
 */
#include "html/table_commands.h"

#include "common/error.h"
#include "html/engine.h"

#include <QVariant>

namespace html {

const QStringList& HorzAlignNames()
{
    static const QStringList names{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
    return names;
}

const QStringList& VertAlignNames()
{
    static const QStringList names{QStringLiteral("Top"), QStringLiteral("Middle"), QStringLiteral("Bottom")};
    return names;
}

// Example: 2 rows, 3 columns, widthCode -50 and border set give border="1" width="50%" and two
// rows of three cells. The widthCode is negated as qint64, so even the most negative int gives a
// positive percent.
QString NewTableMarkup(int rows, int cols, int widthCode, bool border)
{
    QString markup = QStringLiteral("<table cellpadding=\"2\" cellspacing=\"0\"");
    markup += border ? QStringLiteral(" border=\"1\"") : QStringLiteral(" border=\"0\"");
    if (widthCode > 0)
        markup += QStringLiteral(" width=\"%1\"").arg(widthCode);
    else if (widthCode < 0)
        markup += QStringLiteral(" width=\"%1%\"").arg(-static_cast<qint64>(widthCode));
    markup += QLatin1Char('>');
    // One row is built once and appended rows times, so zero rows or zero columns still give a
    // closed table element.
    QString row = QStringLiteral("<tr>");
    for (int c = 0; c < cols; ++c)
        row += QStringLiteral("<td>&nbsp;</td>");
    row += QStringLiteral("</tr>");
    for (int r = 0; r < rows; ++r)
        markup += row;
    markup += QStringLiteral("</table>");
    return markup;
}

// toInt fails on empty text, on text that is not digits and on values outside int's range. The
// error message quotes the text as given, not the trimmed text.
int WholeNumberOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw common::Error(common::FormatText(QStringLiteral("'%s' is not a valid integer value"), {text}));
    return value;
}

// Example: "50 %" with unit "%" loses " %" to give "50", then gets "%" back as "50%". With unit
// "px", "200 px" becomes "200".
QString SizeValueText(const QString& text, const QString& unit)
{
    QString value = text;
    if (unit.isEmpty())
        value.remove(QLatin1Char(' '));
    else
        value.remove(QStringLiteral(" ") + unit, Qt::CaseInsensitive);
    // An empty field takes the attribute's value away, whatever its unit: a bare "%" is no size.
    if (value.isEmpty())
        return value;
    if (unit == QStringLiteral("%"))
        value += QLatin1Char('%');
    return value;
}

SizeDisplay SizeDisplayOf(const QString& value)
{
    // Only the text before the first "%" is kept, so "80%" shows "80 %".
    const qsizetype percent = value.indexOf(QLatin1Char('%'));
    if (percent >= 0)
        return {QStringLiteral("%"), value.left(percent) + QStringLiteral(" %")};
    if (!value.isEmpty())
        return {QStringLiteral("px"), value + QStringLiteral(" px")};
    return {QStringLiteral("px"), QString()};
}

int AlignIndexOf(const QString& value, const QStringList& names)
{
    // A linear search through names; value is compared whole, so a name that only contains it does
    // not match.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

// Each write becomes a two-element list, name first, so the engine receives one list of pairs in
// the order they were written.
QVariantList WritesArgument(const AttributeWrites& writes)
{
    QVariantList list;
    for (const AttributeWrite& write : writes)
        list.append(QVariant(QVariantList{write.name, write.value}));
    return list;
}

}  // namespace

void InsertNewTable(Engine& engine, const QString& markup, bool showGuides)
{
    engine.Call(QStringLiteral("insertNewTable"), {markup, showGuides});
}

void InsertRow(Engine& engine, bool showGuides)
{
    engine.Call(QStringLiteral("insertRow"), {showGuides});
}

void DeleteRow(Engine& engine)
{
    engine.Call(QStringLiteral("deleteRow"));
}

void InsertColumn(Engine& engine, bool showGuides)
{
    engine.Call(QStringLiteral("insertColumn"), {showGuides});
}

void DeleteColumn(Engine& engine)
{
    engine.Call(QStringLiteral("deleteColumn"));
}

void InsertCell(Engine& engine, bool showGuides)
{
    engine.Call(QStringLiteral("insertCell"), {showGuides});
}

void DeleteCell(Engine& engine)
{
    engine.Call(QStringLiteral("deleteCell"));
}

void MergeCells(Engine& engine)
{
    engine.Call(QStringLiteral("mergeCells"));
}

void SplitCell(Engine& engine, bool showGuides)
{
    engine.Call(QStringLiteral("splitCell"), {showGuides});
}

QVariantMap SelectedTableProperties(Engine& engine)
{
    return engine.Call(QStringLiteral("selectedTableProperties")).toMap();
}

QVariantMap CaretCellProperties(Engine& engine)
{
    return engine.Call(QStringLiteral("caretCellProperties")).toMap();
}

void UpdateSelectedTable(Engine& engine, const AttributeWrites& writes, bool showGuides)
{
    engine.Call(QStringLiteral("updateSelectedTable"), {WritesArgument(writes), showGuides});
}

void UpdateCaretCell(Engine& engine, const AttributeWrites& writes)
{
    engine.Call(QStringLiteral("updateCaretCell"), {QVariant(WritesArgument(writes))});
}

}  // namespace html
