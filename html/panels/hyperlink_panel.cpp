#include "html/panels/hyperlink_panel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace html {

namespace {

// A mode bar: its caption, then its fields.
QWidget* ModeBar(const QString& name, const QString& caption, std::initializer_list<QWidget*> fields, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, bar);
    layout->addWidget(label);
    for (QWidget* field : fields) {
        field->setParent(bar);
        layout->addWidget(field, qobject_cast<QLineEdit*>(field) ? 1 : 0);
    }
    label->setBuddy(*std::prev(fields.end()));
    return bar;
}

QLineEdit* HrefEdit(const QString& name)
{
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
    linkType_->setCurrentIndex(HtmlFile);
    AddField(QStringLiteral("Type:"), linkType_);

    // The mode bars share one area that is as high as the bar shown: hidden bars take no room.
    modeArea_ = new QWidget(content);
    auto* modes = new QVBoxLayout(modeArea_);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSizeConstraint(QLayout::SetMinAndMaxSize);
    selectFile_ = FileChoiceButton(QStringLiteral("SelectHTMLFile"), nullptr);
    pageHref_ = HrefEdit(QStringLiteral("LinkPageHref"));
    pageHref_->setReadOnly(true);
    anchorHref_ = HrefEdit(QStringLiteral("LinkanchorHref"));
    webHref_ = HrefEdit(QStringLiteral("LinkWebHref"));
    emailHref_ = HrefEdit(QStringLiteral("LinkEmailHref"));
    modes_ = {ModeBar(QStringLiteral("HyperlinkMode1"), QStringLiteral("File:"), {selectFile_, pageHref_}, modeArea_),
              ModeBar(QStringLiteral("HyperlinkMode2"), QStringLiteral("Anchor:"), {anchorHref_}, modeArea_),
              ModeBar(QStringLiteral("HyperlinkMode3"), QStringLiteral("Web page:"), {webHref_}, modeArea_),
              ModeBar(QStringLiteral("HyperlinkMode4"), QStringLiteral("E-mail Address:"), {emailHref_}, modeArea_)};
    for (QWidget* bar : modes_)
        modes->addWidget(bar);
    ShowMode(HtmlFile);
    AddWide(modeArea_);

    insert_ = AddApplyBar(QStringLiteral("InsertHyperlinkDockBtn"), QStringLiteral("InsertHyperlinkBtn"),
                          QStringLiteral("Insert Hyperlink"));

    // The named anchors' menu. No control of the panel opens it.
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
    auto* entryItem = new QWidgetAction(anchors_);
    entryItem->setDefaultWidget(entry);
    anchors_->addAction(entryItem);
    deleteAnchor_ = anchors_->addAction(QStringLiteral("Delete Anchor"));
    deleteAnchor_->setObjectName(QStringLiteral("DeleteAnchorMenuItem"));
    anchors_->addSeparator();
    refresh_ = anchors_->addAction(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("TBXItem16"));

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
    if (kind < 0)
        return;
    ShowMode(kind);
}

void HyperlinkPanel::SelectHTMLFileClick() {}
void HyperlinkPanel::InsertHyperlinkBtnClick() {}
void HyperlinkPanel::NewAnchorNameAcceptText() {}

// The anchors have no list to act on, so these two entries do nothing.
void HyperlinkPanel::DeleteAnchorMenuItemClick() {}
void HyperlinkPanel::TBXItem16Click() {}

}  // namespace html
