#pragma once

#include "html/panels/panel_parts.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;

namespace html {

// The "Insert Table" panel: the new table's size and border, and the split button inserting it
// with one of three widths.
class InsertTablePanel : public SidePanel {
    Q_OBJECT

public:
    explicit InsertTablePanel(QWidget* parent = nullptr);

    QSpinBox* TableRowsNum() const { return rows_; }
    QSpinBox* TableColsNum() const { return cols_; }
    QCheckBox* TableShowBorder() const { return showBorder_; }

    QToolBar* InsertTableDockBtn() const { return ApplyBar(); }
    // The split button: its button part inserts a table without width, its menu offers the widths.
    QAction* TBXSubmenuItem3() const { return insert_; }
    QMenu* InsertTableMenu() const { return menu_; }
    QAction* TBXItem1() const { return fullWidth_; }     // "100% Width"
    QSpinBox* tableWidth() const { return width_; }      // "&Exact Size:"
    QLabel* tableWidthCaption() const { return widthCaption_; }
    QAction* TBXItem2() const { return autoWidth_; }     // "Auto Width"

public slots:
    void TBXPageScroller2Resize();
    void TBXSubmenuItem3Click();
    void TBXItem1Click();
    void tableWidthAcceptText();
    void TBXItem2Click();

private:
    QSpinBox* rows_ = nullptr;
    QSpinBox* cols_ = nullptr;
    QCheckBox* showBorder_ = nullptr;
    QAction* insert_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* fullWidth_ = nullptr;
    QSpinBox* width_ = nullptr;
    QLabel* widthCaption_ = nullptr;
    QAction* autoWidth_ = nullptr;
};

}  // namespace html
