/*
 * A fixed-size dialog that edits a users file: a two-column list of entries, user name and
 * password fields, and buttons to add, replace and delete. Each list item stores the raw bytes of
 * its line under kEntryRole, while the cells and edit fields show text decoded with the one
 * encoding chosen at load. New and replaced lines are encoded by MakeEntry, and OK writes the
 * stored bytes, so untouched lines are saved byte for byte. The constructor builds the widgets and
 * then calls FormCreate, which prepares the folder, picks a file name and loads the list. state_
 * carries the folder and file name back to the caller.
 */
#include "users/main_form.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "common/message_box.h"
#include "common/paths.h"
#include "users/users_file.h"

#include "common/file_tokens.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace users {
namespace {

// Each list item keeps the bytes of its line; its columns only show them.
constexpr int kEntryRole = Qt::UserRole;

// The parent owns the button through Qt's parent-child ownership, so the caller does not delete
// it.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

// A cell of the list shows at most this many characters of its field, the rest as an ellipsis: the
// column is far narrower, and a field of millions of characters laid out at every paint would
// freeze the window. The item keeps every byte of its line all the same.
constexpr qsizetype kMaxCellCharacters = 1000;

// A 1500-character field shows its first 1000 characters plus one ellipsis, 1001 in all.
QString CellText(const QString& field)
{
    return field.size() > kMaxCellCharacters ? field.left(kMaxCellCharacters) + QChar(0x2026) : field;
}

// One bullet per character shows the password's length but not its text, capped like any other
// cell.
QString Bullets(const QString& text)
{
    return CellText(QString(text.size(), QChar(0x2022)));
}

}  // namespace

TMainForm::TMainForm(CallState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Users List Editor"));
    // A fixed dialog: close box, no resizing. The extra row at the bottom holds "Show passwords".
    setFixedSize(510, 321);
    // Only a title and a close button: no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    FinishButton = MakeButton(this, "FinishButton", QStringLiteral("OK"), {427, 6, 75, 25});
    // As the default button, OK is triggered by Enter in the edit fields.
    FinishButton->setDefault(true);
    Button4 = MakeButton(this, "Button4", QStringLiteral("Cancel"), {426, 38, 75, 25});

    auto* Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(8, 8, 397, 282);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);

    users = new QTreeWidget(Panel2);
    users->setObjectName(QStringLiteral("users"));
    users->setGeometry(8, 8, 380, 214);
    users->setColumnCount(2);
    users->setRootIsDecorated(false);
    users->setSelectionMode(QAbstractItemView::SingleSelection);
    users->setSortingEnabled(false);
    users->setHeaderLabels({QStringLiteral(" User Name"), QStringLiteral(" Password")});
    users->header()->resizeSection(0, 187);
    users->header()->resizeSection(1, 300);
    // The filter lets focus leaving the list run UsersClick; see eventFilter.
    users->installEventFilter(this);

    Label3 = new QLabel(QStringLiteral("&User Name:"), Panel2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(8, 229);
    username = new QLineEdit(Panel2);
    username->setObjectName(QStringLiteral("username"));
    username->setGeometry(8, 250, 180, 21);
    Label3->setBuddy(username);

    Label4 = new QLabel(QStringLiteral("&Password:"), Panel2);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->move(206, 231);
    password = new QLineEdit(Panel2);
    password->setObjectName(QStringLiteral("password"));
    password->setGeometry(206, 250, 180, 21);
    password->setEchoMode(QLineEdit::Password);
    Label4->setBuddy(password);

    NewButton = MakeButton(this, "NewButton", QStringLiteral("&New"), {427, 163, 75, 25});
    AddButton = MakeButton(this, "AddButton", QStringLiteral("&Add"), {427, 197, 75, 25});
    // Add and Replace share one slot; the Tag tells AddButtonClick which button sent the click, 1
    // for add and 2 for replace.
    AddButton->setProperty("Tag", 1);
    ReplaceButton = MakeButton(this, "ReplaceButton", QStringLiteral("&Replace"), {427, 229, 75, 25});
    ReplaceButton->setProperty("Tag", 2);
    DeleteButton = MakeButton(this, "DeleteButton", QStringLiteral("&Delete"), {427, 261, 75, 25});

    // Passwords stay hidden on screen until asked for; the file keeps them as typed.
    ShowPasswordsCheckBox = new QCheckBox(QStringLiteral("&Show passwords"), this);
    ShowPasswordsCheckBox->setObjectName(QStringLiteral("ShowPasswordsCheckBox"));
    ShowPasswordsCheckBox->move(16, 294);
    ShowPasswordsCheckBox->adjustSize();

    setTabOrder(FinishButton, Button4);
    setTabOrder(Button4, users);
    setTabOrder(users, username);
    setTabOrder(username, password);
    setTabOrder(password, NewButton);
    setTabOrder(NewButton, AddButton);
    setTabOrder(AddButton, ReplaceButton);
    setTabOrder(ReplaceButton, DeleteButton);
    setTabOrder(DeleteButton, ShowPasswordsCheckBox);

    connect(FinishButton, &QPushButton::clicked, this, &TMainForm::FinishButtonClick);
    connect(Button4, &QPushButton::clicked, this, &TMainForm::reject);
    connect(NewButton, &QPushButton::clicked, this, &TMainForm::NewButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TMainForm::AddButtonClick);
    connect(ReplaceButton, &QPushButton::clicked, this, &TMainForm::AddButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TMainForm::DeleteItem);
    connect(ShowPasswordsCheckBox, &QCheckBox::toggled, this, &TMainForm::ShowPasswordsClick);
    // A click on the list, or a selection moved with the keyboard.
    connect(users, &QTreeWidget::itemClicked, this, &TMainForm::UsersClick);
    // currentItemChanged also fires when code changes the current item; the focus check keeps
    // those changes from overwriting the edit fields.
    connect(users, &QTreeWidget::currentItemChanged, this, [this] {
        if (users->hasFocus())
            UsersClick();
    });

    // Typing starts in the user name field; the tab order still begins at OK.
    username->setFocus();
    // Run last because loading calls ShowEntry, which reads ShowPasswordsCheckBox, so every widget
    // must already exist.
    FormCreate();
}

