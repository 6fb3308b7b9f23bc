#include "html/table_commands.h"

#include "common/error.h"
#include "html/panels/panel_parts.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>

namespace html {

const QStringList& HorzAlignValues()
{
    static const QStringList names{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
    return names;
}

const QStringList& VertAlignValues()
{
    static const QStringList names{QStringLiteral("Top"), QStringLiteral("Middle"), QStringLiteral("Bottom")};
    return names;
}

QString NewTableMarkup(int rows, int cols, int widthCode, bool border)
{
    QString markup = QStringLiteral("<table cellpadding=\"2\" cellspacing=\"0\"");
    markup += border ? QStringLiteral(" border=\"1\"") : QStringLiteral(" border=\"0\"");
    if (widthCode > 0)
        markup += QStringLiteral(" width=\"%1\"").arg(widthCode);
    else if (widthCode < 0)
        markup += QStringLiteral(" width=\"%1%\"").arg(-static_cast<qint64>(widthCode));
    markup += QLatin1Char('>');
    QString row = QStringLiteral("<tr>");
    for (int c = 0; c < cols; ++c)
        row += QStringLiteral("<td>&nbsp;</td>");
    row += QStringLiteral("</tr>");
    for (int r = 0; r < rows; ++r)
        markup += row;
    markup += QStringLiteral("</table>");
    return markup;
}

int WholeNumberOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw common::Error(common::FormatText(QStringLiteral("'%s' is not a valid integer value"), {text}));
    return value;
}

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
    const qsizetype percent = value.indexOf(QLatin1Char('%'));
    if (percent >= 0)
        return {QStringLiteral("%"), value.left(percent) + QStringLiteral(" %")};
    if (!value.isEmpty())
        return {QStringLiteral("px"), value + QStringLiteral(" px")};
    return {QStringLiteral("px"), QString()};
}

int AlignIndexOf(const QString& value, const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString AlignValueOf(const QComboBox* list, const QStringList& names)
{
    if (list->currentText().isEmpty())
        return QString();
    const int index = list->currentIndex();
    if (index < 0 || index >= names.size())
        throw common::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return names[index];
}

void SetFieldText(QAbstractSpinBox* field, const QString& text)
{
    if (auto* spin = qobject_cast<QSpinBox*>(field)) {
        QString number = text;
        if (!spin->suffix().isEmpty() && number.endsWith(spin->suffix()))
            number.chop(spin->suffix().size());
        bool ok = false;
        const int value = number.trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            const QSignalBlocker blocker(spin);
            spin->setValue(value);
        }
    }
    // The field's validator would put the unit back into an empty text; the text is shown as it
    // is, and the validator takes over again with the user's next key.
    if (auto* edit = field->findChild<QLineEdit*>()) {
        const QValidator* validator = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(text);
        edit->setValidator(validator);
    }
}

void ShowSizeValue(QSpinBox* field, const QString& value)
{
    const SizeDisplay display = SizeDisplayOf(value);
    SetSizeUnit(field, display.unit == QStringLiteral("%") ? SizeUnit::Percent : SizeUnit::Pixels);
    SetFieldText(field, display.text);
}

QString SizeValueOf(const QSpinBox* field)
{
    return SizeValueText(field->text(), SizeUnitText(SizeUnitOf(field)));
}

}  // namespace html
