/*
 * A dock panel that shows and edits the table cell holding the caret: its size, its horizontal and
 * vertical alignment and its background colour. Each time the panel becomes visible, FillCell
 * reads the cell and either shows its values with the fields enabled or resets the fields and
 * disables them. "Update Cell" gathers the attribute writes in order and sends them through
 * UpdateCaretCell. It then gives the page the focus back and fills the panel again from the cell.
 * The colour button changes only the swatch, so nothing reaches the document before the update.
 */
#include "html/panels/cell_properties_panel.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/engine.h"
#include "html/document_files.h"
#include "html/table_commands.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace html {

CellPropertiesPanel::CellPropertiesPanel(QWidget* parent)
    : SizedPropertiesPanel(QStringLiteral("CellProperties"), QStringLiteral("Cell Properties"),
                QStringLiteral("cellPropertiesScroller"), parent),
      chooser_(AskColor)
{
    QWidget* content = Content();

    // The first list is for width and the second for height, each in the order pixels, percent,
    // none, matching the connections to widthMode_ and heightMode_ below.
    AddSizeFields(QStringLiteral("Cell"), {QStringLiteral("TBXItem9"), QStringLiteral("TBXItem11"), QStringLiteral("TBXItem12")},
                  {QStringLiteral("TBXItem13"), QStringLiteral("TBXItem14"), QStringLiteral("TBXItem15")});

    AddHeading(QStringLiteral("Align"));
    horizontal_ = DropDownList(QStringLiteral("CellHorizontal"), HorzAlignNames(), content);
    vertical_ = DropDownList(QStringLiteral("CellVertical"), VertAlignNames(), content);
    AddField(QStringLiteral("Horizontal:"), horizontal_);
    AddField(QStringLiteral("Vertical:"), vertical_);

    AddHeading(QStringLiteral("Cell background"));
    // The long caption has the row to itself, so it does not widen the caption column of the
    // other rows beyond the panel.
    auto* colour = new QWidget(content);
    auto* colourLayout = new QHBoxLayout(colour);
    colourLayout->setContentsMargins(0, 0, 0, 0);
    background_ = new ColorSwatchButton(colour);
    background_->setObjectName(QStringLiteral("Cellbackgroundcolor"));
    auto* caption = new QLabel(QStringLiteral("Background color:"), colour);
    caption->setBuddy(background_);
    colourLayout->addWidget(caption);
    colourLayout->addWidget(background_);
    colourLayout->addStretch();
    AddWide(colour);

    update_ = AddApplyBar(QStringLiteral("UpdateCellDockBtn"), QStringLiteral("UpdateCellBtn"), QStringLiteral("Update Cell"));

    // Nothing can be changed until the caret is in a cell.
    for (QWidget* field : Fields())
        field->setEnabled(false);
    // update_ is an action and not one of Fields(), so it is disabled on its own.
    update_->setEnabled(false);

    connect(widthMode_.pixels, &QAction::triggered, this, &CellPropertiesPanel::TBXItem9Click);
    connect(widthMode_.percent, &QAction::triggered, this, &CellPropertiesPanel::TBXItem11Click);
    connect(widthMode_.none, &QAction::triggered, this, &CellPropertiesPanel::TBXItem12Click);
    connect(heightMode_.pixels, &QAction::triggered, this, &CellPropertiesPanel::TBXItem13Click);
    connect(heightMode_.percent, &QAction::triggered, this, &CellPropertiesPanel::TBXItem14Click);
    connect(heightMode_.none, &QAction::triggered, this, &CellPropertiesPanel::TBXItem15Click);
    connect(background_, &QToolButton::clicked, this, &CellPropertiesPanel::CellbackgroundcolorClick);
    connect(update_, &QAction::triggered, this, &CellPropertiesPanel::UpdateCellBtnClick);
    // Keeps the apply bar centred whenever the client area changes size.
    connect(this, &SidePanel::ClientResized, this, &CellPropertiesPanel::cellPropertiesScrollerResize);
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // The panel fills only when it becomes visible, not when it is hidden.
        if (visible)
            FillCell();
    });
    FinishLayout();
}

void CellPropertiesPanel::cellPropertiesScrollerResize()
{
    CentreApplyBar();
}

