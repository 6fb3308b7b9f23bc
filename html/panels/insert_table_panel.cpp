/*
 * Builds the panel that inserts a new table: row and column counts, a border check box and a split
 * button whose menu offers "100% Width", an exact pixel width and "Auto Width". Every route ends
 * in InsertTableOfWidth with a width code: 0 from the button part and from "Auto Width", -100 from
 * "100% Width", and the pixel count from the exact size. The counts are parsed first; a bad count
 * goes to report_ (an error box unless SetErrorReport replaced it). The markup from NewTableMarkup
 * is passed to InsertNewTable with the call state's ShowBorders.
 */
#include "html/panels/insert_table_panel.h"

#include "common/error.h"
#include "common/message_box.h"
#include "html/call_state.h"
#include "html/engine.h"
#include "html/document_files.h"
#include "html/table_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace html {

InsertTablePanel::InsertTablePanel(QWidget* parent)
    : SidePanel(QStringLiteral("InsertTable"), QStringLiteral("Insert Table"), QStringLiteral("TBXPageScroller2"), parent),
      report_([](const QString& text) { common::ShowMessageBox(text, common::MessageKind::Error, common::MessageButton::Ok); })
{
    QWidget* content = Content();

    AddHeading(QStringLiteral("Table size"));
    // Both counts run from 1 to 100 and start at 4.
    rows_ = SpinEdit(QStringLiteral("TableRowsNum"), 1, 100, 4, QString(), content);
    cols_ = SpinEdit(QStringLiteral("TableColsNum"), 1, 100, 4, QString(), content);
    AddField(QStringLiteral("Rows:"), rows_);
    AddField(QStringLiteral("Cols:"), cols_);

    AddHeading(QStringLiteral("Border"));
    showBorder_ = new QCheckBox(QStringLiteral("Show Border"), content);
    showBorder_->setObjectName(QStringLiteral("TableShowBorder"));
    AddWide(showBorder_);

    insert_ = AddApplyBar(QStringLiteral("InsertTableDockBtn"), QStringLiteral("TBXSubmenuItem3"),
                          QStringLiteral("Insert Table"));
    menu_ = new QMenu(this);
    fullWidth_ = menu_->addAction(QStringLiteral("100% Width"));
    fullWidth_->setObjectName(QStringLiteral("TBXItem1"));

    // "&Exact Size:" is an edit inside the menu: its caption, then the width in pixels.
    auto* exact = new QWidget(menu_);
    auto* exactLayout = new QHBoxLayout(exact);
    exactLayout->setContentsMargins(6, 2, 6, 2);
    // The width runs from 1 to 1000 pixels and starts at 200.
    width_ = SpinEdit(QStringLiteral("tableWidth"), 1, 1000, 200, QStringLiteral(" px"), exact);
    widthCaption_ = new QLabel(QStringLiteral("&Exact Size:"), exact);
    widthCaption_->setBuddy(width_);
    exactLayout->addWidget(widthCaption_);
    exactLayout->addWidget(width_, 1);
    auto* exactItem = new QWidgetAction(menu_);
    exactItem->setDefaultWidget(exact);
    menu_->addAction(exactItem);

    autoWidth_ = menu_->addAction(QStringLiteral("Auto Width"));
    autoWidth_->setObjectName(QStringLiteral("TBXItem2"));
    insert_->setMenu(menu_);
    // As a menu button, the button part inserts at once and its arrow opens the widths; if the
    // toolbar gives no tool button, the default popup mode stays.
    if (auto* button = qobject_cast<QToolButton*>(InsertTableDockBtn()->widgetForAction(insert_)))
        button->setPopupMode(QToolButton::MenuButtonPopup);

    connect(insert_, &QAction::triggered, this, &InsertTablePanel::TBXSubmenuItem3Click);
    connect(fullWidth_, &QAction::triggered, this, &InsertTablePanel::TBXItem1Click);
    connect(autoWidth_, &QAction::triggered, this, &InsertTablePanel::TBXItem2Click);
    // The menu is closed before the insert, so it does not stay open over the document.
    OnTextAccepted(width_, this, [this] {
        menu_->close();
        tableWidthAcceptText();
    });
    connect(this, &SidePanel::ClientResized, this, &InsertTablePanel::TBXPageScroller2Resize);
    FinishLayout();
}

void InsertTablePanel::TBXPageScroller2Resize()
{
    CentreApplyBar();
}

void InsertTablePanel::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

void InsertTablePanel::InsertTableOfWidth(int widthCode)
{
    // The state is needed as well as the engine, because ShowBorders is read from it.
    if (!engine_ || !state_)
        return;
    // The counts are read before anything touches the document, so a count that is no number is
    // reported and nothing is inserted.
    int rows = 0;
    int cols = 0;
    try {
        // The spin boxes' text is parsed, not value(), so text the parse rejects is reported.
        rows = WholeNumberOf(rows_->text());
        cols = WholeNumberOf(cols_->text());
    } catch (const common::Error& error) {
        if (report_)
            report_(error.text());
        return;
    }
    const QString markup = NewTableMarkup(rows, cols, widthCode, showBorder_->isChecked());
    try {
        // A throw here skips FocusPage.
        InsertNewTable(*engine_, markup, state_->ShowBorders);
        engine_->FocusPage();
    } catch (const common::Error&) {
        // An engine failure ends the command without a word.
    }
}

void InsertTablePanel::TBXSubmenuItem3Click()
{
    // The button part inserts with code 0, the same as "Auto Width".
    InsertTableOfWidth(0);
}

void InsertTablePanel::TBXItem1Click()
{
    // -100 is the width code for "100% Width".
    InsertTableOfWidth(-100);
}

void InsertTablePanel::tableWidthAcceptText()
{
    // The text includes the " px" suffix, so "200 px" passes through PixelTextToInt to give the
    // code 200.
    InsertTableOfWidth(PixelTextToInt(width_->text()));
}

void InsertTablePanel::TBXItem2Click()
{
    InsertTableOfWidth(0);
}

}  // namespace html
