/*
 * Builds the side panel that makes hyperlinks: a type list, four stacked field bars of which only
 * the chosen kind's bar is visible, an insert button and a pop-up menu of the document's named
 * anchors. Changing the list's index runs LinkTypeChange, which calls ShowMode. ShowLink and
 * UseAnchor set the list and the bar together from outside. InsertHyperlinkBtnClick puts the file
 * hint and the three edits into LinkFields, lets LinkHref choose the href for the current index
 * and hands it to CreateHyperlink. The anchors menu rebuilds its name entries each time it opens,
 * and the engine commands return at once until Bind has set an engine.
 */
#include "html/panels/hyperlink_panel.h"

#include "common/interface_texts.h"
#include "html/call_state.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/link_commands.h"
#include "html/panels/file_choice.h"
#include "html/picture_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace html {

namespace {

// A mode bar: its caption, then its fields.
QWidget* ModeBar(const QString& name, const QString& caption, std::initializer_list<QWidget*> fields, QWidget* parent)
{
    // The caption comes first and the fields follow in the order given; fields must not be empty,
    // because the caption's buddy is the last one.
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, bar);
    layout->addWidget(label);
    for (QWidget* field : fields) {
        // Fields may be created without a parent (HrefEdit, or FileChoiceButton with nullptr); the
        // bar adopts them here.
        field->setParent(bar);
        // Line edits get stretch 1 so they take the width left over; buttons keep their natural
        // size.
        layout->addWidget(field, qobject_cast<QLineEdit*>(field) ? 1 : 0);
    }
    label->setBuddy(*std::prev(fields.end()));
    return bar;
}

QLineEdit* HrefEdit(const QString& name)
{
    // Created without a parent; ModeBar reparents it into its bar.
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

}  // namespace

