// The editor window through its real widgets, offscreen, with the editing page in a real web view:
// its structure, its settings files, the toolbar view items and the ways it closes.

#include "common/ini_file.h"
#include "common/interface_texts.h"
#include "html/editor_form.h"
#include "html/engine.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/insert_table_panel.h"
#include "html/panels/table_properties_panel.h"
#include "html/panels/table_toolbar.h"
#include "support/message_box_answers.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>

#include <memory>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Answers every message box that opens while it lives with the button captioned answer (its
// first button when it has none such), recording each text.
class MessageBoxAnswers {
public:
    // Answers message boxes for as long as the object exists, whatever code opened them.
    explicit MessageBoxAnswers(const QString& answer)
    {
        // Each tick looks at the active modal widget and acts only on a visible QMessageBox. Other
        // dialogs, and a box still being shown, are left for a later tick.
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts_.append(box->text());
            // The first button is the default. The loop then keeps the last button whose caption
            // equals answer exactly, mnemonic ampersand included.
            QAbstractButton* chosen = box->buttons().value(0);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    chosen = button;
            chosen->click();
        });
        // The box is answered within about 10 ms of opening, from the event loop that the modal
        // box itself runs.
        timer_.start(10);
    }
    const QStringList& Texts() const { return texts_; }

private:
    // The timer is a member, so polling ends when the object is destroyed. A block scope therefore
    // limits which boxes get this answer.
    QTimer timer_;
    QStringList texts_;
};

// The captions keep their '&' because MessageBoxAnswers compares button texts verbatim.
const QString kYes = QStringLiteral("&Yes");
const QString kNo = QStringLiteral("&No");
const QString kOk = QStringLiteral("OK");

// Each test gets fresh, empty settings and work folders, and a call state it can set before the
// window is made.
class EditorFormTest : public ::testing::Test {
protected:
    // New documents are named inside the work folder, as StatusBarNamesTheNewDocument checks.
    void SetUp() override { state_.hostWorkFolder = work_.Path(); }

    // Creates the window. Shown, it returns once the editing page (and the document with it) has
    // loaded; hidden, right after creation.
    html::TEditorForm& Open(bool show = true)
    {
        // The window reads its settings folder when it is constructed, so files written into
        // settings_ must exist before Open.
        form_ = std::make_unique<html::TEditorForm>(state_, settings_.Path());
        if (show) {
            // The spy is attached before show so the DocumentComplete emitted during loading is
            // not missed.
            QSignalSpy complete(&form_->EditorEngine(), &html::Engine::DocumentComplete);
            form_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
            // Allows up to 30 s for the web engine to start and load the editing page.
            EXPECT_TRUE(complete.wait(30000)) << "the editing page did not load";
        }
        return *form_;
    }

    // Destroys the window (which writes its settings).
    void Destroy() { form_.reset(); }

    // Reads editor.ini as raw Latin-1 text, so tests can check exact line order and CRLF endings.
    QString IniText() const { return QString::fromLatin1(ReadBytes(settings_.File("editor.ini"))); }

    TempFolder settings_;
    TempFolder work_;
    html::CallState state_;
    std::unique_ptr<html::TEditorForm> form_;
};

QString StatusText(html::TEditorForm& form, int panel)
{
    auto* label = form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
    // If no label has the name StatusPanelN, this placeholder makes the comparison fail with a
    // readable value.
    return label ? label->text() : QStringLiteral("<no panel>");
}

// One line per item of a menu or toolbar: objectName, caption and shortcut, or "-" for a separator.
QStringList Items(const QList<QAction*>& actions)
{
    // Fields are objectName|text|toolTip|shortcut. An item with no shortcut ends in '|', as in
    // "TBXItem10|&Save and Exit|Save and Exit|".
    QStringList items;
    for (QAction* action : actions) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else
            items << action->objectName() + u'|' + action->text() + u'|' + action->toolTip() + u'|' +
                         action->shortcut().toString();
    }
    return items;
}

