#pragma once

// The "Palisade 2 Text Editor" window: the editing page in a web view filling the window, the menu
// bar and the Standard, Formatting and Table toolbars in the top dock, the docking panels at the
// sides, a five-panel status bar, and the settings kept in editor.ini and Colors.res beside the
// host executable. The window does the wiring; loading and saving the document, the DOM work and
// the settings formats live in their own files.

#include "html/call_state.h"
#include "html/editor_settings.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QColor;
class QColorDialog;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QWebEngineView;

namespace common {
struct LayoutDocks;
}

namespace html {

class CellPropertiesPanel;
class Engine;
class FormattingToolbar;
class HyperlinkPanel;
class ImagePanel;
class InsertTablePanel;
class SourceView;
class StateSync;
class TablePropertiesPanel;
class TableToolbar;

class TEditorForm : public QMainWindow {
    Q_OBJECT

public:
    // Creates the window for one editing run (FormCreate): computes the work folder and document
    // path into state, restores the layout and bounds from settingsFolder's editor.ini, loads its
    // Colors.res and starts loading the editing page. settingsFolder is the host executable's
    // folder; state must outlive the window.
    explicit TEditorForm(CallState& state, const QString& settingsFolder, QWidget* parent = nullptr);

    // Writes the layout, the "Editor" section and Colors.res (FormDestroy).
    ~TEditorForm() override;

    // Shows the window modal to the whole application and returns once it has closed.
    void ShowModal();

    Engine& EditorEngine() const { return *engine_; }
    // The document as the last state tick that saw a change read it: what the page is rebuilt from
    // should its renderer end.
    QString KeptMarkup() const;

    // The docks of this window under the names its layout file gives them.
    static common::LayoutDocks Docks();

    // Runs the colour dialog with the custom colours of Colors.res, starting at initial; the chosen
    // colour, or nothing when the user cancels. OK also records the sixteen custom colours.
    std::optional<QColor> ExecuteColorDialog(const QColor& initial);

    // The handlers of the window, under their design names.
    // Writes the document; false, after telling the user, when it was not written.
    bool SaveBtnClick();
    void TBXItem10Click();  // "&Save and Exit"
    void TBXItem38Click();  // "&Exit"
    void StandardButtonClick();
    void FormattingButtonClick();
    void TableButtonClick();   // "Tables" on the Standard toolbar
    void TableButton2Click();  // "&Table" in the View menu
    void StandardToolbarClose();
    void FormattingToolbarClose();
    void TableToolbarClose();
    void DisplayHint(const QString& hint);
    void StateTimerTimer();
    void editorDocumentComplete();
    // The page's renderer ended: the page is loaded anew and the document rebuilt from what the
    // state tick kept, the caret put back where it was, the undo history given its kept steps
    // back, and the user told in one line.
    void editorRendererTerminated();
    // The page's own menu (Back, Forward, Save page...) is replaced by the editing commands that
    // apply where the user clicked: the clipboard always, the table commands in a cell, the
    // picture and link panels on a picture or in a link.
    QList<QAction*> ContextMenuActions();
    void editorContextMenu(const QPoint& at);
    // View > Source: the document's mark-up in a text editor in the page's place, or the page
    // again with the edited mark-up put in as one undo step. While the text shows, the commands
    // that act on the page wait and the edit commands act on the text.
    void MenuViewSourceClick();
    bool SourceShown() const;

    // Widgets and items under their design names (objectName is the same).
    QWebEngineView* editor = nullptr;
    QPlainTextEdit* SourceEdit = nullptr;
    QToolBar* MenuToolbar = nullptr;
    QToolBar* StandardToolbar = nullptr;
    html::FormattingToolbar* FormattingToolbar = nullptr;
    html::TableToolbar* TableToolbar = nullptr;
    html::ImagePanel* ImagePanel = nullptr;
    html::HyperlinkPanel* HyperlinkPanel = nullptr;
    InsertTablePanel* InsertTable = nullptr;
    TablePropertiesPanel* TableProperties = nullptr;
    CellPropertiesPanel* CellProperties = nullptr;
    QLabel* StatusPanels[5] = {};
    QTimer* StateTimer = nullptr;
    // Made by the first ExecuteColorDialog.
    QColorDialog* ColorDialog = nullptr;

    QAction* SaveBtn = nullptr;
    QAction* CutBtn = nullptr;
    QAction* CopyBtn = nullptr;
    QAction* PasteBtn = nullptr;
    QAction* UndoBtn = nullptr;
    QAction* RedoBtn = nullptr;
    QAction* InsertTableBtn = nullptr;
    QAction* TableButton = nullptr;
    QAction* ImageBtn = nullptr;
    QAction* HyperlinkBtn = nullptr;
    QAction* StandardButton = nullptr;
    QAction* FormattingButton = nullptr;
    QAction* TableButton2 = nullptr;
    QAction* MenuViewSource = nullptr;

    // The filters of the file dialogs of the link and picture panels, translated at creation.
    QString OpenDialogFilter;
    QString PictureDialogFilter;

protected:
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    // The window has closed; the modal run ends.
    void Closed();

private:
    void BuildWindow();
    void BuildMenu(QMenuBar* menuBar);
    void BuildStandardToolbar();
    void BuildPanels();
    void BuildStatusBar();
    // Computes the work folder and document path into the call state and starts loading the
    // editing page, before the rest of the window is built, so that the renderer starts up
    // meanwhile.
    void StartPageLoad();
    void FormCreate();
    void FormDestroy();
    void RestoreBounds();
    void SyncViewChecks();
    void SyncPanelChecks();
    // The closing question; false when the user chose to save and the save failed.
    bool AskToSave();
    QString DocumentFileName() const;
    void RestoreAfterRendererEnded();
    // A document is in the page: the state tick and the keyboard focus follow it (its face came
    // with the page's load).
    void ResumeEditing();
    // The face the page's text shows in where Times New Roman is missing: an installed serif face.
    static QString DefaultFontFace();
    // Waits (user input excluded) until the page is back after its renderer ended; false when it
    // did not come back in time.
    bool WaitForRecovery();
    // The last kept mark-up (the source view's text while it shows) written straight to the
    // document, when the page cannot be reached.
    bool SaveKeptMarkup();
    // The formatting, table, picture and link commands and their panels, enabled or not; those
    // disabled here (and only those) are enabled again.
    void SetPageCommandsEnabled(bool enabled);

    CallState& state_;
    QString settingsFolder_;
    Engine* engine_ = nullptr;
    CustomColorFile colorFile_;
    CustomColorSlots colorSlots_{};
    bool destroyed_ = false;
    // A document file lay at DocumentPath but could not be shown; it is never overwritten.
    bool documentUnreadable_ = false;
    // The page is being loaded anew after its renderer ended.
    bool recovering_ = false;
    // Mirrors the selection's state in the controls on each StateTimer tick.
    std::unique_ptr<StateSync> stateSync_;
    SourceView* sourceView_ = nullptr;
    // The commands and controls SetPageCommandsEnabled(false) disabled.
    QList<QPointer<QAction>> pausedCommands_;
    QList<QPointer<QWidget>> pausedControls_;
};

}  // namespace html
