/*
 * Builds the Formatting toolbar and turns each of its controls into an editing command on the
 * bound document. Every handler ends in Apply, which runs the command through ExecCommand only
 * while Bind has given a ready engine, and turns a common::Error into false. After a successful
 * command, the font name, size and colour handlers record the applied value in the CallState. Each
 * palette's ColorChanged signal both applies the colour and redraws its button, so ShowFontColor
 * and ShowBackColor block it and redraw by hand. FontListDelegate draws the lists of the two combo
 * boxes.
 */
#include "html/panels/formatting_toolbar.h"

#include "common/error.h"
#include "html/call_state.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/panels/panel_icons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidgetAction>

namespace html {

namespace {

// The entry at the box's current position is drawn in this colour and every other entry in
// kOtherEntry, also on the hover highlight.
const QColor kCurrentEntry(0, 0, 128);  // navy
const QColor kOtherEntry(0, 0, 0);

constexpr qreal kFontNamePoints = 12;

// A colour laid out 0x00BBGGRR, the form the colour texts are made from.
uint32_t ColorNumber(const QColor& color)
{
    // Red goes to the low byte and blue to the third, alpha dropped: QColor(255, 128, 0) gives
    // 0x000080FF.
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

// Makes the box's edit field (the part left of the drop-down arrow) width pixels wide.
void SetEditFieldWidth(QComboBox* box, int width)
{
    // The style's edit field is measured inside a box probe pixels wide, and whatever the probe
    // leaves outside it (frame and arrow) is added to width. If the field measures 270 at the 300
    // probe, a width of 150 gives a fixed box 180 wide.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = true;
    constexpr int probe = 300;
    option.rect = QRect(0, 0, probe, box->sizeHint().height());
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    box->setFixedWidth(probe - field.width() + width);
}

}  // namespace

// ---- FontListDelegate ----

FontListDelegate::FontListDelegate(QComboBox* box, Kind kind) : QStyledItemDelegate(box), box_(box), kind_(kind) {}

QStyleOptionViewItem FontListDelegate::EntryStyle(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem style = option;
    // initStyleOption fills in the entry's text and state before the font and colours are
    // replaced.
    initStyleOption(&style, index);
    if (kind_ == Kind::FontNames) {
        // A QFont built from the entry's text shows each family name in that family.
        QFont font(index.data(Qt::DisplayRole).toString());
        font.setPointSizeF(kFontNamePoints);
        style.font = font;
    } else {
        style.font = box_->view()->font();
    }
    // Text and HighlightedText get the same ink, so an entry stays navy or black while the mouse
    // is over it.
    const QColor ink = index.row() == box_->currentIndex() ? kCurrentEntry : kOtherEntry;
    style.palette.setColor(QPalette::Text, ink);
    style.palette.setColor(QPalette::HighlightedText, ink);
    // The highlight under the mouse stays light, so the entry's own colour can be read on it.
    style.palette.setColor(QPalette::Highlight, QColor(193, 210, 238));
    return style;
}

void FontListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem style = EntryStyle(option, index);
    const QWidget* widget = style.widget;
    // An option without a widget falls back to the box's style.
    QStyle* s = widget ? widget->style() : box_->style();
    s->drawControl(QStyle::CE_ItemViewItem, &style, painter, widget);
}

QSize FontListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize standard = QStyledItemDelegate::sizeHint(option, index);
    // Size entries keep the standard size; only names get the wider, taller rows.
    if (kind_ == Kind::FontSizes)
        return standard;
    // One and a half standard entries, truncated; wide enough for the name in its own font.
    const QStyleOptionViewItem style = EntryStyle(option, index);
    // Eight pixels of margin beyond the name's advance in its own font; a standard height of 17
    // gives rows 25 high.
    const int width = QFontMetrics(style.font).horizontalAdvance(style.text) + 8;
    return QSize(std::max(standard.width(), width), standard.height() * 3 / 2);
}

// ---- FormattingToolbar ----