TEST_F(EditorFormTest, WindowHasItsCaptionEditorDocksAndPanels)
{
    html::TEditorForm& form = Open();
    EXPECT_EQ(form.windowTitle(), "Palisade 2 Text Editor");
    EXPECT_EQ(form.minimumSize(), QSize(300, 250));
    // The page fills the central area; its source view waits behind it.
    auto* pages = qobject_cast<QStackedWidget*>(form.centralWidget());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget(), form.findChild<QWebEngineView*>("editor"));
    // The web view fills the whole stacked widget, which is the central area.
    EXPECT_EQ(form.editor->geometry(), pages->rect());
    EXPECT_FALSE(form.findChild<QWidget*>("SourceEdit")->isVisible());
    EXPECT_EQ(form.editor->url(), html::EditorPageUrl());

    for (const char* name : {"MenuToolbar", "StandardToolbar", "FormattingToolbar", "TableToolbar"}) {
        auto* toolbar = form.findChild<QToolBar*>(name);
        ASSERT_NE(toolbar, nullptr) << name;
        EXPECT_EQ(form.toolBarArea(toolbar), Qt::TopToolBarArea) << name;
        EXPECT_TRUE(toolbar->isVisible()) << name;
    }
    EXPECT_EQ(form.MenuToolbar->windowTitle(), "Menu Bar");
    EXPECT_EQ(form.StandardToolbar->windowTitle(), "Standard");
    // The menu toolbar's entry is hidden from the window's toolbar menu, so it cannot be closed
    // there.
    EXPECT_FALSE(form.MenuToolbar->toggleViewAction()->isVisible()) << "the menu bar cannot be closed";

    // Expected dock panels: object name, caption, dock area, and whether the panel is visible at
    // start.
    const struct {
        const char* name;
        const char* caption;
        Qt::DockWidgetArea area;
        bool visible;
    } panels[] = {{"ImagePanel", "Image", Qt::LeftDockWidgetArea, true},
                  {"HyperlinkPanel", "Create Hyperlink", Qt::LeftDockWidgetArea, false},
                  {"InsertTable", "Insert Table", Qt::RightDockWidgetArea, false},
                  {"TableProperties", "Table Properties", Qt::RightDockWidgetArea, false},
                  {"CellProperties", "Cell Properties", Qt::RightDockWidgetArea, false}};
    for (const auto& p : panels) {
        auto* panel = form.findChild<QDockWidget*>(p.name);
        ASSERT_NE(panel, nullptr) << p.name;
        EXPECT_EQ(panel->windowTitle(), p.caption);
        EXPECT_EQ(form.dockWidgetArea(panel), p.area) << p.name;
        EXPECT_EQ(panel->isVisible(), p.visible) << p.name;
        // Every panel may dock only left or right.
        EXPECT_EQ(panel->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea) << p.name;
    }
    EXPECT_EQ(form.ImagePanel->width(), 220);
    // The Image button starts checked because the image panel starts visible; the other two
    // buttons match their hidden panels.
    EXPECT_TRUE(form.ImageBtn->isChecked());
    EXPECT_FALSE(form.HyperlinkBtn->isChecked());
    EXPECT_FALSE(form.InsertTableBtn->isChecked());

    // The status bar's five panels.
    EXPECT_EQ(form.statusBar()->objectName(), "StatusBar");
    // Panel 0, the document name, is 300 wide. Panels 1-3 are 40 wide and centred, and panel 4
    // takes what is left.
    EXPECT_EQ(form.StatusPanels[0]->width(), 300);
    EXPECT_EQ(StatusText(form, 1), "CAP");
    EXPECT_EQ(StatusText(form, 2), "NUM");
    EXPECT_EQ(StatusText(form, 3), "INS");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(form.StatusPanels[i]->width(), 40);
        EXPECT_EQ(form.StatusPanels[i]->alignment(), Qt::AlignCenter);
    }
    EXPECT_GT(form.StatusPanels[4]->width(), 40) << "the hint takes the rest";
}

