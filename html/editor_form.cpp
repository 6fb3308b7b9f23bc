#include "html/editor_form.h"

#include "common/error.h"
#include "common/ini_file.h"
#include "common/interface_texts.h"
#include "common/layout_store.h"
#include "common/message_box.h"
#include "common/text_file.h"
#include "html/document_files.h"
#include "html/edit_commands.h"
#include "html/document_io.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/gather_rules.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/panel_icons.h"
#include "html/panels/insert_table_panel.h"
#include "html/panels/table_properties_panel.h"
#include "html/panels/table_toolbar.h"
#include "html/shortcut_guard.h"
#include "html/source_view.h"
#include "html/state_sync.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>

#include <cstdio>
#include <utility>

namespace html {

namespace {

constexpr char kCaption[] = "Palisade 2 Text Editor";
constexpr QSize kMinimumSize(300, 250);
// The normal bounds a window keeps when it opens maximised.
constexpr QRect kDesignBounds(227, 135, 672, 530);

QAction* MakeAction(QObject* owner, const char* name, const QString& caption, const QString& hint = {},
                    const QKeySequence& shortcut = {})
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        // The hint shows as the button's tool tip and, while the pointer is on the item, in the
        // status bar (DisplayHint).
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

QToolBar* MakeToolbar(QWidget* parent, const char* name, const QString& caption)
{
    auto* toolbar = new QToolBar(caption, parent);
    toolbar->setObjectName(QString::fromLatin1(name));
    return toolbar;
}

// A colour slot's value 0x00BBGGRR as the colour dialog shows it; an empty slot shows as Qt's own
// empty slot does, white.
QColor SlotColor(std::int32_t slot)
{
    if (slot == kNoCustomColor)
        return QColor(Qt::white);
    const auto value = static_cast<std::uint32_t>(slot);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::int32_t SlotValue(const QColor& color)
{
    return std::int32_t(color.red()) | (std::int32_t(color.green()) << 8) | (std::int32_t(color.blue()) << 16);
}

}  // namespace

TEditorForm::TEditorForm(CallState& state, const QString& settingsFolder, QWidget* parent)
    : QMainWindow(parent), state_(state), settingsFolder_(settingsFolder)
{
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setMinimumSize(kMinimumSize);
    setGeometry(kDesignBounds);
    BuildWindow();
    FormCreate();
}

TEditorForm::~TEditorForm()
{
    FormDestroy();
}

common::LayoutDocks TEditorForm::Docks()
{
    return {{{QStringLiteral("DockTop"), Qt::TopToolBarArea},
             {QStringLiteral("DockLeft"), Qt::LeftToolBarArea},
             {QStringLiteral("DockRight"), Qt::RightToolBarArea},
             {QStringLiteral("DockBottom"), Qt::BottomToolBarArea}},
            {{QStringLiteral("DockLeft2"), Qt::LeftDockWidgetArea}, {QStringLiteral("DockRight2"), Qt::RightDockWidgetArea}}};
}

void TEditorForm::BuildWindow()
{
    // The page and, in its place when asked for, its source.
    auto* pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("EditorPages"));
    editor = new QWebEngineView(pages);
    editor->setObjectName(QStringLiteral("editor"));
    pages->addWidget(editor);
    setCentralWidget(pages);
    engine_ = new Engine(editor, this);
    // The page's renderer starts up while the rest of the window is built.
    StartPageLoad();
    sourceView_ = new SourceView(*engine_, pages, this);
    SourceEdit = sourceView_->Edit();
    connect(engine_, &Engine::DocumentComplete, this, &TEditorForm::editorDocumentComplete);
    connect(engine_, &Engine::RendererTerminated, this, &TEditorForm::editorRendererTerminated);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, &TEditorForm::editorContextMenu);

    // Created in the order the window owns its dockable windows, which is also the order of their
    // sections in a new layout file.
    MenuToolbar = MakeToolbar(this, "MenuToolbar", QStringLiteral("Menu Bar"));
    StandardToolbar = MakeToolbar(this, "StandardToolbar", QStringLiteral("Standard"));
    FormattingToolbar = new html::FormattingToolbar(this);
    TableToolbar = new html::TableToolbar(this);

    auto* menuBar = new QMenuBar;
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    MenuToolbar->addWidget(menuBar);
    // The menu bar cannot be closed: it is not offered in the window's toolbar menu.
    MenuToolbar->toggleViewAction()->setVisible(false);
    BuildMenu(menuBar);
    BuildStandardToolbar();