void TMainForm::FormCreate()
{
    // When the folder cannot be created, nothing is loaded and usable_ records this.
    if (!common::CreateFolderWithParents(state_.usersFolder)) {
        common::ShowMessageBox(common::FormatText(common::TranslateText(QStringLiteral("Unable to create directory %s")),
                                          {state_.usersFolder}),
                       common::MessageKind::Error, common::MessageButton::Ok);
        usable_ = false;
        return;
    }
    // The trailing separator lets folder and file name be joined by plain concatenation below.
    state_.usersFolder = common::WithTrailingSeparator(state_.usersFolder);
    users->headerItem()->setText(0, common::TranslateText(QStringLiteral(" User Name")));
    users->headerItem()->setText(1, common::TranslateText(QStringLiteral(" Password")));

    // New names are drawn until one does not exist in the folder, so a new run does not overwrite
    // an existing file.
    if (state_.usersFileName.isEmpty()) {
        do
            state_.usersFileName = common::NewUsersFileName();
        while (QFileInfo::exists(state_.usersFolder + state_.usersFileName));
    }

    const QString path = state_.usersFolder + state_.usersFileName;
    // A missing file is not an error: the list starts empty and encoding_ keeps its current value.
    if (!QFileInfo::exists(path))
        return;
    try {
        const QList<QByteArray> entries = ReadUsersFile(path);
        // The encoding is decided from all lines before any item is made, because MakeItem decodes
        // with encoding_.
        encoding_ = DetectEncoding(entries);
        for (const QByteArray& entry : entries)
            users->addTopLevelItem(MakeItem(entry));
    } catch (const common::Error& e) {
        // The window opens empty; OK must not then replace a file it could not read.
        readFailed_ = true;
        common::ShowMessageBox(e.text(), common::MessageKind::Error, common::MessageButton::Ok);
    }
}

QTreeWidgetItem* TMainForm::MakeItem(const QByteArray& entry) const
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, kEntryRole, entry);
    ShowEntry(item);
    return item;
}

void TMainForm::ShowEntry(QTreeWidgetItem* item) const
{
    // Field 1 is the user name and field 2 the password; fields past the second are not shown.
    const QString text = EntryText(item->data(0, kEntryRole).toByteArray(), encoding_);
    const QString secret = ExtractField(text, 2, u'\t');
    item->setText(0, CellText(ExtractField(text, 1, u'\t')));
    item->setText(1, ShowPasswordsCheckBox->isChecked() ? CellText(secret) : Bullets(secret));
}

// The decoded text of every line in list order, used for the duplicate-name check.
QStringList TMainForm::Entries() const
{
    QStringList entries;
    for (int i = 0; i < users->topLevelItemCount(); ++i)
        entries.append(EntryText(users->topLevelItem(i)->data(0, kEntryRole).toByteArray(), encoding_));
    return entries;
}