HyperlinkPanel::HyperlinkPanel(QWidget* parent)
    : SidePanel(QStringLiteral("HyperlinkPanel"), QStringLiteral("Create Hyperlink"), QStringLiteral("TBXPageScroller3"),
                parent)
{
    QWidget* content = Content();

    AddHeading(QStringLiteral("Hyperlink"));
    linkType_ = DropDownList(QStringLiteral("LinkType"),
                             {QStringLiteral("HTML File"), QStringLiteral("Anchor"), QStringLiteral("Web Page"),
                              QStringLiteral("E-mail Address")},
                             content);
    // HtmlFile is index 0, so the panel starts as a file link.
    linkType_->setCurrentIndex(HtmlFile);
    // The named anchors' menu opens from the button after the type list.
    anchorsButton_ = new QToolButton(content);
    anchorsButton_->setObjectName(QStringLiteral("AnchorsBtn"));
    anchorsButton_->setText(QStringLiteral("#"));
    anchorsButton_->setToolTip(QStringLiteral("Anchors"));
    anchorsButton_->setAutoRaise(true);
    anchorsButton_->setPopupMode(QToolButton::InstantPopup);
    AddField(QStringLiteral("Type:"), linkType_, anchorsButton_);

    // The mode bars share one area that is as high as the bar shown: hidden bars take no room.
    modeArea_ = new QWidget(content);
    auto* modes = new QVBoxLayout(modeArea_);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // No parent yet; ModeBar gives it the first bar as parent.
    selectFile_ = FileChoiceButton(QStringLiteral("SelectHTMLFile"), nullptr);
    pageHref_ = HrefEdit(QStringLiteral("LinkPageHref"));
    // The page field is only filled through ShowChosenFile, from the chosen file's path.
    pageHref_->setReadOnly(true);
    anchorHref_ = HrefEdit(QStringLiteral("LinkanchorHref"));
    webHref_ = HrefEdit(QStringLiteral("LinkWebHref"));
    emailHref_ = HrefEdit(QStringLiteral("LinkEmailHref"));
    // The order of modes_ must match LinkKind and the type list, because the list's index is used
    // directly as the bar's position.
    modes_ = {ModeBar(QStringLiteral("HyperlinkMode1"), QStringLiteral("File:"), {selectFile_, pageHref_}, modeArea_),
              ModeBar(QStringLiteral("HyperlinkMode2"), QStringLiteral("Anchor:"), {anchorHref_}, modeArea_),
              ModeBar(QStringLiteral("HyperlinkMode3"), QStringLiteral("Web page:"), {webHref_}, modeArea_),
              ModeBar(QStringLiteral("HyperlinkMode4"), QStringLiteral("E-mail Address:"), {emailHref_}, modeArea_)};
    for (QWidget* bar : modes_)
        modes->addWidget(bar);
    // Runs before the area is added, so the area first takes the height of the file bar alone.
    ShowMode(HtmlFile);
    AddWide(modeArea_);

    insert_ = AddApplyBar(QStringLiteral("InsertHyperlinkDockBtn"), QStringLiteral("InsertHyperlinkBtn"),
                          QStringLiteral("Insert Hyperlink"));

    // The named anchors' menu.
    anchors_ = new QMenu(this);
    anchors_->setObjectName(QStringLiteral("TBXPopupMenu1"));
    auto* entry = new QWidget(anchors_);
    auto* entryLayout = new QHBoxLayout(entry);
    entryLayout->setContentsMargins(6, 2, 6, 2);
    newAnchor_ = new QLineEdit(entry);
    newAnchor_->setObjectName(QStringLiteral("NewAnchorName"));
    newAnchor_->setFixedWidth(100);
    auto* entryCaption = new QLabel(QStringLiteral("New Anchor:"), entry);
    entryCaption->setBuddy(newAnchor_);
    entryLayout->addWidget(entryCaption);
    entryLayout->addWidget(newAnchor_);
    // A QWidgetAction lets the menu hold a line edit as its first entry.
    auto* entryItem = new QWidgetAction(anchors_);
    entryItem->setDefaultWidget(entry);
    anchors_->addAction(entryItem);
    deleteAnchor_ = anchors_->addAction(QStringLiteral("Delete Anchor"));
    deleteAnchor_->setObjectName(QStringLiteral("DeleteAnchorMenuItem"));
    anchors_->addSeparator();
    refresh_ = anchors_->addAction(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("TBXItem16"));
    anchorsButton_->setMenu(anchors_);
    // The named anchors are re-read on every opening, so the menu follows the current document.
    connect(anchors_, &QMenu::aboutToShow, this, &HyperlinkPanel::RefreshAnchorItems);

    // The slot takes no argument; it reads the index from the list itself.
    connect(linkType_, &QComboBox::currentIndexChanged, this, &HyperlinkPanel::LinkTypeChange);
    connect(selectFile_, &QToolButton::clicked, this, &HyperlinkPanel::SelectHTMLFileClick);
    connect(insert_, &QAction::triggered, this, &HyperlinkPanel::InsertHyperlinkBtnClick);
    connect(newAnchor_, &QLineEdit::returnPressed, this, &HyperlinkPanel::NewAnchorNameAcceptText);
    connect(deleteAnchor_, &QAction::triggered, this, &HyperlinkPanel::DeleteAnchorMenuItemClick);
    connect(refresh_, &QAction::triggered, this, &HyperlinkPanel::TBXItem16Click);
    connect(this, &SidePanel::ClientResized, this, &HyperlinkPanel::TBXPageScroller3Resize);
    FinishLayout();
}

void HyperlinkPanel::ShowMode(int kind)
{
    // Hide first, so the area never holds two bars at once.
    for (int i = 0; i < int(modes_.size()); ++i)
        if (i != kind)
            modes_[std::size_t(i)]->hide();
    // An index out of range leaves every bar hidden: for -1 the loop above hides all four and
    // nothing is shown here.
    if (kind >= 0 && kind < int(modes_.size()))
        modes_[std::size_t(kind)]->show();
}

void HyperlinkPanel::TBXPageScroller3Resize()
{
    CentreApplyBar();
}

void HyperlinkPanel::LinkTypeChange()
{
    const int kind = linkType_->currentIndex();
    // An index of -1 (no entry chosen) keeps the bar shown so far.
    if (kind < 0)
        return;
    ShowMode(kind);
}

void HyperlinkPanel::Bind(Engine* engine, CallState* state)
{
    // Neither pointer is owned by the panel; they are stored as given.
    engine_ = engine;
    state_ = state;
}

void HyperlinkPanel::SetLinkFile(const QString& path)
{
    ShowChosenFile(selectFile_, pageHref_, path);
}

QString HyperlinkPanel::LinkFile() const
{
    // The full path lives in the button's tool tip; the page field shows it without its folder.
    return selectFile_->toolTip();
}