TEST_F(EditorFormTest, MenusAndStandardToolbarHoldTheirItemsInOrder)
{
    // Menus and toolbars exist straight after construction; the page need not be loaded.
    html::TEditorForm& form = Open(false);
    auto* menuBar = form.MenuToolbar->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    QStringList menus;
    for (QAction* menu : menuBar->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View"}));
    // Indices 0, 1 and 2 are File, Edit and View, in the order checked above.
    const QList<QAction*> menuActions = menuBar->actions();
    EXPECT_EQ(Items(menuActions[0]->menu()->actions()),
              QStringList({"TBXItem10|&Save and Exit|Save and Exit|", "-", "TBXItem38|&Exit|Exit|"}));
    EXPECT_EQ(Items(menuActions[1]->menu()->actions()),
              QStringList({"MenuUndo|&Undo|Undo|Ctrl+Z", "MenuRedo|&Redo|Redo|", "-", "MenuCut|Cu&t|Cut|Ctrl+X",
                           "MenuCopy|&Copy|Copy|Ctrl+C", "MenuPaste|&Paste|Paste|Ctrl+V",
                           "MenuPastePlainText|Paste as Plain &Text|Paste as Plain Text|Ctrl+Shift+V", "-",
                           "TBXItem20|&Select All|Select All|Ctrl+A"}));
    EXPECT_EQ(Items(menuActions[2]->menu()->actions()),
              QStringList({"StandardButton|&Standard|Standard|", "FormattingButton|&Formatting|Formatting|",
                           "TableButton2|&Table|Table|", "-", "MenuViewSource|So&urce|Source|Ctrl+Alt+U"}));
    // Every View item is checkable. The toolbar items start checked because their toolbars start
    // visible, and Source starts unchecked because the source view starts hidden.
    for (QAction* item : menuActions[2]->menu()->actions()) {
        if (item->isSeparator())
            continue;
        EXPECT_TRUE(item->isCheckable());
        EXPECT_EQ(item->isChecked(), item != form.MenuViewSource) << item->objectName().toStdString();
    }

    // The Redo button's shortcut is Ctrl+Alt+Z, while the Edit menu's Redo has none.
    EXPECT_EQ(Items(form.StandardToolbar->actions()),
              QStringList({"SaveBtn|Save|Save|Ctrl+S", "-", "CutBtn|Cut|Cut|Ctrl+X", "CopyBtn|Copy|Copy|Ctrl+C",
                           "PasteBtn|Paste|Paste|Ctrl+V", "-", "UndoBtn|Undo|Undo|Ctrl+Z",
                           "RedoBtn|Redo|Redo|Ctrl+Alt+Z", "-", "InsertTableBtn|Insert Table|Insert Table|",
                           "TableButton|Tables|Tables|", "-", "ImageBtn|Image|Image|", "HyperlinkBtn|Hyperlink|Hyperlink|"}));
    EXPECT_TRUE(form.SaveBtn->statusTip().isEmpty()) << "Save has no hint";
    EXPECT_TRUE(form.TableButton->isCheckable());
}

TEST_F(EditorFormTest, CtrlSSavesTheDocument)
{
    // hostDocument is set before Open, so Ctrl+S writes to page.html without asking for a name.
    state_.hostDocument = work_.File("page.html");
    html::TEditorForm& form = Open();
    // The saved bytes below show that tags are written in lower case and each line ends with CRLF.
    form.EditorEngine().Call("setInnerHtml", {"<P>Saved by key</P>"});
    form.editor->setFocus();
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(work_.File("page.html")), QByteArray("<p>Saved by key</p>\r\n"));
}

TEST_F(EditorFormTest, StateTimerStartsOnlyWhenThePageHasLoaded)
{
    // The window is made directly rather than through Open, to check the timer before the page
    // loads.
    form_ = std::make_unique<html::TEditorForm>(state_, settings_.Path());
    // The state timer ticks every 100 ms, but only after DocumentComplete.
    EXPECT_EQ(form_->StateTimer->interval(), 100);
    EXPECT_FALSE(form_->StateTimer->isActive());
    QSignalSpy complete(&form_->EditorEngine(), &html::Engine::DocumentComplete);
    form_->show();
    ASSERT_TRUE(complete.wait(30000));
    EXPECT_TRUE(form_->StateTimer->isActive());
}

TEST_F(EditorFormTest, TheDocumentHasTheFocusOnceItIsLoaded)
{
    form_ = std::make_unique<html::TEditorForm>(state_, settings_.Path());
    QSignalSpy complete(&form_->EditorEngine(), &html::Engine::DocumentComplete);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(complete.wait(30000));
    QWidget* focused = form_->focusWidget();
    ASSERT_NE(focused, nullptr);
    // Focus may rest on a child widget of the web view, so a descendant of the editor also counts.
    EXPECT_TRUE(focused == form_->editor || form_->editor->isAncestorOf(focused)) << focused->metaObject()->className();
}