void TMainForm::FinishButtonClick()
{
    const QString path = state_.usersFolder + state_.usersFileName;
    // Refusing here keeps an unreadable file from being replaced by the empty list.
    if (readFailed_) {
        common::ShowMessageBox(common::FormatText(common::TranslateText(QStringLiteral("The file %s could not be read, so it is not replaced.")),
                                          {path}),
                       common::MessageKind::Error, common::MessageButton::Ok);
        return;
    }
    // The stored bytes are written as they are, not re-encoded from the cells.
    QList<QByteArray> entries;
    for (int i = 0; i < users->topLevelItemCount(); ++i)
        entries.append(users->topLevelItem(i)->data(0, kEntryRole).toByteArray());
    try {
        WriteUsersFile(path, entries);
    } catch (const common::Error& e) {
        common::ShowMessageBox(e.text(), common::MessageKind::Error, common::MessageButton::Ok);
        return;
    }
    accept();  // not through reject(): the name chosen for this run is kept
}

// Only a name generated for this run is cleared; a name passed in is kept.
void TMainForm::reject()
{
    // Cancel, Escape and the close box drop the run: a name made for it is not handed back.
    if (state_.passedFileName.isEmpty())
        state_.usersFileName.clear();
    QDialog::reject();
}

void TMainForm::UsersClick()
{
    // With nothing selected, value(0) is null, so Delete and Replace are disabled and the edit
    // fields are cleared.
    QTreeWidgetItem* selected = users->selectedItems().value(0);
    DeleteButton->setEnabled(selected != nullptr);
    ReplaceButton->setEnabled(selected != nullptr);
    if (!selected) {
        NewButtonClick();
        return;
    }
    const QString text = EntryText(selected->data(0, kEntryRole).toByteArray(), encoding_);
    username->setText(ExtractField(text, 1, u'\t'));
    password->setText(ExtractField(text, 2, u'\t'));
}

void TMainForm::NewButtonClick()
{
    username->clear();
    password->clear();
}

void TMainForm::AddButtonClick()
{
    // Without a sender, as in a direct call, the click counts as Add.
    const bool replace = sender() && sender()->property("Tag").toInt() == 2;
    const QString name = username->text();
    if (name.isEmpty())
        return;
    QTreeWidgetItem* selected = users->selectedItems().value(0);
    if (replace && !selected)
        return;

    // The check ignores case: with "alice" selected and "Alice" typed, the name counts as taken,
    // differs from the selected one, and Replace is refused.
    const QStringList names = ExtractColumn(Entries(), 1);
    const bool taken = std::any_of(names.begin(), names.end(), [&](const QString& existing) {
        return existing.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (taken) {
        const QString selectedName = selected ? ExtractField(EntryText(selected->data(0, kEntryRole).toByteArray(), encoding_), 1, u'\t') : QString();
        if (!replace || selectedName != name) {
            common::ShowMessageBox(common::TranslateText(QStringLiteral("User name already exists.")), common::MessageKind::Warning,
                           common::MessageButton::Ok);
            return;
        }
    }

    // Replace keeps the bytes of a field the user left as it was, also one longer than its edit
    // field holds.
    const std::optional<QByteArray> entry =
        MakeEntry({name, username->maxLength()}, {password->text(), password->maxLength()},
                  replace ? selected->data(0, kEntryRole).toByteArray() : QByteArray(), encoding_);
    // nullopt means a typed character has no byte in the file's encoding.
    if (!entry) {
        common::ShowMessageBox(common::TranslateText(QStringLiteral("The user name or password holds a character that this users file cannot store.")),
                               common::MessageKind::Warning, common::MessageButton::Ok);
        return;
    }
    // Replace updates the stored bytes first, then redraws that item's cells from them.
    if (replace) {
        selected->setData(0, kEntryRole, *entry);
        ShowEntry(selected);
    } else {
        users->addTopLevelItem(MakeItem(*entry));
    }
}

void TMainForm::DeleteItem()
{
    QTreeWidgetItem* selected = users->selectedItems().value(0);
    if (!selected)
        return;
    // The edit fields and the buttons stay as they are; afterwards nothing is selected.
    const QSignalBlocker blocker(users);
    delete selected;
    users->clearSelection();
    users->setCurrentItem(nullptr);
}

void TMainForm::ShowPasswordsClick()
{
    // The edit field and every list cell are switched together, so the list never shows a password
    // the field hides.
    password->setEchoMode(ShowPasswordsCheckBox->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    for (int i = 0; i < users->topLevelItemCount(); ++i)
        ShowEntry(users->topLevelItem(i));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the list brings the edit fields and the enabled buttons in line with the current
    // selection.
    if (watched == users && event->type() == QEvent::FocusOut)
        UsersClick();  // usersExit
    return QDialog::eventFilter(watched, event);
}

}  // namespace users
