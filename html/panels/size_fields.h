#pragma once

// The frame shared by the panels showing the properties of one table or one cell: the engine and
// call state they work with, the "Size" group (width and height fields, each with its unit menu),
// reading the current element's values in one engine call and collecting the writes in order.

#include "html/panels/panel_parts.h"
#include "html/table_commands.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QSpinBox;

namespace html {

class Engine;
struct CallState;

class SizedPropertiesPanel : public SidePanel {
public:
    using SidePanel::SidePanel;

    // The engine holding the element and the call state. Until bound the panel neither reads nor
    // writes anything.
    void Bind(Engine* engine, CallState* state);

protected:
    // Adds the "Size" group: fields named <kind>WidthNum and <kind>HeightNum captioned
    // "<kind> width:" and "<kind> height:", each followed by its unit menu (<kind>WidthNumMode,
    // <kind>HeightNumMode) whose entries are named widthEntries and heightEntries.
    void AddSizeFields(const QString& kind, const QStringList& widthEntries, const QStringList& heightEntries);
    // The size fields and their unit buttons, in that order.
    QList<QWidget*> SizeWidgets() const;
    // Shows the "width" and "height" of values.
    void ShowSizeValues(const QVariantMap& values);
    // Both sizes back to "0 px".
    void ResetSizeValues();
    // Appends the writes of "width" and "height".
    void AddSizeWrites(AttributeWrites& writes) const;
    // Reads the current element's values with read (SelectedTableProperties, CaretCellProperties):
    // reset() when there is none, show(values) otherwise. Returns the element's uniqueID, empty
    // when none is shown. An engine failure leaves the panel as it is and returns empty.
    QString FillFrom(QVariantMap (*read)(Engine&), const std::function<void()>& reset,
                     const std::function<void(const QVariantMap&)>& show);

    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
    QSpinBox* width_ = nullptr;
    UnitMenu widthMode_;
    QSpinBox* height_ = nullptr;
    UnitMenu heightMode_;
};

}  // namespace html
