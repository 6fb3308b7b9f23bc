#include "html/panels/table_toolbar.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/panels/panel_icons.h"

#include <QAction>

namespace html {

TableToolbar::TableToolbar(QWidget* parent) : QToolBar(QStringLiteral("Table"), parent)
{
    setObjectName(QStringLiteral("TableToolbar"));
    setIconSize(QSize(kGlyphSize, kGlyphSize));

    showBorder_ = AddButton(QStringLiteral("ShowBorderBtn"), QStringLiteral("Show Border"), &TableToolbar::ShowBorderBtnClick);
    // The button checks itself on click; its new check is the guide-border setting.
    showBorder_->setCheckable(true);
    addSeparator();
    insertRow_ = AddButton(QStringLiteral("InsertRowBtn"), QStringLiteral("Insert Row"), &TableToolbar::InsertRowBtnClick);
    deleteRow_ = AddButton(QStringLiteral("DeleteRowBtn"), QStringLiteral("Delete Row"), &TableToolbar::DeleteRowBtnClick);
    insertColumn_ = AddButton(QStringLiteral("InsertColumnBtn"), QStringLiteral("Insert Column"),
                              &TableToolbar::InsertColumnBtnClick);
    deleteColumn_ = AddButton(QStringLiteral("deleteColumnBtn"), QStringLiteral("Delete Column"),
                              &TableToolbar::deleteColumnBtnClick);
    insertCell_ = AddButton(QStringLiteral("InsertCellBtn"), QStringLiteral("Insert Cell"), &TableToolbar::InsertCellBtnClick);
    deleteCell_ = AddButton(QStringLiteral("DeleteCellBtn"), QStringLiteral("Delete Cell"), &TableToolbar::DeleteCellBtnClick);
    addSeparator();
    merge_ = AddButton(QStringLiteral("MergeBtn"), QStringLiteral("Merge Cells"), &TableToolbar::MergeBtnClick);
    split_ = AddButton(QStringLiteral("SplitBtn"), QStringLiteral("Split Cell"), &TableToolbar::SplitBtnClick);
    addSeparator();
    // These two toggle panels that the window owns; the window binds them (BindPanelButton).
    table_ = AddButton(QStringLiteral("TableBtn"), QStringLiteral("Table Properties"));
    cell_ = AddButton(QStringLiteral("CellBtn"), QStringLiteral("Cell properties"));
    table_->setCheckable(true);
    cell_->setCheckable(true);
}

QAction* TableToolbar::AddButton(const QString& name, const QString& hint, void (TableToolbar::*handler)())
{
    QAction* action = addAction(ToolbarIcon(name), hint);
    action->setObjectName(name);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

void TableToolbar::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

void TableToolbar::RunCommand(const QString& name, bool withGuides)
{
    if (!engine_ || !state_)
        return;
    try {
        // New cells get the cell guide while guides are wanted, whatever their table's border,
        // until the next refresh of the guides.
        if (withGuides)
            engine_->Call(name, {state_->ShowBorders});
        else
            engine_->Call(name);
    } catch (const common::Error&) {
        // The caret outside a table or a failing engine ends the command without a word.
    }
}

void TableToolbar::ShowBorderBtnClick()
{
    if (!state_)
        return;
    state_->ShowBorders = showBorder_->isChecked();
    if (!engine_)
        return;
    try {
        RefreshTableBorders(*engine_, state_->ShowBorders);
    } catch (const common::Error&) {
    }
}

void TableToolbar::InsertRowBtnClick() { RunCommand(QStringLiteral("insertRow"), true); }
void TableToolbar::DeleteRowBtnClick() { RunCommand(QStringLiteral("deleteRow"), false); }
void TableToolbar::InsertColumnBtnClick() { RunCommand(QStringLiteral("insertColumn"), true); }
void TableToolbar::deleteColumnBtnClick() { RunCommand(QStringLiteral("deleteColumn"), false); }
void TableToolbar::InsertCellBtnClick() { RunCommand(QStringLiteral("insertCell"), true); }
void TableToolbar::DeleteCellBtnClick() { RunCommand(QStringLiteral("deleteCell"), false); }
void TableToolbar::MergeBtnClick() { RunCommand(QStringLiteral("mergeCells"), false); }
void TableToolbar::SplitBtnClick() { RunCommand(QStringLiteral("splitCell"), true); }

}  // namespace html