    for (QToolBar* toolbar : std::initializer_list<QToolBar*>{MenuToolbar, StandardToolbar, FormattingToolbar, TableToolbar})
        toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    // Design-time places: the menu alone on the first line, the two short toolbars on the second
    // and the wide Formatting toolbar on the third, so that each fits an 800 pixel window.
    addToolBar(Qt::TopToolBarArea, MenuToolbar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, StandardToolbar);
    addToolBar(Qt::TopToolBarArea, TableToolbar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, FormattingToolbar);

    // A toolbar closed by the user (through the window's toolbar menu) unchecks its items.
    connect(StandardToolbar, &QToolBar::visibilityChanged, this, &TEditorForm::StandardToolbarClose);
    connect(FormattingToolbar, &QToolBar::visibilityChanged, this, &TEditorForm::FormattingToolbarClose);
    connect(TableToolbar, &QToolBar::visibilityChanged, this, &TEditorForm::TableToolbarClose);

    BuildPanels();
    BuildStatusBar();

    StateTimer = new QTimer(this);
    StateTimer->setObjectName(QStringLiteral("StateTimer"));
    StateTimer->setInterval(100);
    connect(StateTimer, &QTimer::timeout, this, &TEditorForm::StateTimerTimer);
    StateControls controls;
    controls.formatting = FormattingToolbar;
    controls.tableProperties = TableProperties;
    controls.image = ImagePanel;
    controls.hyperlink = HyperlinkPanel;
    controls.cellProperties = CellProperties;
    controls.capsLock = StatusPanels[1];
    controls.numLock = StatusPanels[2];
    controls.insert = StatusPanels[3];
    stateSync_ = std::make_unique<StateSync>(*engine_, state_, controls);
}