TEST_F(EditorFormTest, HintsShowInTheLastStatusPanel)
{
    html::TEditorForm& form = Open();
    // showStatusText sends the action's status tip to the window, which puts it in panel 4.
    form.CutBtn->showStatusText(form.StandardToolbar);
    EXPECT_EQ(StatusText(form, 4), "Cut");
    form.HyperlinkBtn->showStatusText(form.StandardToolbar);
    EXPECT_EQ(StatusText(form, 4), "Hyperlink");
}

TEST_F(EditorFormTest, StatusBarNamesTheNewDocument)
{
    html::TEditorForm& form = Open(false);
    // With no host document, the new file is named New Text.html in the work folder, and that path
    // is stored in the call state.
    EXPECT_EQ(StatusText(form, 0), "New Text.html");
    EXPECT_EQ(state_.DocumentPath, work_.File("New Text.html"));
    Destroy();

    // When that name is taken, the next window picks New Text[1].html.
    WriteBytes(work_.File("New Text.html"), "<p>taken</p>\r\n");
    EXPECT_EQ(StatusText(Open(false), 0), "New Text[1].html");
}

// ---- Settings -----------------------------------------------------------------------------------

TEST_F(EditorFormTest, FirstRunIsCentredAndWritesItsSettings)
{
    html::TEditorForm& form = Open(false);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // With no editor.ini the window is 800x600 and centred on the primary screen. On a 1920x1080
    // screen it would sit at (560, 240).
    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_EQ(form.pos(), QPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(800, 600));
    form.resize(640, 480);
    form.move(12, 34);
    // A No answer keeps the unmodified document from being saved if closing asks.
    MessageBoxAnswers answers(kNo);
    form.close();
    Destroy();

    const common::IniFile ini(settings_.File("editor.ini"));
    // The Editor keys are written in this fixed order.
    EXPECT_EQ(ini.KeyNames("Editor"), QStringList({"X", "Y", "Width", "Height", "Maximized", "ShowBorder"}));
    EXPECT_TRUE(IniText().contains("[Editor]\r\nX=12\r\nY=34\r\nWidth=640\r\nHeight=480\r\nMaximized=0\r\nShowBorder=1\r\n"))
        << IniText().toStdString();
    // The layout comes first, one section per toolbar and panel.
    const QStringList sections = ini.SectionNames();
    // The toolbar and panel sections come first, with Editor last.
    EXPECT_EQ(sections.last(), "Editor");
    for (const char* name : {"MenuToolbar", "StandardToolbar", "FormattingToolbar", "TableToolbar", "ImagePanel",
                             "HyperlinkPanel", "InsertTable", "TableProperties", "CellProperties"}) {
        EXPECT_TRUE(sections.contains(name)) << name;
        // Each layout section carries Rev=2000.
        EXPECT_EQ(ini.ReadInteger(name, "Rev", 0), 2000) << name;
    }
    EXPECT_EQ(ini.ReadString("StandardToolbar", "DockedTo"), "DockTop");
    // Dock positions are written as names: the top for the standard toolbar, DockLeft2 for the
    // image panel.
    EXPECT_EQ(ini.ReadString("ImagePanel", "DockedTo"), "DockLeft2");

    // The next window opens where this one closed.
    html::TEditorForm& again = Open(false);
    EXPECT_EQ(again.size(), QSize(640, 480));
    EXPECT_EQ(again.pos(), QPoint(12, 34));
}

TEST_F(EditorFormTest, AMaximisedWindowReopensMaximisedAndWritesItsMaximisedBounds)
{
    html::TEditorForm& form = Open(false);
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.isMaximized());
    // Records the maximised geometry so the written bounds can be checked against it.
    const QRect maximised = QRect(form.pos(), form.size());
    MessageBoxAnswers answers(kNo);
    form.close();
    Destroy();

    const common::IniFile ini(settings_.File("editor.ini"));
    EXPECT_TRUE(ini.ReadBool("Editor", "Maximized", false));
    EXPECT_EQ(ini.ReadInteger("Editor", "Width", 0), maximised.width());
    EXPECT_EQ(ini.ReadInteger("Editor", "Height", 0), maximised.height());
    // The default of -99 makes the check fail if the X key is missing.
    EXPECT_EQ(ini.ReadInteger("Editor", "X", -99), maximised.x());

    html::TEditorForm& again = Open(false);
    // The maximised state is set at construction, before the window is shown.
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
    again.show();
    QTRY_VERIFY(again.isMaximized());
}

