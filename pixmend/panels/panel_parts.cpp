#include "pixmend/panels/panel_parts.h"

#include <QDockWidget>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>

namespace pixmend {

QLabel* PanelHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void AddLabelledEdit(QGridLayout* grid, const QString& caption, QWidget* edit, int row, int column)
{
    auto* label = new QLabel(caption, edit->parentWidget());
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
}

ApplyToolbarRow::ApplyToolbarRow(QDockWidget* panel, const QString& toolbarName, QWidget* parent)
    : QWidget(parent), panel_(panel), toolbar_(new QToolBar(toolbarName, this))
{
    toolbar_->setObjectName(toolbarName);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->installEventFilter(this);
}

void ApplyToolbarRow::Centre()
{
    // Integer division truncates toward zero, also when the panel is narrower than the toolbar.
    const int left = (panel_->width() - toolbar_->width()) / 2;
    toolbar_->move(left - mapTo(panel_, QPoint(0, 0)).x(), 0);
}

bool ApplyToolbarRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toolbar_ && event->type() == QEvent::LayoutRequest) {
        toolbar_->adjustSize();
        setFixedHeight(toolbar_->height());
        Centre();
    }
    return QWidget::eventFilter(watched, event);
}

void ApplyToolbarRow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Centre();
}

void ApplyToolbarRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Centre();
}

}  // namespace pixmend
