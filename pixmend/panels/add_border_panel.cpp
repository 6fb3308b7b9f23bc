/*
 * Builds the Add Borders dock panel: four width edits, a colour button whose menu holds a palette
 * and a "More Colors..." dialog entry, a Symmetric check box and a centred Apply toolbar. The
 * border colour is set from the palette whenever the colour menu opens or closes and whenever the
 * pointer enters or leaves the colour button. A colour chosen in the dialog goes to both the
 * palette and the border colour. While an image is loaded and Symmetric is checked, changing one
 * width sets the other three to the same value. Apply reads pending typed text and then emits
 * ApplyRequested.
 */
#include "pixmend/panels/add_border_panel.h"

#include "common/layout_store.h"
#include "pixmend/panels/panel_parts.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace pixmend {

namespace {

// Widths run from 1 to 100 pixels and start at 1, the same as the BorderWidths defaults.
QSpinBox* BorderEdit(const QString& name, QWidget* parent)
{
    auto* edit = new RangeSpinBox(parent);
    edit->setObjectName(name);
    // Two edits share a row of a panel that may be 210 pixels wide when floating.
    edit->setMinimumWidth(44);
    edit->setRange(1, 100);
    edit->setValue(1);
    edit->setSuffix(QStringLiteral(" px"));
    return edit;
}

// The sixteen custom slots are loaded before each dialog. A border colour of "none" (invalid)
// opens the dialog with white preselected.
std::optional<QColor> AskColor(const QColor& initial, QWidget* parent)
{
    const auto& custom = AddBorderPanel::CustomColors();
    for (int i = 0; i < int(custom.size()); ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgb(custom[std::size_t(i)]));
    return common::ExecColorDialog(initial.isValid() ? initial : QColor(Qt::white), parent);
}

}  // namespace

// ---- ColorPalette ----

ColorPalette::ColorPalette(QWidget* parent) : common::ColorGrid(false, parent)
{
    setObjectName(QStringLiteral("TBXColorPalette1"));
}

// The palette shows the clicked colour before it emits; the constructor connects ColorPicked so
// that the colour menu closes.
void ColorPalette::CellClicked(const QColor& color)
{
    SetColor(color);
    emit ColorPicked(color);
}

// ---- AddBorderPanel ----

const std::array<QRgb, 16>& AddBorderPanel::CustomColors()
{
    // A ramp of greys from white, the last one a shade warmer.
    static const std::array<QRgb, 16> colors{
        0xFFFFFFFF, 0xFFF4F4F4, 0xFFE9E9E9, 0xFFDFDFDF, 0xFFD4D4D4, 0xFFC9C9C9, 0xFFBFBFBF, 0xFFB4B4B4,
        0xFFAAAAAA, 0xFF9F9F9F, 0xFF949494, 0xFF8A8A8A, 0xFF7F7F7F, 0xFF747474, 0xFF6A6A6A, 0xFF615F5F,
    };
    return colors;
}

