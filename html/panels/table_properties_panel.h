#pragma once

#include "html/panels/panel_parts.h"

class QAction;
class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace html {

// The "Table Properties" panel: size with units, alignment, border, cell margin and spacing of the
// table selected as an object. Everything is disabled until a table is current.
class TablePropertiesPanel : public SidePanel {
    Q_OBJECT

public:
    explicit TablePropertiesPanel(QWidget* parent = nullptr);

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
    QSpinBox* width_ = nullptr;
    UnitMenu widthMode_;
    QSpinBox* height_ = nullptr;
    UnitMenu heightMode_;
    QComboBox* align_ = nullptr;
    QToolButton* border_ = nullptr;
    QSpinBox* margin_ = nullptr;
    QSpinBox* spacing_ = nullptr;
    QAction* update_ = nullptr;
};

}  // namespace html