void HyperlinkPanel::ShowLink(const QString& href)
{
    int kind = HtmlFile;
    if (href.startsWith(u'#')) {
        kind = Anchor;
        anchorHref_->setText(href.mid(1));
    } else if (href.contains(QStringLiteral("://"))) {
        kind = WebPage;
        webHref_->setText(href);
    } else if (href.contains(QStringLiteral("mailto:"))) {
        kind = EmailAddress;
        // mid(7) drops the seven characters of "mailto:", so "mailto:me@host" shows as "me@host".
        emailHref_->setText(href.mid(7));
    } else {
        // Only the file fields change here; the other edits keep their earlier text.
        SetLinkFile(href);
    }
    // setCurrentIndex only emits a change when the index differs, so ShowMode is called again here
    // for the case where it does not.
    linkType_->setCurrentIndex(kind);
    ShowMode(kind);
}

void HyperlinkPanel::SetUpdating(bool updating)
{
    // The caption goes through TranslateText, so it follows the interface language.
    insert_->setText(common::TranslateText(updating ? QStringLiteral("Update Hyperlink") : QStringLiteral("Insert Hyperlink")));
}

void HyperlinkPanel::SelectHTMLFileClick()
{
    // An empty answer means the dialog was cancelled, and the file chosen earlier stays.
    const QString chosen = ChooseFile(this, state_, chooser_, dialogFilter_, kHtmlDialogFilter, MakeHtmlFileDialog);
    if (chosen.isEmpty())
        return;
    SetLinkFile(chosen);
}

void HyperlinkPanel::InsertHyperlinkBtnClick()
{
    if (!engine_)
        return;
    // LinkHref gets all four fields and chooses by the current index; no value or an empty href
    // ends the command without touching the document.
    const std::optional<QString> href = LinkHref(
        linkType_->currentIndex(), LinkFields{LinkFile(), anchorHref_->text(), webHref_->text(), emailHref_->text()});
    if (!href || href->isEmpty())
        return;
    try {
        CreateHyperlink(*engine_, *href);
        // Focus goes back to the page only when the link was made, because a throw skips this
        // line.
        engine_->FocusPage();
    } catch (const std::exception&) {
        // The command ends silently.
    }
}

void HyperlinkPanel::NewAnchorNameAcceptText()
{
    if (!engine_)
        return;
    try {
        // The editor is focused before the anchor is inserted at its caret.
        FocusEditor(*engine_);
        InsertNamedAnchor(*engine_, newAnchor_->text());
        // The entry is cleared only on success, so a failed name stays for another try.
        newAnchor_->clear();
        engine_->FocusPage();
    } catch (const std::exception&) {
        // The command ends silently; the name stays in the entry.
    }
    // The menu closes whether or not the insert worked, but not when no engine is bound, since
    // that case returns earlier.
    anchors_->close();
}

void HyperlinkPanel::RefreshAnchorItems()
{
    // Entries from the last opening are removed and deleted later, because this runs from the
    // menu's own aboutToShow signal.
    for (QAction* item : anchorItems_) {
        anchors_->removeAction(item);
        item->deleteLater();
    }
    anchorItems_.clear();
    // The separator exists only while names are listed, so it goes with them.
    if (anchorsSeparator_) {
        anchors_->removeAction(anchorsSeparator_);
        anchorsSeparator_->deleteLater();
        anchorsSeparator_ = nullptr;
    }
    if (!engine_)
        return;
    QStringList names;
    try {
        // On an engine failure the menu keeps just its fixed entries.
        names = NamedAnchors(*engine_);
    } catch (const std::exception&) {
        return;
    }
    if (names.isEmpty())
        return;
    anchorsSeparator_ = anchors_->addSeparator();
    for (const QString& name : names) {
        // "&" is doubled so the menu shows it instead of taking it as a shortcut mark: "a&b" is
        // shown as "a&b".
        QAction* item = anchors_->addAction(QString(name).replace(u'&', QStringLiteral("&&")));
        // The lambda keeps the name unescaped, so choosing "a&b" puts "a&b" into the anchor field.
        connect(item, &QAction::triggered, this, [this, name] { UseAnchor(name); });
        anchorItems_.append(item);
    }
}

void HyperlinkPanel::UseAnchor(const QString& name)
{
    // Sets the list and the bar together, as ShowLink does, and then fills the field.
    linkType_->setCurrentIndex(Anchor);
    ShowMode(Anchor);
    anchorHref_->setText(name);
}

// The anchors have no list to act on, so these two entries do nothing.
void HyperlinkPanel::DeleteAnchorMenuItemClick() {}
void HyperlinkPanel::TBXItem16Click() {}

}  // namespace html