TEST_F(EditorFormTest, ToolbarsHiddenByTheLayoutUncheckTheirItems)
{
    // This layout hides the table toolbar and shows the hyperlink panel; the matching buttons must
    // follow. Each section carries Rev=2000, the value the window writes itself.
    WriteBytes(settings_.File("editor.ini"), "[TableToolbar]\r\nRev=2000\r\nVisible=0\r\n"
                                             "[HyperlinkPanel]\r\nRev=2000\r\nVisible=1\r\n");
    html::TEditorForm& form = Open();
    EXPECT_FALSE(form.TableToolbar->isVisible());
    EXPECT_FALSE(form.TableButton->isChecked());
    EXPECT_FALSE(form.TableButton2->isChecked());
    EXPECT_TRUE(form.StandardButton->isChecked());
    EXPECT_TRUE(form.HyperlinkPanel->isVisible());
    EXPECT_TRUE(form.HyperlinkBtn->isChecked());
}

TEST_F(EditorFormTest, ShowBorderComesFromTheSettingsAndGoesBackFromItsButton)
{
    // ShowBorder=0 is read into the call state and into the table toolbar's button.
    WriteBytes(settings_.File("editor.ini"), "[Editor]\r\nShowBorder=0\r\n");
    html::TEditorForm& form = Open(false);
    EXPECT_FALSE(state_.ShowBorders);
    EXPECT_FALSE(form.TableToolbar->ShowBorderBtn()->isChecked());
    // Checking the button is written back as ShowBorder=1 when the window is destroyed.
    form.TableToolbar->ShowBorderBtn()->setChecked(true);
    Destroy();
    EXPECT_TRUE(common::IniFile(settings_.File("editor.ini")).ReadBool("Editor", "ShowBorder", false));

    // A new window reads the setting again, whatever the call state held.
    state_.ShowBorders = false;
    EXPECT_TRUE(Open(false).TableToolbar->ShowBorderBtn()->isChecked());
    EXPECT_TRUE(state_.ShowBorders);
}

TEST_F(EditorFormTest, PanelButtonsOpenAndCloseTheirPanels)
{
    html::TEditorForm& form = Open();
    // Each button paired with the panel it toggles. The table toolbar's Table and Cell buttons
    // open the two properties panels.
    const std::pair<QAction*, QDockWidget*> buttons[] = {{form.InsertTableBtn, form.InsertTable},
                                                         {form.ImageBtn, form.ImagePanel},
                                                         {form.HyperlinkBtn, form.HyperlinkPanel},
                                                         {form.TableToolbar->TableBtn(), form.TableProperties},
                                                         {form.TableToolbar->CellBtn(), form.CellProperties}};
    for (const auto& [button, panel] : buttons) {
        // The start state is captured first, since some panels start open and some closed.
        const bool was = panel->isVisible();
        EXPECT_EQ(button->isChecked(), was) << button->objectName().toStdString();
        button->trigger();
        EXPECT_EQ(panel->isVisible(), !was) << button->objectName().toStdString();
        EXPECT_EQ(button->isChecked(), !was);
        if (!was) {
            // Closing a panel that a button opened must uncheck that button.
            panel->close();
            EXPECT_FALSE(button->isChecked()) << "closing the panel unchecks its button";
        }
    }
}

TEST_F(EditorFormTest, CreationFillsTheFontNamesAndSetsThePalettes)
{
    html::TEditorForm& form = Open(false);
    // The font list is filled at construction. The text palette starts black and the background
    // palette white.
    EXPECT_GT(form.FormattingToolbar->FontName()->count(), 0);
    EXPECT_EQ(form.FormattingToolbar->ColorPalette()->Color(), QColor(Qt::black));
    EXPECT_EQ(form.FormattingToolbar->BackPalette()->Color(), QColor(Qt::white));
}