const QStringList& FormattingToolbar::FontSizes()
{
    // Index n holds the point size of HTML size n + 1, which FontSizeChange relies on when it adds
    // one to the chosen position.
    static const QStringList sizes{QStringLiteral("8"),  QStringLiteral("10"), QStringLiteral("12"),
                                   QStringLiteral("14"), QStringLiteral("18"), QStringLiteral("24"),
                                   QStringLiteral("36")};
    return sizes;
}

FormattingToolbar::FormattingToolbar(QWidget* parent)
    : QToolBar(QStringLiteral("Formatting"), parent), chooser_(AskColor)
{
    setObjectName(QStringLiteral("FormattingToolbar"));
    setIconSize(QSize(kGlyphSize, kGlyphSize));

    fontName_ = new QComboBox(this);
    fontName_->setObjectName(QStringLiteral("FontName"));
    fontName_->setEditable(true);
    // A typed name that is not installed is applied as typed, never added to the list.
    fontName_->setInsertPolicy(QComboBox::NoInsert);
    SetEditFieldWidth(fontName_, kFontNameWidth);
    // The drop-down list is at least as wide as the edit field.
    fontName_->view()->setMinimumWidth(kFontNameWidth);
    fontName_->setItemDelegate(new FontListDelegate(fontName_, FontListDelegate::Kind::FontNames));
    addWidget(fontName_);
    connect(fontName_, &QComboBox::textActivated, this, &FormattingToolbar::FontNameChange);
    // Enter on a name missing from the list activates nothing in the box itself.
    connect(fontName_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Names found in the list are skipped here, so a listed name is applied only through
        // textActivated.
        if (fontName_->findText(fontName_->currentText()) < 0)
            FontNameChange();
    });
    FillFontNames();

    fontSize_ = new QComboBox(this);
    fontSize_->setObjectName(QStringLiteral("FontSize"));
    fontSize_->addItems(FontSizes());
    // Starts with no entry selected, which FontSizeChange treats as nothing to apply.
    fontSize_->setCurrentIndex(-1);
    SetEditFieldWidth(fontSize_, kFontSizeWidth);
    fontSize_->setItemDelegate(new FontListDelegate(fontSize_, FontListDelegate::Kind::FontSizes));
    addWidget(fontSize_);
    // Only a choice by the user applies a size; the selection's size is shown without one.
    connect(fontSize_, &QComboBox::activated, this, &FormattingToolbar::FontSizeChange);
    addSeparator();

    fontColor_ = AddColorButton(QStringLiteral("FontColor"), QStringLiteral("Font Color"), QStringLiteral("ColorPalette"),
                                colorPalette_, fontColorMenu_);
    // The menu built by AddColorButton starts with Default and ends with More Colors..., so the
    // first and last actions are those two; the palette and the separator lie between them.
    tbxItem21_ = fontColorMenu_->actions().value(0);
    tbxItem22_ = fontColorMenu_->actions().last();
    tbxItem21_->setObjectName(QStringLiteral("TBXItem21"));
    tbxItem22_->setObjectName(QStringLiteral("TBXItem22"));
    connect(tbxItem21_, &QAction::triggered, this, &FormattingToolbar::TBXItem21Click);
    connect(tbxItem22_, &QAction::triggered, this, &FormattingToolbar::TBXItem22Click);
    // Both slots hang on ColorChanged: the first applies the colour, the second redraws the
    // button, in connection order.
    connect(colorPalette_, &PaletteGrid::ColorChanged, this, &FormattingToolbar::ColorPaletteChange);
    connect(colorPalette_, &PaletteGrid::ColorChanged, this, &FormattingToolbar::FontColorDrawImage);

    backColor_ = AddColorButton(QStringLiteral("BackColor"), QStringLiteral("Highlight"), QStringLiteral("BackPalette"),
                                backPalette_, backColorMenu_);
    tbxItem23_ = backColorMenu_->actions().value(0);
    tbxItem24_ = backColorMenu_->actions().last();
    tbxItem23_->setObjectName(QStringLiteral("TBXItem23"));
    tbxItem24_->setObjectName(QStringLiteral("TBXItem24"));
    connect(tbxItem23_, &QAction::triggered, this, &FormattingToolbar::TBXItem23Click);
    connect(tbxItem24_, &QAction::triggered, this, &FormattingToolbar::TBXItem24Click);
    connect(backPalette_, &PaletteGrid::ColorChanged, this, &FormattingToolbar::BackPaletteChange);
    connect(backPalette_, &PaletteGrid::ColorChanged, this, &FormattingToolbar::BackColorDrawImage);
    // No ColorChanged has fired yet, so both buttons are drawn once here from the palettes' start
    // colour.
    FontColorDrawImage();
    BackColorDrawImage();
    addSeparator();

    // Only bold, italic and underline get shortcuts.
    bold_ = AddButton(QStringLiteral("BoldBtn"), QStringLiteral("Bold"), &FormattingToolbar::BoldExecute, true,
                      QKeySequence(Qt::CTRL | Qt::Key_B));
    italic_ = AddButton(QStringLiteral("ItalicBtn"), QStringLiteral("Italic"), &FormattingToolbar::ItalicExecute, true,
                        QKeySequence(Qt::CTRL | Qt::Key_I));
    underline_ = AddButton(QStringLiteral("UnderlineBtn"), QStringLiteral("Underline"),
                           &FormattingToolbar::UnderlineExecute, true, QKeySequence(Qt::CTRL | Qt::Key_U));
    strikethrough_ = AddButton(QStringLiteral("StrikethroughBtn"), QStringLiteral("Strikethrough"),
                               &FormattingToolbar::StrikethroughExecute, true);
    addSeparator();
    left_ = AddButton(QStringLiteral("LeftBtn"), QStringLiteral("Align Left"), &FormattingToolbar::LeftBtnClick, true);
    center_ = AddButton(QStringLiteral("CenterBtn"), QStringLiteral("Align Center"), &FormattingToolbar::CenterBtnClick, true);
    right_ = AddButton(QStringLiteral("RightBtn"), QStringLiteral("Align Right"), &FormattingToolbar::RightBtnClick, true);
    addSeparator();
    numbering_ = AddButton(QStringLiteral("NumberingBtn"), QStringLiteral("Numbering"),
                           &FormattingToolbar::NumberingBtnClick, true);
    bullets_ = AddButton(QStringLiteral("BulletsBtn"), QStringLiteral("Bullets"), &FormattingToolbar::BulletsBtnClick, true);
    // The indent buttons are one-shot commands, so they carry no check mark.
    decrease_ = AddButton(QStringLiteral("DecreaseBtn"), QStringLiteral("Decrease Indent"),
                          &FormattingToolbar::DecreaseBtnClick, false);
    increase_ = AddButton(QStringLiteral("IncreaseBtn"), QStringLiteral("Increase Indent"),
                          &FormattingToolbar::IncreaseBtnClick, false);
    addSeparator();
    superscript_ = AddButton(QStringLiteral("SuperscriptBtn"), QStringLiteral("Superscript"),
                             &FormattingToolbar::SuperscriptBtnClick, true);
    subscript_ = AddButton(QStringLiteral("SubscriptBtn"), QStringLiteral("Subscript"),
                           &FormattingToolbar::SubscriptBtnClick, true);
}

