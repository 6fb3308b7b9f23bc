#pragma once

#include "common/panel_widgets.h"
#include "imaging/image.h"

#include <QColor>
#include <QDockWidget>
#include <QRgb>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QMenu;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace pixmend {

using common::ApplyToolbarRow;

// A grid of the standard colours, eight to a row. Clicking a cell makes its colour the palette's
// colour. The palette starts with no colour chosen (an invalid QColor).
class ColorPalette : public common::ColorGrid {
    Q_OBJECT

public:
    explicit ColorPalette(QWidget* parent = nullptr);

    void SetColor(const QColor& color) { ShowColor(color); }

signals:
    void ColorPicked(const QColor& color);

protected:
    void CellClicked(const QColor& color) override;
};

// The four border widths, in pixels.
struct BorderWidths {
    int top = 1;
    int bottom = 1;
    int left = 1;
    int right = 1;
};

// The Add Borders panel: four width edits that can move together, the border colour with its
// palette and colour dialog, and the Apply toolbar. The panel keeps the border colour; the window
// applies the borders to the document when the panel asks.
class AddBorderPanel : public QDockWidget {
    Q_OBJECT

public:
    // The colour dialog's preselected colour in, the chosen one out (nothing when cancelled).
    using ColorChooser = common::ColorChooser;

    static constexpr QRgb kSwatchFrame = 0xFFA28D68;  // RGB(162, 141, 104)
    static constexpr QSize kSwatchSize{16, 16};

    explicit AddBorderPanel(QWidget* parent = nullptr);

    // The symmetric link works only while an image is loaded.
    void SetImageLoaded(bool loaded) { imageLoaded_ = loaded; }
    bool ImageLoaded() const { return imageLoaded_; }

    QSpinBox* BorderTopEdit() const { return top_; }
    QSpinBox* BorderBottomEdit() const { return bottom_; }
    QSpinBox* BorderLeftEdit() const { return left_; }
    QSpinBox* BorderRightEdit() const { return right_; }
    QCheckBox* BorderSymmetricCheckbox() const { return symmetric_; }
    BorderWidths Widths() const;

    // The border colour: black at start; an invalid colour stands for "none", which borders
    // paint white.
    QColor BorderColor() const { return borderColor_; }
    void SetBorderColor(const QColor& color);
    // The border colour as an opaque pixel.
    imaging::Pixel BorderPixel() const;

    QToolButton* ColorButton() const { return colorButton_; }  // TBXSubmenuItem3
    QMenu* ColorMenu() const { return colorMenu_; }
    ColorPalette* Palette() const { return palette_; }          // TBXColorPalette1
    QAction* MoreColorsItem() const { return moreColors_; }     // TBXItem3
    void SetColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }
    // The sixteen custom colours the colour dialog offers, in slot order.
    static const std::array<QRgb, 16>& CustomColors();

    QToolBar* ApplyToolbar() const { return toolbar_; }
    QAction* BorderApplyBtn() const { return apply_; }

signals:
    void ApplyRequested();
    void BorderColorChanged(const QColor& color);

public slots:
    void BorderApplyBtnClick();
    void BorderTopEditValueChange(int value);
    void BorderBottomEditValueChange(int value);
    void BorderLeftEditValueChange(int value);
    void BorderRightEditValueChange(int value);
    // The colour button became highlighted or stopped being so: the border colour becomes the
    // palette's colour, which is "none" until one was picked.
    void TBXSubmenuItem3Select();
    void TBXSubmenuItem3DrawImage();
    void TBXItem3Click();
    void AddBorderPanelResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeSymmetric(QSpinBox* source, int value);

    bool imageLoaded_ = false;
    QColor borderColor_{Qt::black};
    ColorChooser chooser_;
    QSpinBox* top_ = nullptr;
    QSpinBox* bottom_ = nullptr;
    QSpinBox* left_ = nullptr;
    QSpinBox* right_ = nullptr;
    QCheckBox* symmetric_ = nullptr;
    QToolButton* colorButton_ = nullptr;
    QMenu* colorMenu_ = nullptr;
    ColorPalette* palette_ = nullptr;
    QAction* moreColors_ = nullptr;
    ApplyToolbarRow* toolbarRow_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* apply_ = nullptr;
};

}  // namespace pixmend
