/*
 * Builds the Table Properties dock: the size group, an alignment list, a border toggle, and cell
 * margin and spacing fields, with an Update Table bar. The fields stay disabled until FillTable
 * finds a selected table. It runs each time the panel becomes visible and again after every
 * successful update. Unit menu entries only change a size field's suffix. Update Table collects
 * the attribute writes in order and hands them to UpdateSelectedTable with the call state's
 * ShowBorders. It then gives the page focus back and reads the table again.
 */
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
    : SizedPropertiesPanel(QStringLiteral("TableProperties"), QStringLiteral("Table Properties"),
                QStringLiteral("TablePropertiesScroller"), parent)
{
    QWidget* content = Content();

    // MakeUnitMenu names its entries px, % and auto in order, so TBXItem6/7/8 belong to width and
    // TBXItem3/4/5 to height.
    AddSizeFields(QStringLiteral("Table"), {QStringLiteral("TBXItem6"), QStringLiteral("TBXItem7"), QStringLiteral("TBXItem8")},
                  {QStringLiteral("TBXItem3"), QStringLiteral("TBXItem4"), QStringLiteral("TBXItem5")});

    AddHeading(QStringLiteral("Layout"));
    // The list starts with no entry, so AlignValueOf would give an empty value until a table is
    // shown.
    align_ = DropDownList(QStringLiteral("TableAlign"), HorzAlignNames(), content);
    AddField(QStringLiteral("Align:"), align_);
    border_ = new QToolButton(content);
    border_->setObjectName(QStringLiteral("tableBorder"));
    border_->setText(QStringLiteral("Border"));
    border_->setCheckable(true);
    AddWide(border_);

    AddHeading(QStringLiteral("Cell margin and spacing"));
    // Margin and spacing are plain numbers from 0 to 99 with no suffix, so their text() is written
    // as it stands.
    margin_ = SpinEdit(QStringLiteral("TableCellMargin"), 0, 99, 0, QString(), content);
    spacing_ = SpinEdit(QStringLiteral("TableCellSpacing"), 0, 99, 0, QString(), content);
    AddField(QStringLiteral("Margin:"), margin_);
    AddField(QStringLiteral("Spacing:"), spacing_);

    // The apply bar must come after every field row, because AddApplyBar adds a stretch before it.
    update_ = AddApplyBar(QStringLiteral("UpdateTableDockBtn"), QStringLiteral("UpdateTableBtn"),
                          QStringLiteral("Update Table"));

    // Nothing can be changed until a table is selected.
    for (QWidget* field : SizeWidgets() + QList<QWidget*>{border_, margin_, spacing_})
        field->setEnabled(false);
    update_->setEnabled(false);
    TablePropertiesScroller()->setEnabled(false);

    // Each entry only swaps the suffix; the number in the field stays the same.
    connect(widthMode_.pixels, &QAction::triggered, this, &TablePropertiesPanel::TBXItem6Click);
    connect(widthMode_.percent, &QAction::triggered, this, &TablePropertiesPanel::TBXItem7Click);
    connect(widthMode_.none, &QAction::triggered, this, &TablePropertiesPanel::TBXItem8Click);
    connect(heightMode_.pixels, &QAction::triggered, this, &TablePropertiesPanel::TBXItem3Click);
    connect(heightMode_.percent, &QAction::triggered, this, &TablePropertiesPanel::TBXItem4Click);
    connect(heightMode_.none, &QAction::triggered, this, &TablePropertiesPanel::TBXItem5Click);
    connect(update_, &QAction::triggered, this, &TablePropertiesPanel::UpdateTableBtnClick);
    // ClientResized comes from SidePanel's filter on the client area's resize events.
    connect(this, &SidePanel::ClientResized, this, &TablePropertiesPanel::TablePropertiesScrollerResize);
    // Hiding the panel does nothing; showing it again re-reads the current table.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            FillTable();
    });
    // FinishLayout runs last because it takes the panel's sizeHint height.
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

// One switch for the whole panel: ShowTableValues passes true and ResetTableFields passes false.
void TablePropertiesPanel::SetFieldsEnabled(bool enabled)
{
    for (QWidget* field : SizeWidgets() + QList<QWidget*>{align_, border_, margin_, spacing_})
        field->setEnabled(enabled);
    update_->setEnabled(enabled);
    TablePropertiesScroller()->setEnabled(enabled);
}

QString TablePropertiesPanel::FillTable()
{
    return FillFrom(SelectedTableProperties, [this] { ResetTableFields(); },
                    [this](const QVariantMap& values) { ShowTableValues(values); });
}

void TablePropertiesPanel::ShowTableValues(const QVariantMap& values)
{
    ShowSizeValues(values);
    // The index points into HorzAlignNames, the same list that AlignValueOf maps back from when
    // writing.
    align_->setCurrentIndex(AlignIndexOf(values.value(QStringLiteral("align")).toString(), HorzAlignNames()));
    // A border that is missing or no number counts as none.
    border_->setChecked(values.value(QStringLiteral("border")).toString().trimmed().toInt() != 0);
    // The keys read here are cellPadding and cellSpacing, while the writes use cellpadding and
    // cellspacing.
    SetFieldText(margin_, values.value(QStringLiteral("cellPadding")).toString());
    SetFieldText(spacing_, values.value(QStringLiteral("cellSpacing")).toString());
    SetFieldsEnabled(true);
}

void TablePropertiesPanel::ResetTableFields()
{
    ResetSizeValues();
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
    AttributeWrites writes;
    // The sizes are appended outside the try, so they are always in the list.
    AddSizeWrites(writes);
    try {
        writes.append({QStringLiteral("align"), AlignValueOf(align_, HorzAlignNames())});
        writes.append({QStringLiteral("border"), border_->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
        writes.append({QStringLiteral("cellpadding"), margin_->text()});
        writes.append({QStringLiteral("cellspacing"), spacing_->text()});
    } catch (const common::Error&) {
    }
    try {
        // The call state's ShowBorders goes along with the writes.
        UpdateSelectedTable(*engine_, writes, state_->ShowBorders);
        engine_->FocusPage();
    } catch (const common::Error&) {
        // On failure the page keeps no focus change and the fields keep the user's edits.
        return;
    }
    // Re-reading shows the table as the engine now holds it.
    FillTable();
}

}  // namespace html
