#pragma once

#include "html/panels/size_fields.h"

#include <QVariantMap>

class QAction;
class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace html {

// The "Table Properties" panel: size with units, alignment, border, cell margin and spacing of the
// table selected as an object. Everything is disabled until a table is current.
class TablePropertiesPanel : public SizedPropertiesPanel {
    Q_OBJECT

public:
    // Bind gives it the engine holding the tables and the call state holding ShowBorders. The
    // panel fills itself each time it is shown.
    explicit TablePropertiesPanel(QWidget* parent = nullptr);

    // Reads the table selected as an object in one engine call and shows it (ShowTableValues), or
    // resets the panel when no table is selected (ResetTableFields). Returns the table's uniqueID,
    // empty when none is shown. An engine failure leaves the panel as it is and returns empty.
    QString FillTable();
    // Shows a table's values (width, height, align, border, cellPadding, cellSpacing as the
    // engine's selectedTableProperties gives them) and enables the fields.
    void ShowTableValues(const QVariantMap& values);
    // No table is current: every field disabled and reset.
    void ResetTableFields();

    QScrollArea* TablePropertiesScroller() const { return Client(); }
    QSpinBox* TableWidthNum() const { return width_; }
    QToolButton* TableWidthNumMode() const { return widthMode_.button; }
    const UnitMenu& TableWidthUnits() const { return widthMode_; }  // TBXItem6, TBXItem7, TBXItem8
    QSpinBox* TableHeightNum() const { return height_; }
    QToolButton* TableHeightNumMode() const { return heightMode_.button; }
    const UnitMenu& TableHeightUnits() const { return heightMode_; }  // TBXItem3, TBXItem4, TBXItem5
    QComboBox* TableAlign() const { return align_; }
    QToolButton* tableBorder() const { return border_; }
    QSpinBox* TableCellMargin() const { return margin_; }
    QSpinBox* TableCellSpacing() const { return spacing_; }
    QToolBar* UpdateTableDockBtn() const { return ApplyBar(); }
    QAction* UpdateTableBtn() const { return update_; }

public slots:
    void TablePropertiesScrollerResize();
    void TBXItem6Click();
    void TBXItem7Click();
    void TBXItem8Click();
    void TBXItem3Click();
    void TBXItem4Click();
    void TBXItem5Click();
    void UpdateTableBtnClick();

private:
    void SetFieldsEnabled(bool enabled);

    QComboBox* align_ = nullptr;
    QToolButton* border_ = nullptr;
    QSpinBox* margin_ = nullptr;
    QSpinBox* spacing_ = nullptr;
    QAction* update_ = nullptr;
};

}  // namespace html