void TEditorForm::BuildMenu(QMenuBar* menuBar)
{
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    QAction* saveAndExit = MakeAction(this, "TBXItem10", QStringLiteral("&Save and Exit"));
    QAction* exit = MakeAction(this, "TBXItem38", QStringLiteral("&Exit"));
    file->addAction(saveAndExit);
    file->addSeparator();
    file->addAction(exit);
    connect(saveAndExit, &QAction::triggered, this, &TEditorForm::TBXItem10Click);
    connect(exit, &QAction::triggered, this, &TEditorForm::TBXItem38Click);

    // The edit commands come with the formatting commands; the items are here with their shortcuts.
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(MakeAction(this, "MenuUndo", QStringLiteral("&Undo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    edit->addAction(MakeAction(this, "MenuRedo", QStringLiteral("&Redo")));
    edit->addSeparator();
    edit->addAction(MakeAction(this, "MenuCut", QStringLiteral("Cu&t"), {}, QKeySequence(Qt::CTRL | Qt::Key_X)));
    edit->addAction(MakeAction(this, "MenuCopy", QStringLiteral("&Copy"), {}, QKeySequence(Qt::CTRL | Qt::Key_C)));
    edit->addAction(MakeAction(this, "MenuPaste", QStringLiteral("&Paste"), {}, QKeySequence(Qt::CTRL | Qt::Key_V)));
    edit->addAction(MakeAction(this, "MenuPastePlainText", QStringLiteral("Paste as Plain &Text"), {},
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)));
    edit->addSeparator();
    edit->addAction(MakeAction(this, "TBXItem20", QStringLiteral("&Select All"), {}, QKeySequence(Qt::CTRL | Qt::Key_A)));

    QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    StandardButton = MakeAction(this, "StandardButton", QStringLiteral("&Standard"));
    FormattingButton = MakeAction(this, "FormattingButton", QStringLiteral("&Formatting"));
    TableButton2 = MakeAction(this, "TableButton2", QStringLiteral("&Table"));
    for (QAction* item : {StandardButton, FormattingButton, TableButton2}) {
        item->setCheckable(true);
        item->setChecked(true);
        view->addAction(item);
    }
    connect(StandardButton, &QAction::triggered, this, &TEditorForm::StandardButtonClick);
    connect(FormattingButton, &QAction::triggered, this, &TEditorForm::FormattingButtonClick);
    connect(TableButton2, &QAction::triggered, this, &TEditorForm::TableButton2Click);

    // Browsers show a page's source on Ctrl+U, which here is Underline: Ctrl+Alt+U is next to it.
    view->addSeparator();
    MenuViewSource = MakeAction(this, "MenuViewSource", QStringLiteral("So&urce"), {},
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U));
    MenuViewSource->setCheckable(true);
    view->addAction(MenuViewSource);
    connect(MenuViewSource, &QAction::triggered, this, &TEditorForm::MenuViewSourceClick);
}

void TEditorForm::BuildStandardToolbar()
{
    SaveBtn = MakeAction(this, "SaveBtn", QStringLiteral("Save"), {}, QKeySequence(Qt::CTRL | Qt::Key_S));
    CutBtn = MakeAction(this, "CutBtn", QStringLiteral("Cut"), QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    CopyBtn = MakeAction(this, "CopyBtn", QStringLiteral("Copy"), QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteBtn = MakeAction(this, "PasteBtn", QStringLiteral("Paste"), QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    UndoBtn = MakeAction(this, "UndoBtn", QStringLiteral("Undo"), QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoBtn = MakeAction(this, "RedoBtn", QStringLiteral("Redo"), QStringLiteral("Redo"),
                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    InsertTableBtn = MakeAction(this, "InsertTableBtn", QStringLiteral("Insert Table"), QStringLiteral("Insert Table"));
    TableButton = MakeAction(this, "TableButton", QStringLiteral("Tables"), QStringLiteral("Tables"));
    ImageBtn = MakeAction(this, "ImageBtn", QStringLiteral("Image"), QStringLiteral("Image"));
    HyperlinkBtn = MakeAction(this, "HyperlinkBtn", QStringLiteral("Hyperlink"), QStringLiteral("Hyperlink"));
    // The Edit menu's items own these keys in the window; two window shortcuts on one key would
    // cancel each other out, so the buttons keep theirs for when they have the focus.
    for (QAction* button : {CutBtn, CopyBtn, PasteBtn, UndoBtn})
        button->setShortcutContext(Qt::WidgetShortcut);

    StandardToolbar->addAction(SaveBtn);
    StandardToolbar->addSeparator();
    StandardToolbar->addActions({CutBtn, CopyBtn, PasteBtn});
    StandardToolbar->addSeparator();
    StandardToolbar->addActions({UndoBtn, RedoBtn});
    StandardToolbar->addSeparator();
    StandardToolbar->addActions({InsertTableBtn, TableButton});
    StandardToolbar->addSeparator();
    StandardToolbar->addActions({ImageBtn, HyperlinkBtn});
    // Pictures like the other toolbars'; the menu items keep their captions only.
    for (QAction* button : {SaveBtn, CutBtn, CopyBtn, PasteBtn, UndoBtn, RedoBtn, InsertTableBtn, TableButton, ImageBtn, HyperlinkBtn})
        button->setIcon(ToolbarIcon(button->objectName()));

    TableButton->setCheckable(true);
    TableButton->setChecked(true);
    connect(TableButton, &QAction::triggered, this, &TEditorForm::TableButtonClick);
    connect(SaveBtn, &QAction::triggered, this, [this] { SaveBtnClick(); });
}

void TEditorForm::BuildPanels()
{
    ImagePanel = new html::ImagePanel(this);
    HyperlinkPanel = new html::HyperlinkPanel(this);
    InsertTable = new InsertTablePanel(this);
    TableProperties = new TablePropertiesPanel(this);
    CellProperties = new CellPropertiesPanel(this);
    const std::pair<QDockWidget*, Qt::DockWidgetArea> places[] = {
        {ImagePanel, Qt::LeftDockWidgetArea},      {HyperlinkPanel, Qt::LeftDockWidgetArea},
        {InsertTable, Qt::RightDockWidgetArea},    {TableProperties, Qt::RightDockWidgetArea},
        {CellProperties, Qt::RightDockWidgetArea},
    };
    for (const auto& [panel, area] : places) {
        panel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(area, panel, Qt::Vertical);
    }
    for (QDockWidget* panel : std::initializer_list<QDockWidget*>{HyperlinkPanel, InsertTable, TableProperties, CellProperties})
        panel->hide();
    resizeDocks({ImagePanel, InsertTable}, {kPanelWidth, kPanelWidth}, Qt::Horizontal);

    // The panel buttons of the Standard and Table toolbars open and close their panel and show
    // whether it is open.
    const std::pair<QAction*, QDockWidget*> buttons[] = {{InsertTableBtn, InsertTable},
                                                         {ImageBtn, ImagePanel},
                                                         {HyperlinkBtn, HyperlinkPanel},
                                                         {TableToolbar->TableBtn(), TableProperties},
                                                         {TableToolbar->CellBtn(), CellProperties}};
    for (const auto& [button, panel] : buttons)
        BindPanelButton(button, panel);

    // "More Colors..." of the font colours and of the cell background use the window's colour
    // dialog, which carries the custom colours of Colors.res.
    const ColorChooser chooser = [this](const QColor& initial, QWidget*) { return ExecuteColorDialog(initial); };
    FormattingToolbar->SetColorChooser(chooser);
    CellProperties->SetColorChooser(chooser);

    // The commands behind the toolbars and panels act on the engine's document and the call state.
    FormattingToolbar->Bind(engine_, &state_);
    TableToolbar->Bind(engine_, &state_);
    InsertTable->Bind(engine_, &state_);
    TableProperties->Bind(engine_, &state_);
    CellProperties->Bind(engine_, &state_);
    ImagePanel->Bind(engine_, &state_);
    HyperlinkPanel->Bind(engine_, &state_);
    auto* editCommands = new EditCommands(this);
    editCommands->Bind(engine_, &state_);
    // Each edit command acts on what the user sees: the page, or the source view's text.
    struct Edit {
        const char* name;
        void (EditCommands::*page)();
        void (QPlainTextEdit::*source)();
    };
    const Edit edits[] = {
        {"CutBtn", &EditCommands::CutBtnClick, &QPlainTextEdit::cut},
        {"MenuCut", &EditCommands::CutBtnClick, &QPlainTextEdit::cut},
        {"CopyBtn", &EditCommands::CopyBtnClick, &QPlainTextEdit::copy},
        {"MenuCopy", &EditCommands::CopyBtnClick, &QPlainTextEdit::copy},
        {"PasteBtn", &EditCommands::PasteBtnClick, &QPlainTextEdit::paste},
        {"MenuPaste", &EditCommands::PasteBtnClick, &QPlainTextEdit::paste},
        {"MenuPastePlainText", &EditCommands::PastePlainTextClick, &QPlainTextEdit::paste},
        {"UndoBtn", &EditCommands::UndoBtnClick, &QPlainTextEdit::undo},
        {"MenuUndo", &EditCommands::UndoBtnClick, &QPlainTextEdit::undo},
        {"RedoBtn", &EditCommands::RedoBtnClick, &QPlainTextEdit::redo},
        {"MenuRedo", &EditCommands::RedoBtnClick, &QPlainTextEdit::redo},
        {"TBXItem20", &EditCommands::TBXItem20Click, &QPlainTextEdit::selectAll}};
    for (const Edit& edit : edits)
        connect(findChild<QAction*>(QString::fromLatin1(edit.name)), &QAction::triggered, this, [this, editCommands, edit] {
            if (SourceShown())
                (SourceEdit->*edit.source)();
            else
                (editCommands->*edit.page)();
        });
    // Keys of the window's commands reach the commands, once, also while the page has the focus.
    new ShortcutGuard(editor, this);
}

void TEditorForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    const struct {
        const char* text;
        int width;
    } panels[] = {{"", 300}, {"CAP", 40}, {"NUM", 40}, {"INS", 40}, {"", 0}};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromLatin1(panels[i].text));
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (panels[i].width > 0) {
            label->setFixedWidth(panels[i].width);
            if (i > 0)
                label->setAlignment(Qt::AlignCenter);
        }
        // The lock indicators show greyed until the state tick finds the lock on.
        if (i == 1 || i == 2)
            label->setEnabled(false);
        bar->addWidget(label, i == 4 ? 1 : 0);
        StatusPanels[i] = label;
    }
}

// ---- Creation and destruction -----------------------------------------------------------------

void TEditorForm::StartPageLoad()
{
    state_.WorkFolder = GetWorkFolder(state_.hostWorkFolder, settingsFolder_);
    state_.DocumentPath = GetDocumentPath(state_.hostDocument, state_.WorkFolder);
    state_.CloseConfirmed = false;
    state_.DocumentEncoding = FragmentEncoding::Utf8;
    // The page comes up ready to type in: the work folder as its base, its face and the keyboard
    // focus are set by the load itself.
    SetBaseFolderOnLoad(*engine_, state_.WorkFolder);
    engine_->CallOnLoad(QStringLiteral("setDefaultFont"), {DefaultFontFace()});
    engine_->CallOnLoad(QStringLiteral("focus"));
    engine_->Navigate();
}

void TEditorForm::FormCreate()
{
    // Hints reach DisplayHint through the window's status tip events (see event()). The work
    // folder and the document path were computed when the page's load started (StartPageLoad).
    StatusPanels[0]->setText(DocumentFileName());
    // The layout first, then the window's own section. A damaged layout leaves the design-time
    // layout; the window still opens.
    const QString iniPath = settingsFolder_ + QStringLiteral("editor.ini");
    try {
        common::LoadToolbarLayout(this, iniPath, QString(), Docks());
    } catch (const common::Error& e) {
        std::fprintf(stderr, "html: %s\n", e.what());
    }
    {
        const common::IniFile ini(iniPath);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const EditorWindowSettings settings =
            ReadEditorSettings(ini, screen ? screen->geometry().size() : QSize(), minimumSize());
        if (settings.maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            resize(settings.bounds.size());
            move(settings.bounds.topLeft());
        }
        state_.ShowBorders = settings.showBorder;
        TableToolbar->ShowBorderBtn()->setChecked(state_.ShowBorders);
    }
    SyncViewChecks();
    const std::pair<QToolBar*, const char*> captions[] = {
        {StandardToolbar, "Standard"}, {FormattingToolbar, "Formatting"}, {TableToolbar, "Table"}, {MenuToolbar, "Menu Bar"}};
    for (const auto& [toolbar, caption] : captions) {
        toolbar->setWindowTitle(common::TranslateText(QString::fromLatin1(caption)));
        toolbar->toggleViewAction()->setText(toolbar->windowTitle());
    }
    SyncPanelChecks();
    FormattingToolbar->ColorPalette()->SetColor(Qt::black);
    FormattingToolbar->BackPalette()->SetColor(Qt::white);
    FormattingToolbar->FontColorDrawImage();
    FormattingToolbar->BackColorDrawImage();
    // The link-mode area shrinks to its one visible row.
    HyperlinkPanel->LinkModeArea()->setFixedHeight(1);
    const QString colorsPath = settingsFolder_ + QStringLiteral("Colors.res");
    colorFile_.Load(colorsPath);
    colorSlots_ = colorFile_.Slots();
    // Each filter is looked up in the catalogue as one whole text.
    OpenDialogFilter = common::TranslateText(QStringLiteral("HTML Files (*.htm;*.html)|*.htm;*html"));
    PictureDialogFilter = common::TranslateText(
        QStringLiteral("All (*.jpg;*.jpeg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png|JPEG Image File (*.jpg)|*.jpg|"
                       "JPEG Image File (*.jpeg)|*.jpeg|CompuServe Graphics Interchange (*.gif)|*.gif|"
                       "Portable Network Graphics (*.png)|*.png"));
    ImagePanel->SetDialogFilter(PictureDialogFilter);
    HyperlinkPanel->SetDialogFilter(OpenDialogFilter);
    if (QComboBox* linkType = HyperlinkPanel->LinkType(); linkType->currentIndex() >= 0)
        linkType->setItemText(linkType->currentIndex(), common::TranslateText(linkType->currentText()));
}

void TEditorForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    StateTimer->stop();
    const QString iniPath = settingsFolder_ + QStringLiteral("editor.ini");
    // A settings file that cannot be written costs the settings, never the host: each failure is
    // reported and the rest is still written.
    try {
        common::SaveToolbarLayout(this, iniPath, QString(), Docks());
    } catch (const common::Error& e) {
        std::fprintf(stderr, "html: %s\n", e.what());
    }
    try {
        common::IniFile ini(iniPath);
        EditorWindowSettings settings;
        settings.maximized = isMaximized();
        settings.bounds = QRect(pos(), size());
        settings.showBorder = TableToolbar->ShowBorderBtn()->isChecked();
        WriteEditorSettings(ini, settings);
        ini.Save();
    } catch (const common::Error& e) {
        std::fprintf(stderr, "html: %s\n", e.what());
    }
    try {
        colorFile_.Save(settingsFolder_ + QStringLiteral("Colors.res"));
    } catch (const common::Error& e) {
        std::fprintf(stderr, "html: %s\n", e.what());
    }
}

void TEditorForm::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TEditorForm::Closed, &loop, &QEventLoop::quit);
    show();
    if (isVisible())
        loop.exec();
}