// The dialog is made when first opened, after the window's texts were translated: its own texts
// are translated with the catalogue all the same.
TEST_F(EditorFormTest, TheColourDialogMadeAtItsFirstUseIsTranslated)
{
    // The catalogue holds source=translation lines in UTF-8, covering the dialog's title and one
    // of its labels.
    WriteBytes(settings_.File("Editor.res"), "Select Color=Farbe w\xC3\xA4hlen\n&Basic colors=&Grundfarben\n");
    common::LoadInterfaceTexts(common::text_profiles::kHtml, settings_.Path());
    html::TEditorForm& form = Open();
    // The window is translated here, before the colour dialog exists, so the dialog must be
    // translated when it is made.
    common::TranslateComponent(&form);
    EXPECT_EQ(form.findChild<QColorDialog*>(), nullptr) << "no colour dialog before it is needed";
    QString title;
    QStringList labels;
    testing_support::OnNextModal("ColorDialog", [&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            labels << label->text();
        static_cast<QColorDialog*>(dialog)->reject();
    });
    EXPECT_FALSE(form.ExecuteColorDialog(Qt::black).has_value());
    // Frees the catalogue so later tests see untranslated texts.
    common::FreeInterfaceTexts();
    EXPECT_EQ(title, QStringLiteral("Farbe w\u00E4hlen"));
    EXPECT_TRUE(labels.contains(QStringLiteral("&Grundfarben"))) << labels.join(u'|').toStdString();
    // The same dialog serves the next use.
    QColorDialog* made = form.ColorDialog;
    ASSERT_NE(made, nullptr);
    testing_support::OnNextModal("ColorDialog", [](QWidget* dialog) { static_cast<QColorDialog*>(dialog)->reject(); });
    form.ExecuteColorDialog(Qt::black);
    EXPECT_EQ(form.ColorDialog, made);
}

TEST_F(EditorFormTest, ColorsResIsWrittenAtDestructionAlsoWhenItWasMissing)
{
    Open(false);
    Destroy();
    ASSERT_TRUE(QFile::exists(settings_.File("Colors.res")));
    // Colors.res is created even when missing at start, and with no custom colours it is empty.
    EXPECT_EQ(ReadBytes(settings_.File("Colors.res")), QByteArray());
}

TEST_F(EditorFormTest, TheColourDialogShowsAndRecordsTheCustomColours)
{
    // Keys ColorA to ColorP map to custom slots 0 to 15. Each value is hex 0x00BBGGRR, so 0000FF
    // shows as red. Unknown keys such as Keep must survive.
    WriteBytes(settings_.File("Colors.res"), "Keep=me\r\nColorA=0000FF\r\nColorB=FF0000\r\n");
    html::TEditorForm& form = Open();

    QColor shownA, shownB, shownC;
    testing_support::OnNextModal("ColorDialog", [&](QWidget* dialog) {
        shownA = QColorDialog::customColor(0);
        shownB = QColorDialog::customColor(1);
        shownC = QColorDialog::customColor(2);
        // Slot 2 is changed inside the dialog and the dialog is accepted. The new colour must be
        // recorded.
        QColorDialog::setCustomColor(2, QColor(0x11, 0x22, 0x33));
        static_cast<QColorDialog*>(dialog)->setCurrentColor(QColor(0x44, 0x55, 0x66));
        static_cast<QColorDialog*>(dialog)->accept();
    });
    const std::optional<QColor> chosen = form.ExecuteColorDialog(Qt::black);
    EXPECT_EQ(shownA, QColor(255, 0, 0)) << "0x00BBGGRR: red in the low byte";
    EXPECT_EQ(shownB, QColor(0, 0, 255));
    // A slot with no stored value shows white.
    EXPECT_EQ(shownC, QColor(Qt::white)) << "an empty slot shows empty";
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QColor(0x44, 0x55, 0x66));

    // Cancel changes nothing.
    testing_support::OnNextModal("ColorDialog", [](QWidget* dialog) {
        QColorDialog::setCustomColor(3, QColor(1, 2, 3));
        static_cast<QColorDialog*>(dialog)->reject();
    });
    EXPECT_FALSE(form.ExecuteColorDialog(Qt::black).has_value());

    MessageBoxAnswers answers(kNo);
    form.close();
    Destroy();
    // Keep stays first and A and B come back as read. C is 0x112233 in BBGGRR order, so R=11,
    // G=22, B=33 becomes 332211.
    QByteArray expected = "Keep=me\r\nColorA=0000FF\r\nColorB=FF0000\r\nColorC=332211\r\n";
    // The remaining 13 slots, D to P, are written as FFFFFFFF.
    for (char letter = 'D'; letter <= 'P'; ++letter)
        expected += QByteArray("Color") + letter + "=FFFFFFFF\r\n";
    EXPECT_EQ(ReadBytes(settings_.File("Colors.res")), expected);
}

