/*
 * Gives table and cell property panels their shared size group and read cycle. Bind stores the
 * engine and call state. AddSizeFields puts width and height spin edits, each with a unit menu,
 * into the SidePanel grid. ShowSizeValues, ResetSizeValues and AddSizeWrites move sizes between
 * those fields and attribute values. FillFrom runs one caller-given read and chooses reset or show
 * from its result.
 */
#include "html/panels/size_fields.h"

#include "common/error.h"

#include <QSpinBox>
#include <QToolButton>

namespace html {

// Only stores the pointers; FillFrom and the subclasses' writers check them before any engine
// call.
void SizedPropertiesPanel::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

void SizedPropertiesPanel::AddSizeFields(const QString& kind, const QStringList& widthEntries,
                                         const QStringList& heightEntries)
{
    QWidget* content = Content();
    AddHeading(QStringLiteral("Size"));
    // Both fields start at 0 px within 0..1000; a number outside that range can still be shown as
    // text, but the value is left unchanged.
    width_ = SpinEdit(kind + QStringLiteral("WidthNum"), 0, 1000, 0, QStringLiteral(" px"), content);
    widthMode_ = MakeUnitMenu(kind + QStringLiteral("WidthNumMode"), widthEntries, content);
    height_ = SpinEdit(kind + QStringLiteral("HeightNum"), 0, 1000, 0, QStringLiteral(" px"), content);
    heightMode_ = MakeUnitMenu(kind + QStringLiteral("HeightNumMode"), heightEntries, content);
    // Each AddField takes the next grid row, so width comes before height, and the unit button
    // sits in the third column.
    AddField(kind + QStringLiteral(" width:"), width_, widthMode_.button);
    AddField(kind + QStringLiteral(" height:"), height_, heightMode_.button);
}

QList<QWidget*> SizedPropertiesPanel::SizeWidgets() const
{
    return {width_, widthMode_.button, height_, heightMode_.button};
}

void SizedPropertiesPanel::ShowSizeValues(const QVariantMap& values)
{
    // A missing key reaches ShowSizeValue as an empty string; that path only ever sets the Percent
    // or Pixels unit, never None.
    ShowSizeValue(width_, values.value(QStringLiteral("width")).toString());
    ShowSizeValue(height_, values.value(QStringLiteral("height")).toString());
}

void SizedPropertiesPanel::ResetSizeValues()
{
    // The unit is set first so that SetFieldText can strip it: "0 px" ends with the suffix " px",
    // leaving "0", which becomes the value before the full text is shown.
    for (QSpinBox* size : {width_, height_}) {
        SetSizeUnit(size, SizeUnit::Pixels);
        SetFieldText(size, QStringLiteral("0 px"));
    }
}

void SizedPropertiesPanel::AddSizeWrites(AttributeWrites& writes) const
{
    writes.append({QStringLiteral("width"), SizeValueOf(width_)});
    writes.append({QStringLiteral("height"), SizeValueOf(height_)});
}

QString SizedPropertiesPanel::FillFrom(QVariantMap (*read)(Engine&), const std::function<void()>& reset,
                                       const std::function<void(const QVariantMap&)>& show)
{
    // An unbound panel calls neither reset nor show.
    if (!engine_)
        return QString();
    try {
        const QVariantMap values = read(*engine_);
        // An empty map means there is no current element.
        if (values.isEmpty()) {
            reset();
            return QString();
        }
        show(values);
        // A map without "uid" returns empty even though its values were shown.
        return values.value(QStringLiteral("uid")).toString();
    } catch (const common::Error&) {
        return QString();
    }
}

}  // namespace html
