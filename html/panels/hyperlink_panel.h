#pragma once

#include "html/panels/panel_parts.h"

#include <array>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace html {

// The "Create Hyperlink" panel: the kind of link, one bar of fields per kind (only the bar of the
// chosen kind is shown), and the button creating (or updating) the link. It also holds the named
// anchors' pop-up menu.
class HyperlinkPanel : public SidePanel {
    Q_OBJECT

public:
    // The link kinds, in the order of the type list's entries and of the mode bars.
    enum LinkKind { HtmlFile = 0, Anchor = 1, WebPage = 2, EmailAddress = 3 };

    explicit HyperlinkPanel(QWidget* parent = nullptr);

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
};

}  // namespace html