// ---- View items ---------------------------------------------------------------------------------

TEST_F(EditorFormTest, TablesAndTableItemsStayEqualAndFollowTheToolbar)
{
    html::TEditorForm& form = Open();
    // The toolbar item and the Table item in the View menu stay equal, whichever one is used.
    form.TableButton->trigger();
    EXPECT_FALSE(form.TableToolbar->isVisible());
    EXPECT_FALSE(form.TableButton->isChecked());
    EXPECT_FALSE(form.TableButton2->isChecked());

    form.TableButton2->trigger();
    EXPECT_TRUE(form.TableToolbar->isVisible());
    EXPECT_TRUE(form.TableButton->isChecked());
    EXPECT_TRUE(form.TableButton2->isChecked());

    // Closed by the user through the window's toolbar menu.
    form.TableToolbar->toggleViewAction()->trigger();
    EXPECT_FALSE(form.TableToolbar->isVisible());
    EXPECT_FALSE(form.TableButton->isChecked());
    EXPECT_FALSE(form.TableButton2->isChecked());

    // Shown again the same way.
    form.TableToolbar->toggleViewAction()->trigger();
    EXPECT_TRUE(form.TableToolbar->isVisible());
    EXPECT_TRUE(form.TableButton->isChecked());
    EXPECT_TRUE(form.TableButton2->isChecked());
}

TEST_F(EditorFormTest, StandardAndFormattingItemsShowAndHideTheirToolbars)
{
    html::TEditorForm& form = Open();
    const std::pair<QAction*, QToolBar*> items[] = {{form.StandardButton, form.StandardToolbar},
                                                    {form.FormattingButton, form.FormattingToolbar}};
    for (const auto& [item, toolbar] : items) {
        item->trigger();
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(toolbar->isVisible());
        item->trigger();
        EXPECT_TRUE(item->isChecked());
        EXPECT_TRUE(toolbar->isVisible());
        // Closing the toolbar from the window's toolbar menu unchecks its item; triggering the
        // item shows the toolbar again.
        toolbar->toggleViewAction()->trigger();
        EXPECT_FALSE(item->isChecked()) << "closing the toolbar unchecks its item";
        item->trigger();
        EXPECT_TRUE(toolbar->isVisible());
    }
    // Hiding the whole window is no closing of its toolbars.
    form.hide();
    EXPECT_TRUE(form.StandardButton->isChecked());
    EXPECT_TRUE(form.TableButton->isChecked());
}

// ---- Closing ------------------------------------------------------------------------------------

class ClosingTest : public EditorFormTest {
protected:
    void SetUp() override
    {
        EditorFormTest::SetUp();
        // Each closing test starts from page.html on disk containing old text.
        state_.hostDocument = work_.File("page.html");
        WriteBytes(work_.File("page.html"), "<p>old</p>\r\n");
        Open();
        // The document is then replaced, so it differs from the file and closing asks whether to
        // save.
        form_->EditorEngine().Call("setInnerHtml", {"<P>new</P>"});
    }
    QByteArray Document() const { return ReadBytes(work_.File("page.html")); }
};

// The question names the document's file name in quotes.
const QString kQuestion = QStringLiteral("Save changes to \"page.html\"?");

TEST_F(ClosingTest, ExitAsksOnceAndYesSaves)
{
    MessageBoxAnswers answers(kYes);
    // TBXItem38 is File, Exit. A Yes answer saves, sets CloseConfirmed and hides the window, and
    // the question comes exactly once.
    form_->findChild<QAction*>("TBXItem38")->trigger();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(state_.CloseConfirmed);
    Destroy();
    EXPECT_EQ(answers.Texts(), QStringList({kQuestion}));
    EXPECT_EQ(Document(), QByteArray("<p>new</p>\r\n"));
}