// chooser_ starts as AskColor; SetColorChooser can replace it, and TBXItem3Click calls whichever
// one is set.
AddBorderPanel::AddBorderPanel(QWidget* parent) : QDockWidget(parent), chooser_(AskColor)
{
    setObjectName(QStringLiteral("AddBorderPanel"));
    setWindowTitle(QStringLiteral("Add Borders"));

    auto* content = PanelContent(this);
    content->setMaximumWidth(300);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPanelMargins);
    layout->addWidget(PanelHeading(QStringLiteral("Border Options"), content));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    top_ = BorderEdit(QStringLiteral("BorderTopEdit"), content);
    bottom_ = BorderEdit(QStringLiteral("BorderBottomEdit"), content);
    left_ = BorderEdit(QStringLiteral("BorderLeftEdit"), content);
    right_ = BorderEdit(QStringLiteral("BorderRightEdit"), content);
    AddLabelledEdit(grid, QStringLiteral("Top:"), top_, 0, 0);
    AddLabelledEdit(grid, QStringLiteral("Bottom:"), bottom_, 0, 2);
    AddLabelledEdit(grid, QStringLiteral("Left:"), left_, 1, 0);
    AddLabelledEdit(grid, QStringLiteral("Right:"), right_, 1, 2);
    connect(top_, &QSpinBox::valueChanged, this, &AddBorderPanel::BorderTopEditValueChange);
    connect(bottom_, &QSpinBox::valueChanged, this, &AddBorderPanel::BorderBottomEditValueChange);
    connect(left_, &QSpinBox::valueChanged, this, &AddBorderPanel::BorderLeftEditValueChange);
    connect(right_, &QSpinBox::valueChanged, this, &AddBorderPanel::BorderRightEditValueChange);

    layout->addLayout(grid);

    // The colour row: caption, the drop-down colour button, the symmetric check box. It has a
    // layout of its own, so that the wider "Color:" does not widen the column of "Top:" and "Left:".
    auto* colorRow = new QHBoxLayout;
    // Using the same spacing as the grid keeps the colour row in line with the width edits above
    // it.
    colorRow->setSpacing(grid->horizontalSpacing());
    colorRow->addWidget(new QLabel(QStringLiteral("Color:"), content));
    colorButton_ = new QToolButton(content);
    colorButton_->setObjectName(QStringLiteral("TBXSubmenuItem3"));
    colorButton_->setPopupMode(QToolButton::InstantPopup);
    colorButton_->setIconSize(kSwatchSize);
    colorMenu_ = new QMenu(colorButton_);
    auto* paletteItem = new QWidgetAction(colorMenu_);
    palette_ = new ColorPalette(colorMenu_);
    paletteItem->setDefaultWidget(palette_);
    colorMenu_->addAction(paletteItem);
    colorMenu_->addSeparator();
    moreColors_ = colorMenu_->addAction(QStringLiteral("More Colors..."));
    moreColors_->setObjectName(QStringLiteral("TBXItem3"));
    colorButton_->setMenu(colorMenu_);
    colorRow->addWidget(colorButton_);
    symmetric_ = new QCheckBox(QStringLiteral("Symmetric"), content);
    symmetric_->setObjectName(QStringLiteral("BorderSymmetricCheckbox"));
    symmetric_->setChecked(true);
    colorRow->addSpacing(8);
    colorRow->addWidget(symmetric_);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    // Opening and closing the menu both read the palette colour back, so a colour picked in the
    // palette becomes the border colour once the menu hides.
    connect(palette_, &ColorPalette::ColorPicked, colorMenu_, &QMenu::hide);
    connect(colorMenu_, &QMenu::aboutToShow, this, &AddBorderPanel::TBXSubmenuItem3Select);
    connect(colorMenu_, &QMenu::aboutToHide, this, &AddBorderPanel::TBXSubmenuItem3Select);
    connect(moreColors_, &QAction::triggered, this, &AddBorderPanel::TBXItem3Click);
    colorButton_->installEventFilter(this);
    // Draws the starting swatch, which is black.
    TBXSubmenuItem3DrawImage();

    toolbarRow_ = new ApplyToolbarRow(this, QStringLiteral("TBXToolbar2"), content);
    toolbar_ = toolbarRow_->Toolbar();
    apply_ = toolbar_->addAction(QStringLiteral("Apply"));
    apply_->setObjectName(QStringLiteral("BorderApplyBtn"));
    toolbar_->adjustSize();
    // The toolbar is centred by hand on resize and show, so its row is fixed to the toolbar's own
    // height.
    toolbarRow_->setFixedHeight(toolbar_->height());
    layout->addStretch();
    layout->addWidget(toolbarRow_);
    connect(apply_, &QAction::triggered, this, &AddBorderPanel::BorderApplyBtnClick);

    setWidget(content);
    common::SetPanelSizes(this, {kPanelWidth, sizeHint().height(), 210, 270, kPanelWidth, sizeHint().height()});
    resize(kPanelWidth, sizeHint().height());
}

