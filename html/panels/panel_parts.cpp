#include "html/panels/panel_parts.h"

#include "common/error.h"
#include "common/layout_store.h"
#include "html/panels/panel_icons.h"
#include "html/table_commands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace html {

QSpinBox* SpinEdit(const QString& name, int minimum, int maximum, int value, const QString& suffix, QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(minimum, maximum);
    edit->setValue(value);
    edit->setSuffix(suffix);
    return edit;
}

QComboBox* DropDownList(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(-1);
    // A narrow panel with a long caption beside the list must not push the list out of view.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(4);
    return list;
}

namespace {

// Keeps a widget from showing its hint as a tool tip; the hint stays readable as a property.
class HintHider : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QToolButton* FileChoiceButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ToolbarIcon(name));
    button->setAutoRaise(true);
    button->installEventFilter(new HintHider(button));
    return button;
}

void OnTextAccepted(QAbstractSpinBox* edit, QObject* context, std::function<void()> accepted)
{
    // A spin box announces Enter through its edit field's returnPressed (editingFinished also
    // comes when the focus merely leaves the field).
    auto* field = edit->findChild<QLineEdit*>();
    QObject::connect(field, &QLineEdit::returnPressed, context, std::move(accepted));
}

QString SizeUnitText(SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::Pixels:
        return QStringLiteral("px");
    case SizeUnit::Percent:
        return QStringLiteral("%");
    case SizeUnit::None:
        break;
    }
    return QString();
}

void SetSizeUnit(QSpinBox* field, SizeUnit unit)
{
    const QString text = SizeUnitText(unit);
    field->setSuffix(text.isEmpty() ? QString() : QStringLiteral(" ") + text);
}

SizeUnit SizeUnitOf(const QSpinBox* field)
{
    const QString suffix = field->suffix().trimmed();
    if (suffix == QStringLiteral("px"))
        return SizeUnit::Pixels;
    if (suffix == QStringLiteral("%"))
        return SizeUnit::Percent;
    return SizeUnit::None;
}

void SetFieldText(QAbstractSpinBox* field, const QString& text)
{
    if (auto* spin = qobject_cast<QSpinBox*>(field)) {
        QString number = text;
        if (!spin->suffix().isEmpty() && number.endsWith(spin->suffix()))
            number.chop(spin->suffix().size());
        bool ok = false;
        const int value = number.trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            const QSignalBlocker blocker(spin);
            spin->setValue(value);
        }
    }
    // The field's validator would put the unit back into an empty text; the text is shown as it
    // is, and the validator takes over again with the user's next key.
    if (auto* edit = field->findChild<QLineEdit*>()) {
        const QValidator* validator = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(text);
        edit->setValidator(validator);
    }
}

void ShowSizeValue(QSpinBox* field, const QString& value)
{
    const SizeDisplay display = SizeDisplayOf(value);
    SetSizeUnit(field, display.unit == QStringLiteral("%") ? SizeUnit::Percent : SizeUnit::Pixels);
    SetFieldText(field, display.text);
}

QString SizeValueOf(const QSpinBox* field)
{
    return SizeValueText(field->text(), SizeUnitText(SizeUnitOf(field)));
}

QString AlignValueOf(const QComboBox* list, const QStringList& names)
{
    if (list->currentText().isEmpty())
        return QString();
    const int index = list->currentIndex();
    if (index < 0 || index >= names.size())
        throw common::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return names[index];
}

UnitMenu MakeUnitMenu(const QString& name, const QStringList& entryNames, QWidget* parent)
{
    UnitMenu unit;
    unit.button = new QToolButton(parent);
    unit.button->setObjectName(name);
    unit.button->setPopupMode(QToolButton::InstantPopup);
    unit.button->setArrowType(Qt::DownArrow);
    unit.button->setAutoRaise(true);
    auto* menu = new QMenu(unit.button);
    unit.pixels = menu->addAction(QStringLiteral("px"));
    unit.percent = menu->addAction(QStringLiteral("%"));
    unit.none = menu->addAction(QStringLiteral("auto"));
    const QList<QAction*> entries{unit.pixels, unit.percent, unit.none};
    for (int i = 0; i < entries.size() && i < entryNames.size(); ++i)
        entries[i]->setObjectName(entryNames[i]);
    unit.button->setMenu(menu);
    return unit;
}

