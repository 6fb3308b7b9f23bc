#include "html/panels/table_properties_panel.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/engine.h"
#include "html/table_commands.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace html {

TablePropertiesPanel::TablePropertiesPanel(QWidget* parent)
    : SidePanel(QStringLiteral("TableProperties"), QStringLiteral("Table Properties"),
                QStringLiteral("TablePropertiesScroller"), parent),
      alignNames_(HorzAlignValues())
{
    QWidget* content = Content();

    AddHeading(QStringLiteral("Size"));
    width_ = SpinEdit(QStringLiteral("TableWidthNum"), 0, 1000, 0, QStringLiteral(" px"), content);
    widthMode_ = MakeUnitMenu(QStringLiteral("TableWidthNumMode"),
                              {QStringLiteral("TBXItem6"), QStringLiteral("TBXItem7"), QStringLiteral("TBXItem8")}, content);
    height_ = SpinEdit(QStringLiteral("TableHeightNum"), 0, 1000, 0, QStringLiteral(" px"), content);
    heightMode_ = MakeUnitMenu(QStringLiteral("TableHeightNumMode"),
                               {QStringLiteral("TBXItem3"), QStringLiteral("TBXItem4"), QStringLiteral("TBXItem5")}, content);
    AddField(QStringLiteral("Table width:"), width_, widthMode_.button);
    AddField(QStringLiteral("Table height:"), height_, heightMode_.button);

    AddHeading(QStringLiteral("Layout"));
    align_ = DropDownList(QStringLiteral("TableAlign"),
                          {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, content);
    AddField(QStringLiteral("Align:"), align_);
    border_ = new QToolButton(content);
    border_->setObjectName(QStringLiteral("tableBorder"));
    border_->setText(QStringLiteral("Border"));
    border_->setCheckable(true);
    AddWide(border_);

    AddHeading(QStringLiteral("Cell margin and spacing"));
    margin_ = SpinEdit(QStringLiteral("TableCellMargin"), 0, 99, 0, QString(), content);
    spacing_ = SpinEdit(QStringLiteral("TableCellSpacing"), 0, 99, 0, QString(), content);
    AddField(QStringLiteral("Margin:"), margin_);
    AddField(QStringLiteral("Spacing:"), spacing_);

    update_ = AddApplyBar(QStringLiteral("UpdateTableDockBtn"), QStringLiteral("UpdateTableBtn"),
                          QStringLiteral("Update Table"));

    // Nothing can be changed until a table is selected.
    for (QWidget* field : std::initializer_list<QWidget*>{width_, widthMode_.button, height_, heightMode_.button,
                                                          border_, margin_, spacing_})
        field->setEnabled(false);
    update_->setEnabled(false);
    TablePropertiesScroller()->setEnabled(false);

    connect(widthMode_.pixels, &QAction::triggered, this, &TablePropertiesPanel::TBXItem6Click);
    connect(widthMode_.percent, &QAction::triggered, this, &TablePropertiesPanel::TBXItem7Click);
    connect(widthMode_.none, &QAction::triggered, this, &TablePropertiesPanel::TBXItem8Click);
    connect(heightMode_.pixels, &QAction::triggered, this, &TablePropertiesPanel::TBXItem3Click);
    connect(heightMode_.percent, &QAction::triggered, this, &TablePropertiesPanel::TBXItem4Click);
    connect(heightMode_.none, &QAction::triggered, this, &TablePropertiesPanel::TBXItem5Click);
    connect(update_, &QAction::triggered, this, &TablePropertiesPanel::UpdateTableBtnClick);
    connect(this, &SidePanel::ClientResized, this, &TablePropertiesPanel::TablePropertiesScrollerResize);
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            FillTable();
    });
    FinishLayout();
}

void TablePropertiesPanel::TablePropertiesScrollerResize()
{
    CentreApplyBar();
}

void TablePropertiesPanel::TBXItem6Click() { SetSizeUnit(width_, SizeUnit::Pixels); }
void TablePropertiesPanel::TBXItem7Click() { SetSizeUnit(width_, SizeUnit::Percent); }
void TablePropertiesPanel::TBXItem8Click() { SetSizeUnit(width_, SizeUnit::None); }
void TablePropertiesPanel::TBXItem3Click() { SetSizeUnit(height_, SizeUnit::Pixels); }
void TablePropertiesPanel::TBXItem4Click() { SetSizeUnit(height_, SizeUnit::Percent); }
void TablePropertiesPanel::TBXItem5Click() { SetSizeUnit(height_, SizeUnit::None); }

void TablePropertiesPanel::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

void TablePropertiesPanel::SetFieldsEnabled(bool enabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{width_, widthMode_.button, height_, heightMode_.button,
                                                          align_, border_, margin_, spacing_})
        field->setEnabled(enabled);
    update_->setEnabled(enabled);
    TablePropertiesScroller()->setEnabled(enabled);
}

QString TablePropertiesPanel::FillTable()
{
    if (!engine_)
        return QString();
    try {
        const QVariantMap values = engine_->Call(QStringLiteral("selectedTableProperties")).toMap();
        if (values.isEmpty()) {
            ResetTableFields();
            return QString();
        }
        ShowTableValues(values);
        return values.value(QStringLiteral("uid")).toString();
    } catch (const common::Error&) {
        return QString();
    }
}

void TablePropertiesPanel::ShowTableValues(const QVariantMap& values)
{
    ShowSizeValue(width_, values.value(QStringLiteral("width")).toString());
    ShowSizeValue(height_, values.value(QStringLiteral("height")).toString());
    align_->setCurrentIndex(AlignIndexOf(values.value(QStringLiteral("align")).toString(), alignNames_));
    // A border that is missing or no number counts as none.
    border_->setChecked(values.value(QStringLiteral("border")).toString().trimmed().toInt() != 0);
    SetFieldText(margin_, values.value(QStringLiteral("cellPadding")).toString());
    SetFieldText(spacing_, values.value(QStringLiteral("cellSpacing")).toString());
    SetFieldsEnabled(true);
}

void TablePropertiesPanel::ResetTableFields()
{
    for (QSpinBox* size : {width_, height_}) {
        SetSizeUnit(size, SizeUnit::Pixels);
        SetFieldText(size, QStringLiteral("0 px"));
    }
    align_->setCurrentIndex(-1);
    border_->setChecked(false);
    SetFieldText(margin_, QStringLiteral("0"));
    SetFieldText(spacing_, QStringLiteral("0"));
    SetFieldsEnabled(false);
}

void TablePropertiesPanel::UpdateTableBtnClick()
{
    if (!engine_ || !state_)
        return;
    // The writes in their order. An alignment that cannot be looked up ends the list there, so
    // the sizes before it are still written.
    QVariantList writes;
    const auto write = [&writes](const QString& name, const QString& value) {
        writes.append(QVariant(QVariantList{name, value}));
    };
    write(QStringLiteral("width"), SizeValueOf(width_));
    write(QStringLiteral("height"), SizeValueOf(height_));
    try {
        write(QStringLiteral("align"), AlignValueOf(align_, alignNames_));
        write(QStringLiteral("border"), border_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        write(QStringLiteral("cellpadding"), margin_->text());
        write(QStringLiteral("cellspacing"), spacing_->text());
    } catch (const common::Error&) {
    }
    try {
        engine_->Call(QStringLiteral("updateSelectedTable"), {writes, state_->ShowBorders});
    } catch (const common::Error&) {
        return;
    }
    FillTable();
}

}  // namespace html
