/*
 * Builds the Selection panel: four location edits in a two-by-two grid and an "Update Selection"
 * toolbar, all disabled until the window calls SetLocationEnabled. The window puts the selection's
 * rectangle in with ShowLocation, which sets the edits with signals blocked. The user's numbers go
 * out only when the button runs UpdateSelectionBtnClick, which commits half-typed text and emits
 * UpdateSelectionRequested; the window then reads Location.
 */
#include "pixmend/panels/selection_panel.h"

#include "common/layout_store.h"
#include "pixmend/panels/panel_parts.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace pixmend {

namespace {

QSpinBox* LocationEdit(const QString& name, QWidget* parent)
{
    auto* edit = new RangeSpinBox(parent);
    edit->setObjectName(name);
    // Two edits share a row of a panel that may be 210 pixels wide when floating.
    edit->setMinimumWidth(44);
    // The range is symmetric, so width and height may be 0 or negative as well; a typed 12000
    // becomes 9999 when taken.
    edit->setRange(-SelectionPanel::kLimit, SelectionPanel::kLimit);
    edit->setValue(0);
    edit->setEnabled(false);
    return edit;
}

}  // namespace

SelectionPanel::SelectionPanel(QWidget* parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("SelectionPanel"));
    setWindowTitle(QStringLiteral("Selection"));

    auto* content = PanelContent(this);
    // The contents stop at 300 pixels wide however wide the dock area grows.
    content->setMaximumWidth(300);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPanelMargins);
    layout->addWidget(PanelHeading(QStringLiteral("Location"), content));

    // The captions end in a blank of their own, so a caption meets its edit; a narrow column keeps
    // the two pairs of a row apart.
    auto* grid = new QGridLayout;
    // Columns run caption 0, edit 1, gap 2, caption 3, edit 4; with no spacing, column 2's 4
    // pixels are the only space between the two pairs of a row.
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(2, 4);
    left_ = LocationEdit(QStringLiteral("LeftEdit"), content);
    top_ = LocationEdit(QStringLiteral("TopEdit"), content);
    width_ = LocationEdit(QStringLiteral("WidthEdit"), content);
    height_ = LocationEdit(QStringLiteral("HeightEdit"), content);
    AddLabelledEdit(grid, QStringLiteral("Left: "), left_, 0, 0);
    AddLabelledEdit(grid, QStringLiteral("Top: "), top_, 0, 3);
    AddLabelledEdit(grid, QStringLiteral("Width: "), width_, 1, 0);
    AddLabelledEdit(grid, QStringLiteral("Height: "), height_, 1, 3);
    layout->addLayout(grid);

    toolbarRow_ = new ApplyToolbarRow(this, QStringLiteral("TBXToolbar9"), content);
    toolbar_ = toolbarRow_->Toolbar();
    update_ = toolbar_->addAction(QStringLiteral("Update Selection"));
    update_->setObjectName(QStringLiteral("UpdateSelectionBtn"));
    // Like the edits, the button stays disabled until the window reports a selection.
    update_->setEnabled(false);
    toolbar_->adjustSize();
    toolbarRow_->setFixedHeight(toolbar_->height());
    layout->addStretch();
    layout->addWidget(toolbarRow_);
    connect(update_, &QAction::triggered, this, &SelectionPanel::UpdateSelectionBtnClick);

    setWidget(content);
    // The sizeHint height is read after setWidget, so it includes the grid and toolbar.
    common::SetPanelSizes(this, {kPanelWidth, sizeHint().height(), 210, 270, kPanelWidth, sizeHint().height()});
    resize(kPanelWidth, sizeHint().height());
}

void SelectionPanel::SetLocationEnabled(bool enabled)
{
    // Edits and button are switched together, so the button never sends a location the user could
    // not edit.
    for (QSpinBox* edit : {left_, top_, width_, height_})
        edit->setEnabled(enabled);
    update_->setEnabled(enabled);
}

void SelectionPanel::ShowLocation(const SelectionLocation& location)
{
    // setValue limits each value to -9999..9999, so a left of 12000 shows as 9999; the blocker
    // keeps any handler on valueChanged from seeing values the program put in.
    const auto show = [](QSpinBox* edit, int value) {
        const QSignalBlocker block(edit);
        edit->setValue(value);
    };
    show(left_, location.left);
    show(top_, location.top);
    show(width_, location.width);
    show(height_, location.height);
}

SelectionLocation SelectionPanel::Location() const
{
    // Returns committed values only; a half-typed number counts once interpretText has run.
    return SelectionLocation{left_->value(), top_->value(), width_->value(), height_->value()};
}

void SelectionPanel::UpdateSelectionBtnClick()
{
    // A number still being typed counts as typed, brought into range.
    for (QSpinBox* edit : {left_, top_, width_, height_})
        edit->interpretText();
    // Emitted after all four edits are committed, so Location then returns what the user sees.
    emit UpdateSelectionRequested();
}

void SelectionPanel::SelectionPanelResize()
{
    // Centres the toolbar on every resize and show, when the panel's width may have changed.
    toolbarRow_->Centre();
}

void SelectionPanel::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    SelectionPanelResize();
}

void SelectionPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    SelectionPanelResize();
}


}  // namespace pixmend
