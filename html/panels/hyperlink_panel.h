#pragma once

#include "html/panels/file_choice.h"
#include "html/panels/panel_parts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace html {

class Engine;
struct CallState;

// The "Create Hyperlink" panel: the kind of link, one bar of fields per kind (only the bar of the
// chosen kind is shown), and the button creating (or updating) the link. It also holds the named
// anchors' pop-up menu, opened by the button beside the type list.
class HyperlinkPanel : public SidePanel {
    Q_OBJECT

public:
    // The link kinds, in the order of the type list's entries and of the mode bars.
    enum LinkKind { HtmlFile = 0, Anchor = 1, WebPage = 2, EmailAddress = 3 };

    // Asks for a file starting in a folder: its full path, or empty when the user cancelled.
    using FileChooser = html::FileChooser;

    explicit HyperlinkPanel(QWidget* parent = nullptr);

    // The document the panel works on and the call state giving the work folder. Until bound the
    // commands do nothing.
    void Bind(Engine* engine, CallState* state);
    // The HTML file dialog's filter in the "|" form, as translated at window creation.
    void SetDialogFilter(const QString& filter) { dialogFilter_ = filter; }
    // Replaces the HTML file dialog (tests answer it without a modal dialog).
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // The linked file whose path the panel holds: the hint of SelectHTMLFile and, without its
    // folder, the text of LinkPageHref.
    void SetLinkFile(const QString& path);
    QString LinkFile() const;

    // Shows a link's href (as cleaned by the state tick): "#name" as an anchor, an address with
    // "://" as a web page, one with "mailto:" as an e-mail address, anything else as an HTML file;
    // the type list and the mode bar follow.
    void ShowLink(const QString& href);
    // "Update Hyperlink" while the caret is in a link, "Insert Hyperlink" otherwise (translated).
    void SetUpdating(bool updating);

    // The button beside the type list that opens the named anchors' menu.
    QToolButton* AnchorsBtn() const { return anchorsButton_; }
    // The entries listing the document's named anchors, filled each time the menu opens; choosing
    // one makes the panel an "Anchor" link to it.
    QList<QAction*> AnchorItems() const { return anchorItems_; }
    // Lists the document's named anchors in the menu again.
    void RefreshAnchorItems();
    // Makes the panel an "Anchor" link to name.
    void UseAnchor(const QString& name);

    QScrollArea* TBXPageScroller3() const { return Client(); }
    QComboBox* LinkType() const { return linkType_; }
    // The area holding the four mode bars; it takes the height of the bar shown.
    QWidget* LinkModeArea() const { return modeArea_; }
    // The bar of a link kind, HyperlinkMode1 to HyperlinkMode4.
    QWidget* HyperlinkMode(int kind) const { return modes_.at(std::size_t(kind)); }
    // The hint (tool tip) of this button holds the chosen file's full path.
    QToolButton* SelectHTMLFile() const { return selectFile_; }
    QLineEdit* LinkPageHref() const { return pageHref_; }
    QLineEdit* LinkanchorHref() const { return anchorHref_; }
    QLineEdit* LinkWebHref() const { return webHref_; }
    QLineEdit* LinkEmailHref() const { return emailHref_; }
    QToolBar* InsertHyperlinkDockBtn() const { return ApplyBar(); }
    QAction* InsertHyperlinkBtn() const { return insert_; }

    // The named anchors' pop-up menu and its entries.
    QMenu* TBXPopupMenu1() const { return anchors_; }
    QLineEdit* NewAnchorName() const { return newAnchor_; }
    QAction* DeleteAnchorMenuItem() const { return deleteAnchor_; }
    QAction* TBXItem16() const { return refresh_; }

    // Shows the bar of a link kind and hides the other three.
    void ShowMode(int kind);

public slots:
    void TBXPageScroller3Resize();
    void LinkTypeChange();
    void SelectHTMLFileClick();
    void InsertHyperlinkBtnClick();
    void NewAnchorNameAcceptText();
    void DeleteAnchorMenuItemClick();
    void TBXItem16Click();

private:
    QComboBox* linkType_ = nullptr;
    QWidget* modeArea_ = nullptr;
    std::array<QWidget*, 4> modes_{};
    QToolButton* selectFile_ = nullptr;
    QLineEdit* pageHref_ = nullptr;
    QLineEdit* anchorHref_ = nullptr;
    QLineEdit* webHref_ = nullptr;
    QLineEdit* emailHref_ = nullptr;
    QAction* insert_ = nullptr;
    QMenu* anchors_ = nullptr;
    QLineEdit* newAnchor_ = nullptr;
    QAction* deleteAnchor_ = nullptr;
    QAction* refresh_ = nullptr;
    QToolButton* anchorsButton_ = nullptr;
    QAction* anchorsSeparator_ = nullptr;
    QList<QAction*> anchorItems_;
    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
    QString dialogFilter_;
    FileChooser chooser_;
};

}  // namespace html
