#pragma once

#include "html/panels/color_controls.h"
#include "html/panels/size_fields.h"

#include <QVariantMap>

class QAction;
class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace html {

// The "Cell Properties" panel: size with units, horizontal and vertical alignment and background
// colour of the cell around the caret. Everything is disabled until a cell is current.
class CellPropertiesPanel : public SizedPropertiesPanel {
    Q_OBJECT

public:
    // Bind gives it the engine holding the cells and the call state. The panel fills itself each
    // time it is shown.
    explicit CellPropertiesPanel(QWidget* parent = nullptr);

    // Reads the cell around the caret in one engine call and shows it (ShowCellValues), or resets
    // the panel when the caret is in no cell (ResetCellFields). Returns the cell's uniqueID, empty
    // when none is shown. An engine failure leaves the panel as it is and returns empty.
    QString FillCell();
    // Shows a cell's values (width, height, align, vAlign, bgColor as the engine's
    // caretCellProperties gives them) and enables the fields. Throws common::Error for a
    // background colour whose digits are not hexadecimal, after showing the rest.
    void ShowCellValues(const QVariantMap& values);
    // No cell is current: every field disabled and reset, the colour white.
    void ResetCellFields();

    QScrollArea* cellPropertiesScroller() const { return Client(); }
    QSpinBox* CellWidthNum() const { return width_; }
    QToolButton* CellWidthNumMode() const { return widthMode_.button; }
    const UnitMenu& CellWidthUnits() const { return widthMode_; }  // TBXItem9, TBXItem11, TBXItem12
    QSpinBox* CellHeightNum() const { return height_; }
    QToolButton* CellHeightNumMode() const { return heightMode_.button; }
    const UnitMenu& CellHeightUnits() const { return heightMode_; }  // TBXItem13, TBXItem14, TBXItem15
    QComboBox* CellHorizontal() const { return horizontal_; }
    QComboBox* CellVertical() const { return vertical_; }
    ColorSwatchButton* Cellbackgroundcolor() const { return background_; }
    QToolBar* UpdateCellDockBtn() const { return ApplyBar(); }
    QAction* UpdateCellBtn() const { return update_; }

    // The colour dialog behind the background colour button.
    void SetColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }

public slots:
    void cellPropertiesScrollerResize();
    void TBXItem9Click();
    void TBXItem11Click();
    void TBXItem12Click();
    void TBXItem13Click();
    void TBXItem14Click();
    void TBXItem15Click();
    void CellbackgroundcolorClick();
    void UpdateCellBtnClick();

private:
    // Every field the panel enables and disables as a whole, its size fields included.
    QList<QWidget*> Fields() const;
    void SetFieldsEnabled(bool enabled);

    ColorChooser chooser_;
    QComboBox* horizontal_ = nullptr;
    QComboBox* vertical_ = nullptr;
    ColorSwatchButton* background_ = nullptr;
    QAction* update_ = nullptr;
};

}  // namespace html