QAction* FormattingToolbar::AddButton(const QString& name, const QString& hint, void (FormattingToolbar::*handler)(),
                                      bool checkable, const QKeySequence& shortcut)
{
    // The hint is the item's caption: a toolbar shows it as the tool tip, and the window walk
    // translates captions.
    QAction* action = addAction(ToolbarIcon(name), hint);
    action->setObjectName(name);
    // The check marks mirror the selection's formatting; they are set from the document.
    action->setCheckable(checkable);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // WindowShortcut lets the key work anywhere in the toolbar's window, not only while the
        // toolbar has focus.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, handler);
    return action;
}

QAction* FormattingToolbar::AddColorButton(const QString& name, const QString& hint, const QString& paletteName,
                                           PaletteGrid*& palette, QMenu*& menu)
{
    QAction* action = addAction(ToolbarGlyph(name), hint);
    action->setObjectName(name);
    // Menu order: Default, the palette as a widget action, a separator, More Colors...; the
    // constructor takes the first and last actions from this order.
    menu = new QMenu(this);
    menu->addAction(QStringLiteral("Default"));
    auto* paletteItem = new QWidgetAction(menu);
    palette = new PaletteGrid(menu);
    palette->setObjectName(paletteName);
    paletteItem->setDefaultWidget(palette);
    menu->addAction(paletteItem);
    menu->addSeparator();
    menu->addAction(QStringLiteral("More Colors..."));
    // A click in the palette has already applied the colour through ColorChanged by the time
    // Picked closes the menu.
    connect(palette, &PaletteGrid::Picked, menu, &QMenu::close);
    action->setMenu(menu);
    // InstantPopup makes a click on the button open the menu at once, since the action itself has
    // no triggered handler.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
    return action;
}

