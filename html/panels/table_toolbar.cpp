/*
 * Builds the Table toolbar's actions and routes each structure button to a table command run on
 * the bound engine. Nothing runs until Bind has set both the engine and the call state, and any
 * common::Error the engine throws is swallowed. The show-border button stores its check state in
 * the call state's ShowBorders before refreshing the borders, so later commands that take the
 * guide setting see the new value.
 */
#include "html/panels/table_toolbar.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/dom_helpers.h"
#include "html/panels/panel_icons.h"
#include "html/table_commands.h"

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

// The object name also selects the icon through ToolbarIcon. With no handler the action stays
// unconnected, as for the two panel buttons the window binds itself.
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

void TableToolbar::Run(void (*command)(Engine&, bool))
{
    // Both pointers are needed, because the guide setting is read from the call state.
    if (!engine_ || !state_)
        return;
    try {
        command(*engine_, state_->ShowBorders);
    } catch (const common::Error&) {
        // A failing engine ends the command without a word; outside a table it does nothing.
    }
}

void TableToolbar::Run(void (*command)(Engine&))
{
    // Also returns while the call state is unbound, so neither overload runs any command before
    // Bind.
    if (!engine_ || !state_)
        return;
    try {
        command(*engine_);
    } catch (const common::Error&) {
    }
}

void TableToolbar::ShowBorderBtnClick()
{
    // The check is stored even while no engine is bound, so the setting is already in place for
    // the commands that run once Bind is called.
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

// Each slot gets the Run overload that matches its command's signature, so only commands that take
// a bool receive ShowBorders.
void TableToolbar::InsertRowBtnClick() { Run(InsertRow); }
void TableToolbar::DeleteRowBtnClick() { Run(DeleteRow); }
void TableToolbar::InsertColumnBtnClick() { Run(InsertColumn); }
void TableToolbar::deleteColumnBtnClick() { Run(DeleteColumn); }
void TableToolbar::InsertCellBtnClick() { Run(InsertCell); }
void TableToolbar::DeleteCellBtnClick() { Run(DeleteCell); }
void TableToolbar::MergeBtnClick() { Run(MergeCells); }
void TableToolbar::SplitBtnClick() { Run(SplitCell); }

}  // namespace html
