#pragma once

#include "html/panels/color_controls.h"

#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVariant>

class QAction;
class QComboBox;
class QMenu;

namespace html {

class Engine;
struct CallState;

// Draws the entries of the font name and font size lists: the entry at the box's current position
// in navy, every other one in black; font names each in its own font at 12 points and one and a
// half standard entries high, sizes in the list's own font.
class FontListDelegate : public QStyledItemDelegate {
public:
    enum class Kind { FontNames, FontSizes };

    FontListDelegate(QComboBox* box, Kind kind);

    // The style an entry is drawn with: its font and its text colour.
    QStyleOptionViewItem EntryStyle(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QComboBox* box_;
    Kind kind_;
};

// The Formatting toolbar: font name and size, font and highlight colour, character styles,
// paragraph alignment, lists, indent, super- and subscript.
class FormattingToolbar : public QToolBar {
    Q_OBJECT

public:
    // The entries of the size list: the point sizes of the HTML font sizes 1 to 7.
    static const QStringList& FontSizes();
    // The extra right shift of each colour button's bar under its glyph.
    static constexpr int kFontColorBarShift = 2;
    static constexpr int kBackColorBarShift = 1;
    // The widths of the edit fields of the font name and size boxes, drop-down arrow not counted.
    static constexpr int kFontNameWidth = 150;
    static constexpr int kFontSizeWidth = 40;

    explicit FormattingToolbar(QWidget* parent = nullptr);

    // The document the commands act on and the state that remembers the last font name, size and
    // colours applied. Until bound (or while the page is loading) every command does nothing.
    void Bind(Engine* engine, CallState* state);

    // Fills the font name box with the families installed on the system, replacing what it held.
    void FillFontNames();
    // The installed font families as the page names them: without Qt's " [Foundry]", each once.
    static QStringList InstalledFontNames();
    // The face the editing page's text shows in: "Times New Roman" when installed, else the first
    // installed of the common serif faces, else the system's serif face (systemSerif).
    static QString DefaultFontFace(const QStringList& installed, const QString& systemSerif);

    QComboBox* FontName() const { return fontName_; }
    QComboBox* FontSize() const { return fontSize_; }

    QAction* FontColor() const { return fontColor_; }
    QMenu* FontColorMenu() const { return fontColorMenu_; }
    PaletteGrid* ColorPalette() const { return colorPalette_; }
    QAction* FontColorDefaultItem() const { return tbxItem21_; }   // TBXItem21, "Default"
    QAction* FontColorMoreItem() const { return tbxItem22_; }      // TBXItem22, "More Colors..."

    QAction* BackColor() const { return backColor_; }
    QMenu* BackColorMenu() const { return backColorMenu_; }
    PaletteGrid* BackPalette() const { return backPalette_; }
    QAction* BackColorDefaultItem() const { return tbxItem23_; }   // TBXItem23, "Default"
    QAction* BackColorMoreItem() const { return tbxItem24_; }      // TBXItem24, "More Colors..."

    QAction* BoldBtn() const { return bold_; }
    QAction* ItalicBtn() const { return italic_; }
    QAction* UnderlineBtn() const { return underline_; }
    QAction* StrikethroughBtn() const { return strikethrough_; }
    QAction* LeftBtn() const { return left_; }
    QAction* CenterBtn() const { return center_; }
    QAction* RightBtn() const { return right_; }
    QAction* NumberingBtn() const { return numbering_; }
    QAction* BulletsBtn() const { return bullets_; }
    QAction* DecreaseBtn() const { return decrease_; }
    QAction* IncreaseBtn() const { return increase_; }
    QAction* SuperscriptBtn() const { return superscript_; }
    QAction* SubscriptBtn() const { return subscript_; }

    // Shows a colour in a palette and its button without applying it (the change handler is not
    // run), as the selection's colour is shown.
    void ShowFontColor(const QColor& color);
    void ShowBackColor(const QColor& color);

    // The colour dialog behind "More Colors...".
    void SetColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }

public slots:
    void FontNameChange();
    void FontSizeChange();
    void ColorPaletteChange();
    void BackPaletteChange();
    void TBXItem21Click();
    void TBXItem22Click();
    void TBXItem23Click();
    void TBXItem24Click();
    void FontColorDrawImage();
    void BackColorDrawImage();

    void BoldExecute();
    void ItalicExecute();
    void UnderlineExecute();
    void StrikethroughExecute();
    void LeftBtnClick();
    void CenterBtnClick();
    void RightBtnClick();
    void NumberingBtnClick();
    void BulletsBtnClick();
    void DecreaseBtnClick();
    void IncreaseBtnClick();
    void SuperscriptBtnClick();
    void SubscriptBtnClick();

private:
    QAction* AddButton(const QString& name, const QString& hint, void (FormattingToolbar::*handler)(),
                       bool checkable, const QKeySequence& shortcut = QKeySequence());
    QAction* AddColorButton(const QString& name, const QString& hint, const QString& paletteName,
                            PaletteGrid*& palette, QMenu*& menu);
    void ChooseMoreColors(PaletteGrid* palette);
    // Runs one editing command on the selection; false when the engine failed or refused it.
    bool Apply(const QString& id, const QVariant& value = QVariant());

    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
    ColorChooser chooser_;
    QComboBox* fontName_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QAction* fontColor_ = nullptr;
    QMenu* fontColorMenu_ = nullptr;
    PaletteGrid* colorPalette_ = nullptr;
    QAction* tbxItem21_ = nullptr;
    QAction* tbxItem22_ = nullptr;
    QAction* backColor_ = nullptr;
    QMenu* backColorMenu_ = nullptr;
    PaletteGrid* backPalette_ = nullptr;
    QAction* tbxItem23_ = nullptr;
    QAction* tbxItem24_ = nullptr;
    QAction* bold_ = nullptr;
    QAction* italic_ = nullptr;
    QAction* underline_ = nullptr;
    QAction* strikethrough_ = nullptr;
    QAction* left_ = nullptr;
    QAction* center_ = nullptr;
    QAction* right_ = nullptr;
    QAction* numbering_ = nullptr;
    QAction* bullets_ = nullptr;
    QAction* decrease_ = nullptr;
    QAction* increase_ = nullptr;
    QAction* superscript_ = nullptr;
    QAction* subscript_ = nullptr;
};

}  // namespace html
