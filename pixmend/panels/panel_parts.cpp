#include "pixmend/panels/panel_parts.h"

#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace pixmend {

namespace {

class PanelContentWidget : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override
    {
        const QSize controls = QWidget::sizeHint();
        return QSize(std::max(controls.width(), kPanelWidth), controls.height());
    }
};

}  // namespace

QWidget* PanelContent(QWidget* parent) { return new PanelContentWidget(parent); }

void AddLabelledEdit(QGridLayout* grid, const QString& caption, QWidget* edit, int row, int column)
{
    auto* label = new QLabel(caption, edit->parentWidget());
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
}

// ---- RangeSpinBox ----

RangeSpinBox::RangeSpinBox(QWidget* parent) : QSpinBox(parent) {}

QSize RangeSpinBox::sizeHint() const
{
    // Qt keeps room for a blank after the widest text; one pixel of it is all the number needs
    // beside the cursor.
    QSize hint = QSpinBox::sizeHint();
    hint.rwidth() -= fontMetrics().horizontalAdvance(QLatin1Char(' ')) - 1;
    return hint;
}

QSize RangeSpinBox::minimumSizeHint() const
{
    // A layout never gives a widget less than this, so it must not ask more than sizeHint.
    return QSpinBox::minimumSizeHint().boundedTo(sizeHint());
}

std::optional<qlonglong> RangeSpinBox::TypedNumber(const QString& input) const
{
    QString text = input;
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    text = text.trimmed();
    bool ok = false;
    const qlonglong number = locale().toLongLong(text, &ok);
    if (ok)
        return number;
    const qlonglong plain = text.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(plain) : std::nullopt;
}

QValidator::State RangeSpinBox::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    // A number out of range is kept while it is typed; fixup brings it into range afterwards.
    if (state == QValidator::Invalid && TypedNumber(input))
        return QValidator::Intermediate;
    return state;
}

void RangeSpinBox::fixup(QString& input) const
{
    const std::optional<qlonglong> number = TypedNumber(input);
    if (!number) {
        QSpinBox::fixup(input);
        return;
    }
    const int limited = int(std::clamp<qlonglong>(*number, minimum(), maximum()));
    input = prefix() + textFromValue(limited) + suffix();
}

// ---- KeepPanelsAtNaturalSize ----

namespace {

class PanelSizeKeeper : public QObject {
public:
    PanelSizeKeeper(QMainWindow* window, const QList<QDockWidget*>& panels) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        for (QDockWidget* panel : panels) {
            panel->installEventFilter(this);
            connect(panel, &QDockWidget::dockLocationChanged, this, [this, panel] { Schedule(panel); });
            panels_.push_back(panel);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's own Show comes after its children's: panels shown with the window keep the
        // sizes they start with.
        if (watched == window_ && event->type() == QEvent::Show)
            windowShown_ = true;
        else if (watched != window_ && event->type() == QEvent::Show)
            Schedule(static_cast<QDockWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    // The dock area lays a panel out only once it is shown, so the sizes are set afterwards.
    void Schedule(QDockWidget* panel)
    {
        if (!windowShown_)
            return;
        pending_.push_back(panel);
        if (pending_.size() == 1)
            QTimer::singleShot(0, this, [this] { Fit(); });
    }

    void Fit()
    {
        std::vector<QPointer<QDockWidget>> shown;
        shown.swap(pending_);
        for (const QPointer<QDockWidget>& panel : shown) {
            if (panel && !panel->isHidden() && !panel->isFloating())
                FitArea(window_->dockWidgetArea(panel));
        }
    }

    void FitArea(Qt::DockWidgetArea area)
    {
        if (area == Qt::NoDockWidgetArea)
            return;
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        QList<QDockWidget*> docked;
        QList<int> sizes;
        for (QDockWidget* panel : panels_) {
            if (panel->isHidden() || panel->isFloating() || window_->dockWidgetArea(panel) != area)
                continue;
            docked.append(panel);
            sizes.append(side ? panel->sizeHint().height() : panel->sizeHint().width());
        }
        if (!docked.isEmpty())
            window_->resizeDocks(docked, sizes, side ? Qt::Vertical : Qt::Horizontal);
    }

    QMainWindow* window_;
    std::vector<QDockWidget*> panels_;
    std::vector<QPointer<QDockWidget>> pending_;
    bool windowShown_ = false;
};

}  // namespace

void KeepPanelsAtNaturalSize(QMainWindow* window, const QList<QDockWidget*>& panels)
{
    new PanelSizeKeeper(window, panels);
}

}  // namespace pixmend