BorderWidths AddBorderPanel::Widths() const
{
    return BorderWidths{top_->value(), bottom_->value(), left_->value(), right_->value()};
}

void AddBorderPanel::SetBorderColor(const QColor& color)
{
    // The comparison is made before the assignment. The swatch is always redrawn, but the signal
    // fires only on a real change: setting the same colour twice emits once.
    const bool changed = color != borderColor_;
    borderColor_ = color;
    TBXSubmenuItem3DrawImage();
    if (changed)
        emit BorderColorChanged(borderColor_);
}

imaging::Pixel AddBorderPanel::BorderPixel() const
{
    // "None" keeps every colour bit set, so it paints white.
    if (!borderColor_.isValid())
        return imaging::MakePixel(255, 255, 255);
    return imaging::MakePixel(unsigned(borderColor_.red()), unsigned(borderColor_.green()),
                              unsigned(borderColor_.blue()));
}

// Typing 150 into an edit and pressing Apply without leaving it counts as 100, because
// interpretText clamps the text to the range.
void AddBorderPanel::BorderApplyBtnClick()
{
    // A number still being typed counts as typed, brought into range.
    for (QSpinBox* edit : {top_, bottom_, left_, right_})
        edit->interpretText();
    emit ApplyRequested();
}

void AddBorderPanel::BorderTopEditValueChange(int value) { MakeSymmetric(top_, value); }
void AddBorderPanel::BorderBottomEditValueChange(int value) { MakeSymmetric(bottom_, value); }
void AddBorderPanel::BorderLeftEditValueChange(int value) { MakeSymmetric(left_, value); }
void AddBorderPanel::BorderRightEditValueChange(int value) { MakeSymmetric(right_, value); }

// With Symmetric checked and an image loaded, setting Top to 5 sets Bottom, Left and Right to 5.
// Otherwise each edit changes on its own.
void AddBorderPanel::MakeSymmetric(QSpinBox* source, int value)
{
    if (!imageLoaded_ || !symmetric_->isChecked())
        return;
    for (QSpinBox* edit : {top_, bottom_, left_, right_}) {
        if (edit == source)
            continue;
        // A value set here is not a change by the user: it must not start the link again.
        const QSignalBlocker block(edit);
        edit->setValue(value);
    }
}

void AddBorderPanel::TBXSubmenuItem3Select() { SetBorderColor(palette_->Color()); }

void AddBorderPanel::TBXSubmenuItem3DrawImage()
{
    colorButton_->setIcon(QIcon(common::ColorSwatch(kSwatchSize, borderColor_, QColor::fromRgb(kSwatchFrame))));
}

// Cancelling the dialog changes neither the palette nor the border colour.
void AddBorderPanel::TBXItem3Click()
{
    const std::optional<QColor> chosen = chooser_(borderColor_, this);
    if (!chosen)
        return;
    // A later TBXSubmenuItem3Select reads the palette's colour, so the palette is set first;
    // otherwise the colour chosen in the dialog would be replaced by the palette's older one.
    palette_->SetColor(*chosen);
    SetBorderColor(*chosen);
}

void AddBorderPanel::AddBorderPanelResize()
{
    // Called on every resize and show, so the Apply toolbar stays centred at any panel width.
    toolbarRow_->Centre();
}

void AddBorderPanel::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    AddBorderPanelResize();
}

void AddBorderPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    AddBorderPanelResize();
}

bool AddBorderPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Pointer enter and leave on the colour button count as highlighting it; the event still goes
    // on to the base class.
    if (watched == colorButton_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        TBXSubmenuItem3Select();
    return QDockWidget::eventFilter(watched, event);
}

}  // namespace pixmend