void BindPanelButton(QAction* button, QDockWidget* panel)
{
    button->setCheckable(true);
    button->setChecked(!panel->isHidden());
    QObject::connect(button, &QAction::triggered, panel, [button, panel] {
        // The panel follows its own state, not the click: a button out of step puts itself right.
        const bool show = panel->isHidden();
        panel->setVisible(show);
        button->setChecked(show);
    });
    // Closing a panel with its close button hides it; hiding it any other way comes here too.
    QObject::connect(panel->toggleViewAction(), &QAction::toggled, button, [button](bool visible) {
        if (!visible)
            button->setChecked(false);
    });
}

// ---- SidePanel ----

namespace {

// The client area asks for the panel's width and the fields' full height; the dock gives a docked
// panel its content's width, so this is what makes a panel kPanelWidth wide at a side.
class ClientArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const int fields = widget() ? widget()->sizeHint().height() : 0;
        return QSize(kPanelWidth, fields + 2 * frameWidth());
    }
};

}  // namespace

SidePanel::SidePanel(const QString& name, const QString& title, const QString& clientName, QWidget* parent)
    : QDockWidget(title, parent), client_(new ClientArea(this)), content_(new QWidget), layout_(new QVBoxLayout(content_)),
      grid_(new QGridLayout)
{
    setObjectName(name);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // A short window cannot hold every panel at its full height; the client area then scrolls
    // rather than squeezing the fields.
    client_->setObjectName(clientName);
    client_->setFrameShape(QFrame::NoFrame);
    client_->setWidgetResizable(true);
    client_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    client_->setWidget(content_);
    client_->installEventFilter(this);
    layout_->setContentsMargins(6, 6, 6, 6);
    layout_->setSpacing(4);
    grid_->setColumnStretch(1, 1);
    grid_->setVerticalSpacing(4);
    layout_->addLayout(grid_);
    setWidget(client_);
}

void SidePanel::AddHeading(const QString& text)
{
    grid_->addWidget(PanelHeading(text, content_), grid_->rowCount(), 0, 1, 3);
}

QLabel* SidePanel::AddField(const QString& caption, QWidget* field, QWidget* after)
{
    const int row = grid_->rowCount();
    auto* label = new QLabel(caption, content_);
    label->setBuddy(field);
    grid_->addWidget(label, row, 0);
    grid_->addWidget(field, row, 1, 1, after ? 1 : 2);
    if (after)
        grid_->addWidget(after, row, 2);
    return label;
}

void SidePanel::AddWide(QWidget* widget)
{
    grid_->addWidget(widget, grid_->rowCount(), 0, 1, 3);
}

QToolBar* SidePanel::ApplyBar() const
{
    return applyRow_ ? applyRow_->Toolbar() : nullptr;
}

QAction* SidePanel::AddApplyBar(const QString& barName, const QString& buttonName, const QString& caption)
{
    applyRow_ = new ApplyToolbarRow(this, barName, content_);
    QAction* button = applyRow_->Toolbar()->addAction(caption);
    button->setObjectName(buttonName);
    applyRow_->Toolbar()->adjustSize();
    applyRow_->setFixedHeight(applyRow_->Toolbar()->height());
    layout_->addStretch();
    layout_->addWidget(applyRow_);
    return button;
}

void SidePanel::CentreApplyBar()
{
    if (applyRow_)
        applyRow_->Centre();
}

void SidePanel::FinishLayout()
{
    const int height = sizeHint().height();
    common::SetPanelSizes(this, {kPanelWidth, height, kPanelWidth, height, kPanelWidth, height});
    resize(kPanelWidth, height);
}

bool SidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize)
        emit ClientResized();
    return QDockWidget::eventFilter(watched, event);
}

void SidePanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    CentreApplyBar();
}

}  // namespace html