// ---- Settings ---------------------------------------------------------------------------------

void TEditorForm::SyncViewChecks()
{
    StandardButton->setChecked(!StandardToolbar->isHidden());
    FormattingButton->setChecked(!FormattingToolbar->isHidden());
    TableButton->setChecked(!TableToolbar->isHidden());
    TableButton2->setChecked(!TableToolbar->isHidden());
}

void TEditorForm::SyncPanelChecks()
{
    InsertTableBtn->setChecked(!InsertTable->isHidden());
    TableToolbar->TableBtn()->setChecked(!TableProperties->isHidden());
    TableToolbar->CellBtn()->setChecked(!CellProperties->isHidden());
    ImageBtn->setChecked(!ImagePanel->isHidden());
    HyperlinkBtn->setChecked(!HyperlinkPanel->isHidden());
}

std::optional<QColor> TEditorForm::ExecuteColorDialog(const QColor& initial)
{
    // Made when first needed: most editing runs never open it, and the window comes up sooner.
    if (!ColorDialog) {
        ColorDialog = new QColorDialog(this);
        ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
        // Full open: Qt's dialog always shows the custom colours and the spectrum together.
        ColorDialog->setOption(QColorDialog::DontUseNativeDialog);
        // The window's texts were translated when it was created; the dialog's are now.
        common::TranslateComponent(ColorDialog);
    }
    for (int slot = 0; slot < kCustomColorCount; ++slot)
        QColorDialog::setCustomColor(slot, SlotColor(colorSlots_[slot]));
    ColorDialog->setCurrentColor(initial);
    if (ColorDialog->exec() != QDialog::Accepted)
        return std::nullopt;
    for (int slot = 0; slot < kCustomColorCount; ++slot) {
        const QColor shown = QColorDialog::customColor(slot);
        // An empty slot the user left alone stays empty.
        if (!(colorSlots_[slot] == kNoCustomColor && shown == SlotColor(kNoCustomColor)))
            colorSlots_[slot] = SlotValue(shown);
    }
    colorFile_.SetSlots(colorSlots_);
    return ColorDialog->selectedColor();
}

