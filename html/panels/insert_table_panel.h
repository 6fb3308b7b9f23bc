#pragma once

#include "html/panels/panel_parts.h"

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;

namespace html {

class Engine;
struct CallState;

// The "Insert Table" panel: the new table's size and border, and the split button inserting it
// with one of three widths.
class InsertTablePanel : public SidePanel {
    Q_OBJECT

public:
    explicit InsertTablePanel(QWidget* parent = nullptr);

    // The engine the tables go into and the call state holding ShowBorders. Until bound the
    // insert commands do nothing.
    void Bind(Engine* engine, CallState* state);
    // Shows the text of a row or column count that is no whole number; by default an error box.
    void SetErrorReport(std::function<void(const QString&)> report) { report_ = std::move(report); }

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
    // Inserts a table of the panel's size and border with the width code (see NewTableMarkup).
    void InsertTableOfWidth(int widthCode);

    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
    std::function<void(const QString&)> report_;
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