QStringList FormattingToolbar::InstalledFontNames()
{
    // Qt names a family that several foundries make "Family [Foundry]"; the page knows only the
    // family, so that is what the box offers, once.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList names;
    for (QString family : QFontDatabase::families()) {
        family.remove(foundry);
        // Compared without case, so "Courier [Adobe]" and "courier [Bitstream]" yield one entry,
        // spelled as first met; a family left empty by the removal is dropped.
        if (!family.isEmpty() && !names.contains(family, Qt::CaseInsensitive))
            names << family;
    }
    return names;
}

QString FormattingToolbar::DefaultFontFace(const QStringList& installed, const QString& systemSerif)
{
    static const char* const kSerifFaces[] = {"Times New Roman", "Liberation Serif", "Tinos",        "DejaVu Serif",
                                              "Nimbus Roman",    "FreeSerif",        "Noto Serif",   "Times"};
    // The list order is the preference, and a match returns the list's spelling even when the
    // installed name differs in case.
    for (const char* face : kSerifFaces)
        if (installed.contains(QString::fromLatin1(face), Qt::CaseInsensitive))
            return QString::fromLatin1(face);
    return systemSerif;
}

void FormattingToolbar::FillFontNames()
{
    // Signals stay blocked while the list is rebuilt, so clearing and refilling it applies no
    // font.
    const QSignalBlocker blocker(fontName_);
    // The text in the edit field is saved before clear() and put back afterwards, with no list
    // entry selected.
    const QString typed = fontName_->currentText();
    fontName_->clear();
    fontName_->addItems(InstalledFontNames());
    fontName_->setCurrentIndex(-1);
    fontName_->setEditText(typed);
}

void FormattingToolbar::ShowFontColor(const QColor& color)
{
    {
        // The blocker keeps ColorPaletteChange from applying the colour, but it also keeps
        // FontColorDrawImage from running, so the button is redrawn once the block ends.
        const QSignalBlocker blocker(colorPalette_);
        colorPalette_->SetColor(color);
    }
    FontColorDrawImage();
}

void FormattingToolbar::ShowBackColor(const QColor& color)
{
    {
        const QSignalBlocker blocker(backPalette_);
        backPalette_->SetColor(color);
    }
    BackColorDrawImage();
}

void FormattingToolbar::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

bool FormattingToolbar::Apply(const QString& id, const QVariant& value)
{
    // Unbound or not ready: nothing runs, and the callers record nothing in the state.
    if (!engine_ || !engine_->IsReady())
        return false;
    try {
        return ExecCommand(*engine_, id, value);
    } catch (const common::Error&) {
        // A command the document cannot take right now simply does nothing.
        return false;
    }
}

// The remembered values let the state tick tell the selection's formatting from what was just
// applied, so each is written only once the engine has taken the command.

void FormattingToolbar::FontNameChange()
{
    // Whatever the box holds, typed or chosen, installed or not, is applied as it is.
    const QString name = fontName_->currentText();
    // The state is optional; the name is kept only when a state is bound and the engine took the
    // command.
    if (Apply(QStringLiteral("FontName"), name) && state_)
        state_->LastFontName = name;
}