// ---- Document ---------------------------------------------------------------------------------

QString TEditorForm::DocumentFileName() const
{
    return QFileInfo(state_.DocumentPath).fileName();
}

void TEditorForm::editorDocumentComplete()
{
    if (recovering_) {
        RestoreAfterRendererEnded();
        return;
    }
    stateSync_->ForgetKept();
    // The document is in place before the first state tick looks at it.
    bool loaded = false;
    try {
        loaded = LoadDocumentFile(*engine_, state_);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "html: %s\n", e.what());
    }
    ResumeEditing();
    if (!loaded) {
        // The editor shows empty; a save now would replace a document the user never saw.
        documentUnreadable_ = true;
        common::ShowMessageBox(common::FormatText(common::TranslateText(QStringLiteral("Cannot open file %s")), {state_.DocumentPath}),
                       common::MessageKind::Error, common::MessageButton::Ok);
    }
}

void TEditorForm::ResumeEditing()
{
    // The page waits unseen behind the source: nothing to mirror, and the text keeps the focus.
    if (SourceShown())
        return;
    StateTimer->start();
    // The person starts typing where the document is, not in the first box of a toolbar.
    editor->setFocus(Qt::OtherFocusReason);
    engine_->Post(QStringLiteral("focus"));
}

QList<QAction*> TEditorForm::ContextMenuActions()
{
    QList<QAction*> actions{CutBtn, CopyBtn, PasteBtn, findChild<QAction*>(QStringLiteral("MenuPastePlainText"))};
    if (!engine_->IsReady())
        return actions;
    bool inCell = false;
    bool onPicture = false;
    bool inLink = false;
    try {
        inCell = FindParentElement(*engine_, QStringLiteral("td")).has_value();
        onPicture = GetSelectedControl(*engine_, QStringLiteral("img")).has_value();
        inLink = FindParentElement(*engine_, QStringLiteral("a")).has_value();
    } catch (const common::Error&) {
    }
    if (inCell) {
        actions.append(nullptr);
        actions += {TableToolbar->InsertRowBtn(),    TableToolbar->DeleteRowBtn(),  TableToolbar->InsertColumnBtn(),
                    TableToolbar->deleteColumnBtn(), TableToolbar->InsertCellBtn(), TableToolbar->DeleteCellBtn(),
                    TableToolbar->MergeBtn(),        TableToolbar->SplitBtn(),      TableToolbar->CellBtn()};
    }
    if (onPicture) {
        actions.append(nullptr);
        actions.append(ImageBtn);
    }
    if (inLink || onPicture) {
        actions.append(nullptr);
        actions.append(HyperlinkBtn);
    }
    return actions;
}