TEST_F(ClosingTest, NoClosesWithoutSaving)
{
    MessageBoxAnswers answers(kNo);
    // A No answer closes the window and leaves the old file untouched.
    form_->findChild<QAction*>("TBXItem38")->trigger();
    EXPECT_FALSE(form_->isVisible());
    Destroy();
    EXPECT_EQ(answers.Texts(), QStringList({kQuestion}));
    EXPECT_EQ(Document(), QByteArray("<p>old</p>\r\n"));
}

TEST_F(ClosingTest, TheCloseBoxAsksOnce)
{
    MessageBoxAnswers answers(kYes);
    QSignalSpy closed(form_.get(), &html::TEditorForm::Closed);
    // The close box must also ask once. close returns true and Closed is emitted exactly once.
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(answers.Texts(), QStringList({kQuestion}));
    EXPECT_EQ(Document(), QByteArray("<p>new</p>\r\n"));
}

TEST_F(ClosingTest, SaveAndExitNeverAsks)
{
    MessageBoxAnswers answers(kNo);
    // TBXItem10 is File, Save and Exit. It saves without asking, so the pending No answer is never
    // used.
    form_->findChild<QAction*>("TBXItem10")->trigger();
    EXPECT_FALSE(form_->isVisible());
    Destroy();
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_EQ(Document(), QByteArray("<p>new</p>\r\n"));
}

TEST_F(ClosingTest, TheQuestionIsTranslatedWithTheCatalogue)
{
    // Only the Save changes to prefix comes from the catalogue; the quoted name and question mark
    // are added around it.
    WriteBytes(settings_.File("Editor.res"), "Save changes to=Änderungen speichern in\n");
    common::LoadInterfaceTexts(common::text_profiles::kHtml, settings_.Path());
    MessageBoxAnswers answers(kNo);
    form_->close();
    common::FreeInterfaceTexts();
    EXPECT_EQ(answers.Texts(), QStringList({QStringLiteral("Änderungen speichern in \"page.html\"?")}));
}

TEST_F(ClosingTest, AFailedSaveKeepsTheWindowOpenWithTheWork)
{
    // The document's place has become a folder: the file cannot be written.
    QFile::remove(work_.File("page.html"));
    // A folder now stands at the document's path, so writing the file fails.
    ASSERT_TRUE(QDir().mkpath(work_.File("page.html")));
    {
        MessageBoxAnswers answers(kOk);
        // The failed save reports one error, the window stays open and CloseConfirmed stays false.
        form_->findChild<QAction*>("TBXItem10")->trigger();
        EXPECT_TRUE(form_->isVisible());
        EXPECT_FALSE(state_.CloseConfirmed);
        ASSERT_EQ(answers.Texts().size(), 1);
        EXPECT_TRUE(answers.Texts()[0].startsWith("Cannot create file")) << answers.Texts()[0].toStdString();
        // The system's reason follows the file's name.
        const QString named = "Cannot create file " + work_.File("page.html") + ". ";
        EXPECT_TRUE(answers.Texts()[0].startsWith(named)) << answers.Texts()[0].toStdString();
        EXPECT_GT(answers.Texts()[0].size(), named.size());
    }
    // The user can still close without saving.
    MessageBoxAnswers answers(kNo);
    // After the failure, closing asks the usual question, and No lets the window close.
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(answers.Texts(), QStringList({kQuestion}));
}

TEST_F(EditorFormTest, AnUnreadableDocumentIsReportedAndNeverOverwritten)
{
    // A folder at the document's path cannot be read as a file.
    state_.hostDocument = work_.File("folder.html");
    ASSERT_TRUE(QDir().mkpath(work_.File("folder.html")));
    MessageBoxAnswers answers(kOk);
    html::TEditorForm& form = Open();
    // The error box can open only after loading starts, so the check waits until it has been
    // answered.
    QTRY_COMPARE(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts()[0].startsWith("Cannot open file")) << answers.Texts()[0].toStdString();
    // After a failed read, Save refuses to write, so the folder at that path is never replaced.
    EXPECT_FALSE(form.SaveBtnClick());
    EXPECT_TRUE(QFileInfo(work_.File("folder.html")).isDir());
}

}  // namespace