void FormattingToolbar::FontSizeChange()
{
    // -1 means no entry is chosen; position 4, "18", sends HTML size 5.
    const int position = fontSize_->currentIndex();
    if (position < 0)
        return;
    const int size = position + 1;
    if (Apply(QStringLiteral("FontSize"), size) && state_)
        state_->LastFontSize = size;
}

void FormattingToolbar::ColorPaletteChange()
{
    // A palette showing no colour has nothing to apply.
    const QColor color = colorPalette_->Color();
    if (!color.isValid())
        return;
    // The colour text is built from the 0x00BBGGRR number, not from QColor's own name.
    const QString text = ColorToHtml(ColorNumber(color));
    if (Apply(QStringLiteral("ForeColor"), text) && state_)
        state_->LastForeColor = text;
}

void FormattingToolbar::BackPaletteChange()
{
    const QColor color = backPalette_->Color();
    if (!color.isValid())
        return;
    const QString text = ColorToHtml(ColorNumber(color));
    if (Apply(QStringLiteral("BackColor"), text) && state_)
        state_->LastBackColor = text;
}

void FormattingToolbar::TBXItem21Click()
{
    // SetColor emits ColorChanged, so Default applies black and redraws the button just as a
    // palette click would.
    colorPalette_->SetColor(QColor(Qt::black));
}

void FormattingToolbar::TBXItem22Click()
{
    ChooseMoreColors(colorPalette_);
}

void FormattingToolbar::TBXItem23Click()
{
    // As with the font colour's Default, this applies white through ColorChanged.
    backPalette_->SetColor(QColor(Qt::white));
}

void FormattingToolbar::TBXItem24Click()
{
    ChooseMoreColors(backPalette_);
}

void FormattingToolbar::ChooseMoreColors(PaletteGrid* palette)
{
    // The dialog starts at the palette's colour, which is invalid before any choice; a cancel
    // leaves the palette as it is.
    const std::optional<QColor> chosen = chooser_(palette->Color(), window());
    if (chosen)
        palette->SetColor(*chosen);  // applies it and redraws the button
}

void FormattingToolbar::FontColorDrawImage()
{
    // The button's object name picks its glyph, and the palette's colour its bar, shifted by the
    // button's own constant.
    fontColor_->setIcon(ColorButtonIcon(fontColor_->objectName(), colorPalette_->Color(), kFontColorBarShift));
}

void FormattingToolbar::BackColorDrawImage()
{
    backColor_->setIcon(ColorButtonIcon(backColor_->objectName(), backPalette_->Color(), kBackColorBarShift));
}

// The buttons' check marks follow the selection through the state tick, not the click: a click
// only runs the command.

void FormattingToolbar::BoldExecute() { Apply(QStringLiteral("Bold")); }
// Each button sends its command with no value and ignores the result of Apply.
void FormattingToolbar::ItalicExecute() { Apply(QStringLiteral("Italic")); }
void FormattingToolbar::UnderlineExecute() { Apply(QStringLiteral("Underline")); }
void FormattingToolbar::StrikethroughExecute() { Apply(QStringLiteral("Strikethrough")); }
void FormattingToolbar::LeftBtnClick() { Apply(QStringLiteral("JustifyLeft")); }
void FormattingToolbar::CenterBtnClick() { Apply(QStringLiteral("JustifyCenter")); }
void FormattingToolbar::RightBtnClick() { Apply(QStringLiteral("JustifyRight")); }
void FormattingToolbar::NumberingBtnClick() { Apply(QStringLiteral("InsertOrderedList")); }
void FormattingToolbar::BulletsBtnClick() { Apply(QStringLiteral("InsertUnorderedList")); }
void FormattingToolbar::DecreaseBtnClick() { Apply(QStringLiteral("Outdent")); }
void FormattingToolbar::IncreaseBtnClick() { Apply(QStringLiteral("Indent")); }
void FormattingToolbar::SuperscriptBtnClick() { Apply(QStringLiteral("Superscript")); }
void FormattingToolbar::SubscriptBtnClick() { Apply(QStringLiteral("Subscript")); }

}  // namespace html