void TEditorForm::editorContextMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("EditorContextMenu"));
    for (QAction* action : ContextMenuActions()) {
        if (action)
            menu.addAction(action);
        else
            menu.addSeparator();
    }
    menu.exec(editor->mapToGlobal(at));
}

QString TEditorForm::KeptMarkup() const
{
    return stateSync_->KeptMarkup();
}

QString TEditorForm::DefaultFontFace()
{
    QFont serif;
    serif.setStyleHint(QFont::Serif);
    serif.setFamily(QStringLiteral("serif"));
    return FormattingToolbar::DefaultFontFace(FormattingToolbar::InstalledFontNames(), QFontInfo(serif).family());
}

void TEditorForm::editorRendererTerminated()
{
    StateTimer->stop();
    if (destroyed_ || recovering_)
        return;
    recovering_ = true;
    std::fprintf(stderr, "html: the editing engine's renderer ended; reloading the document\n");
    // Not from inside the engine's own notification.
    QTimer::singleShot(0, engine_, &Engine::Navigate);
}

void TEditorForm::RestoreAfterRendererEnded()
{
    recovering_ = false;
    try {
        if (stateSync_->HasKeptMarkup()) {
            SetBaseFolder(*engine_, state_.WorkFolder);
            SetInnerHtml(*engine_, stateSync_->KeptMarkup());
            RefreshTableBorders(*engine_, state_.ShowBorders);
            engine_->Call(QStringLiteral("setCaretPath"), {stateSync_->KeptCaret()});
            // Undo goes on where it was: the history's kept steps lead to the kept document.
            if (const QVariantMap history = stateSync_->KeptHistory(); !history.isEmpty())
                engine_->Call(QStringLiteral("restoreHistory"), {history});
        } else {
            LoadDocument(*engine_, state_);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "html: %s\n", e.what());
    }
    ResumeEditing();
    DisplayHint(common::TranslateText(
        QStringLiteral("The editing engine stopped unexpectedly; the document was reloaded with your last changes.")));
}