void CellPropertiesPanel::TBXItem9Click() { SetSizeUnit(width_, SizeUnit::Pixels); }
void CellPropertiesPanel::TBXItem11Click() { SetSizeUnit(width_, SizeUnit::Percent); }
void CellPropertiesPanel::TBXItem12Click() { SetSizeUnit(width_, SizeUnit::None); }
void CellPropertiesPanel::TBXItem13Click() { SetSizeUnit(height_, SizeUnit::Pixels); }
void CellPropertiesPanel::TBXItem14Click() { SetSizeUnit(height_, SizeUnit::Percent); }
void CellPropertiesPanel::TBXItem15Click() { SetSizeUnit(height_, SizeUnit::None); }

void CellPropertiesPanel::CellbackgroundcolorClick()
{
    // Only the button takes the colour; the cell changes with "Update Cell".
    const std::optional<QColor> chosen = chooser_(background_->Color(), window());
    if (chosen)
        background_->SetColor(*chosen);
}

namespace {

// White in the 0x00BBGGRR form, used when the cell has no bgColor and as the fallback for
// HtmlToColor.
constexpr uint32_t kWhite = 0x00FFFFFF;

// 0x00BBGGRR, the form of the colour rules.
uint32_t ColorNumber(const QColor& color)
{
    // For example QColor(0x12, 0x34, 0x56) gives 0x00563412.
    return (uint32_t(color.blue()) << 16) | (uint32_t(color.green()) << 8) | uint32_t(color.red());
}

QColor ColorOfNumber(uint32_t number)
{
    // The reverse of ColorNumber: the red, green and blue survive a round trip, while alpha is
    // dropped.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

}  // namespace

QList<QWidget*> CellPropertiesPanel::Fields() const
{
    // background_ is listed here, so the swatch button is enabled and disabled together with the
    // other fields.
    return SizeWidgets() + QList<QWidget*>{horizontal_, vertical_, background_};
}

void CellPropertiesPanel::SetFieldsEnabled(bool enabled)
{
    for (QWidget* field : Fields())
        field->setEnabled(enabled);
    update_->setEnabled(enabled);
    // The scroller is switched along with the fields, so the whole panel follows the state of the
    // caret.
    cellPropertiesScroller()->setEnabled(enabled);
}

QString CellPropertiesPanel::FillCell()
{
    return FillFrom(CaretCellProperties, [this] { ResetCellFields(); },
                    [this](const QVariantMap& values) { ShowCellValues(values); });
}

void CellPropertiesPanel::ShowCellValues(const QVariantMap& values)
{
    ShowSizeValues(values);
    horizontal_->setCurrentIndex(AlignIndexOf(values.value(QStringLiteral("align")).toString(), HorzAlignNames()));
    // The value is read under "vAlign" and written as "valign".
    vertical_->setCurrentIndex(AlignIndexOf(values.value(QStringLiteral("vAlign")).toString(), VertAlignNames()));
    SetFieldsEnabled(true);
    const QString background = values.value(QStringLiteral("bgColor")).toString();
    // A missing bgColor shows as white.
    background_->SetColor(ColorOfNumber(background.isEmpty() ? kWhite : HtmlToColor(background, kWhite)));
}

void CellPropertiesPanel::ResetCellFields()
{
    ResetSizeValues();
    // An index of -1 leaves both lists with no item selected.
    horizontal_->setCurrentIndex(-1);
    vertical_->setCurrentIndex(-1);
    background_->SetColor(ColorOfNumber(kWhite));
    SetFieldsEnabled(false);
}

void CellPropertiesPanel::UpdateCellBtnClick()
{
    // Without an engine or a call state the click does nothing.
    if (!engine_ || !state_)
        return;
    // The writes in their order. An alignment that cannot be looked up ends the list there, so
    // the writes before it still happen.
    AttributeWrites writes;
    AddSizeWrites(writes);
    try {
        writes.append({QStringLiteral("align"), AlignValueOf(horizontal_, HorzAlignNames())});
        writes.append({QStringLiteral("valign"), AlignValueOf(vertical_, VertAlignNames())});
        // Always written, white included.
        writes.append({QStringLiteral("bgcolor"), ColorToHtml(ColorNumber(background_->Color()))});
    } catch (const common::Error&) {
    }
    // If the write or the focus fails, the panel returns without filling again and keeps the
    // values the user set.
    try {
        UpdateCaretCell(*engine_, writes);
        engine_->FocusPage();
    } catch (const common::Error&) {
        return;
    }
    // Filling again reads back what the cell now holds after the writes.
    FillCell();
}

}  // namespace html
