#pragma once

#include "html/panels/color_controls.h"
#include "html/panels/panel_parts.h"

class QAction;
class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace html {

// The "Cell Properties" panel: size with units, horizontal and vertical alignment and background
// colour of the cell around the caret. Everything is disabled until a cell is current.
class CellPropertiesPanel : public SidePanel {
    Q_OBJECT

public:
    explicit CellPropertiesPanel(QWidget* parent = nullptr);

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
    ColorChooser chooser_;
    QSpinBox* width_ = nullptr;
    UnitMenu widthMode_;
    QSpinBox* height_ = nullptr;
    UnitMenu heightMode_;
    QComboBox* horizontal_ = nullptr;
    QComboBox* vertical_ = nullptr;
    ColorSwatchButton* background_ = nullptr;
    QAction* update_ = nullptr;
};

}  // namespace html