bool TEditorForm::WaitForRecovery()
{
    if (engine_->IsReady())
        return true;
    if (!recovering_)
        editorRendererTerminated();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected after the window's own handler, so the document is back when the loop ends.
    connect(engine_, &Engine::DocumentComplete, &loop, &QEventLoop::quit);
    timer.start(Engine::kDefaultTimeoutMs * 3);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return engine_->IsReady() && !recovering_;
}

bool TEditorForm::SaveKeptMarkup()
{
    // While the source shows, its text is the newest work: the page's kept mark-up predates it.
    if (!SourceShown() && !stateSync_->HasKeptMarkup())
        return false;
    const QString markup = SourceShown() ? SourceEdit->toPlainText() : stateSync_->KeptMarkup();
    try {
        common::WriteFileAtomically(state_.DocumentPath, FragmentFileBytes(markup, state_.DocumentEncoding));
        return true;
    } catch (const common::Error& e) {
        common::ShowMessageBox(e.text(), common::MessageKind::Error, common::MessageButton::Ok);
    }
    return false;
}

bool TEditorForm::SaveBtnClick()
{
    if (documentUnreadable_) {
        common::ShowMessageBox(common::FormatText(common::TranslateText(QStringLiteral("\"%s\" could not be opened, so it is not saved.")),
                                          {state_.DocumentPath}),
                       common::MessageKind::Error, common::MessageButton::Ok);
        return false;
    }
    // A failure leaves the user's work only in the window: say so, with the reason, instead of
    // letting a closing path drop it. A renderer that ended is no file that cannot be created: the
    // page comes back with the kept document and the save runs again there; should the page not
    // come back, the kept mark-up is written as it stands.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (engine_->RendererEnded() && !WaitForRecovery())
            return SaveKeptMarkup();
        try {
            // The source view's text goes into the page first, so that the save normalises it and
            // gathers its files as any other.
            if (SourceShown())
                sourceView_->Apply();
            const QString refused = RefusalMessage(SaveDocument(*engine_, state_));
            if (SourceShown()) {
                // The text shows what was written: gathered files under their new names and the
                // mark-up as the save normalised it. What was written is safe either way.
                try {
                    sourceView_->Reload();
                } catch (const common::Error&) {
                }
            }
            if (!refused.isEmpty())
                common::ShowMessageBox(refused, common::MessageKind::Warning, common::MessageButton::Ok);
            return true;
        } catch (const std::exception& e) {
            if (engine_->RendererEnded())
                continue;
            if (const auto* error = dynamic_cast<const common::Error*>(&e)) {
                common::ShowMessageBox(error->text(), common::MessageKind::Error, common::MessageButton::Ok);
            } else {
                std::fprintf(stderr, "html: %s\n", e.what());
                common::ShowMessageBox(
                    common::FormatText(common::TranslateText(QStringLiteral("Cannot create file %s")), {state_.DocumentPath}),
                    common::MessageKind::Error, common::MessageButton::Ok);
            }
            return false;
        }
    }
    return SaveKeptMarkup();
}

void TEditorForm::StateTimerTimer()
{
    stateSync_->Tick();
}

// ---- View items -------------------------------------------------------------------------------

void TEditorForm::StandardButtonClick()
{
    StandardToolbar->setVisible(StandardButton->isChecked());
}

void TEditorForm::FormattingButtonClick()
{
    FormattingToolbar->setVisible(FormattingButton->isChecked());
}

void TEditorForm::TableButtonClick()
{
    TableToolbar->setVisible(TableButton->isChecked());
    TableButton2->setChecked(TableButton->isChecked());
}

void TEditorForm::TableButton2Click()
{
    TableToolbar->setVisible(TableButton2->isChecked());
    TableButton->setChecked(TableButton2->isChecked());
}

// A toolbar reports itself hidden also while the whole window hides or is minimised; only a
// toolbar hidden on its own has been closed. One shown again through the window's toolbar menu
// checks its items again.
void TEditorForm::StandardToolbarClose()
{
    if (!isHidden())
        StandardButton->setChecked(!StandardToolbar->isHidden());
}

void TEditorForm::FormattingToolbarClose()
{
    if (!isHidden())
        FormattingButton->setChecked(!FormattingToolbar->isHidden());
}

void TEditorForm::TableToolbarClose()
{
    if (!isHidden()) {
        TableButton->setChecked(!TableToolbar->isHidden());
        TableButton2->setChecked(!TableToolbar->isHidden());
    }
}

bool TEditorForm::SourceShown() const
{
    return sourceView_->IsShown();
}

void TEditorForm::MenuViewSourceClick()
{
    if (MenuViewSource->isChecked()) {
        // The kept mark-up is brought up to date before the tick rests, so that a renderer ending
        // while the text shows costs nothing typed before.
        StateTimerTimer();
        try {
            sourceView_->Show();
            StateTimer->stop();
            SetPageCommandsEnabled(false);
        } catch (const common::Error& e) {
            common::ShowMessageBox(e.text(), common::MessageKind::Error, common::MessageButton::Ok);
        }
    } else {
        if (engine_->RendererEnded())
            WaitForRecovery();
        try {
            sourceView_->Hide();
            SetPageCommandsEnabled(true);
            StateTimer->start();
        } catch (const common::Error& e) {
            // The text stays shown, with every edit in it.
            common::ShowMessageBox(e.text(), common::MessageKind::Error, common::MessageButton::Ok);
        }
    }
    MenuViewSource->setChecked(SourceShown());
}

void TEditorForm::SetPageCommandsEnabled(bool enabled)
{
    if (enabled) {
        for (const QPointer<QAction>& command : std::as_const(pausedCommands_))
            if (command)
                command->setEnabled(true);
        for (const QPointer<QWidget>& control : std::as_const(pausedControls_))
            if (control)
                control->setEnabled(true);
        pausedCommands_.clear();
        pausedControls_.clear();
        return;
    }
    // A toolbar's or panel's own view item stays: showing or hiding it does not touch the page.
    // What its owner disabled already (a panel with nothing current) is left to its owner.
    const std::pair<QWidget*, QAction*> holders[] = {
        {FormattingToolbar, FormattingToolbar->toggleViewAction()}, {TableToolbar, TableToolbar->toggleViewAction()},
        {InsertTable, InsertTable->toggleViewAction()},            {TableProperties, TableProperties->toggleViewAction()},
        {CellProperties, CellProperties->toggleViewAction()},      {ImagePanel, ImagePanel->toggleViewAction()},
        {HyperlinkPanel, HyperlinkPanel->toggleViewAction()}};
    for (const auto& [holder, viewItem] : holders) {
        auto* panel = qobject_cast<QDockWidget*>(holder);
        QWidget* control = panel ? panel->widget() : holder;
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            pausedControls_.append(control);
        }
        for (QAction* command : holder->findChildren<QAction*>()) {
            if (command != viewItem && command->isEnabled()) {
                command->setEnabled(false);
                pausedCommands_.append(command);
            }
        }
    }
}

void TEditorForm::DisplayHint(const QString& hint)
{
    StatusPanels[4]->setText(hint);
}

// ---- Closing ----------------------------------------------------------------------------------

bool TEditorForm::AskToSave()
{
    const QString question = common::TranslateText(QStringLiteral("Save changes to")) + QStringLiteral(" \"") +
                             DocumentFileName() + QStringLiteral("\"?");
    if (common::ShowMessageBox(question, common::MessageKind::Confirmation, common::MessageButton::Yes | common::MessageButton::No) == common::MessageButton::Yes)
        return SaveBtnClick();
    return true;
}

// Every closing path closes the window, except when the user asked to save and the save failed:
// the window then stays open with the work in it (the error has been shown).
void TEditorForm::TBXItem38Click()
{
    if (!AskToSave())
        return;
    state_.CloseConfirmed = true;
    close();
}

void TEditorForm::TBXItem10Click()
{
    if (!SaveBtnClick())
        return;
    state_.CloseConfirmed = true;
    close();
}

void TEditorForm::closeEvent(QCloseEvent* event)
{
    if (!state_.CloseConfirmed && !AskToSave()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

bool TEditorForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TEditorForm::showEvent(QShowEvent* event)
{
    // The window walk translates the hints (tool tips) after creation; the status bar shows the
    // same, translated, text.
    for (QAction* action : findChildren<QAction*>())
        if (!action->statusTip().isEmpty())
            action->setStatusTip(action->toolTip());
    for (QWidget* widget : findChildren<QWidget*>())
        if (!widget->isWindow() && !widget->toolTip().isEmpty())
            widget->setStatusTip(widget->toolTip());
    QMainWindow::showEvent(event);
}

}  // namespace html
