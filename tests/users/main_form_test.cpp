// The users plug-in through its export, loaded the way a host loads it, with its real window
// worked through QTest.

#include "include/editor_interface.h"
#include "support/message_box_answers.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>

using testing_support::AnswerNextMessageBox;
using testing_support::OnNextModal;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Loads the plug-in once per process, since the static handle is kept for every later call, and
// looks up its EditorInterface export. RTLD_NOW resolves every symbol at load, so a missing one
// fails here rather than during a test.
UsersEditorInterface Export()
{
    static void* plugin = dlopen(USERS_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(plugin, nullptr) << dlerror();
    return plugin ? reinterpret_cast<UsersEditorInterface>(dlsym(plugin, "EditorInterface")) : nullptr;
}

// The window's controls by name.
struct Form {
    // The plug-in's dialog as CallUsers receives it. Each control is looked up by objectName on
    // every use, so a renamed control fails the test with its name.
    QDialog* window;
    template <typename W>
    W* Get(const char* name) const
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTreeWidget* List() const { return Get<QTreeWidget>("users"); }
    QLineEdit* UserName() const { return Get<QLineEdit>("username"); }
    QLineEdit* Password() const { return Get<QLineEdit>("password"); }
    // Sends a real mouse press and release to the button, going through its mouse handling rather
    // than calling click().
    void Click(const char* button) const { QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton); }
    // Clicks the row's centre in the viewport as a mouse would, so the list reacts as it does for
    // a person; a missing row ends only this helper, through ASSERT_NE.
    void Select(int row) const
    {
        QTreeWidgetItem* item = List()->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        const QRect rect = List()->visualItemRect(item);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // As a person types: into each field in turn, so the list loses the focus first.
    void Type(const QString& name, const QString& secret) const
    {
        UserName()->setFocus();
        UserName()->setText(name);
        Password()->setFocus();
        Password()->setText(secret);
    }
};

// handedBackNull records whether the out pointer stayed null, because handedBack turns a null into
// an empty string.
struct Outcome {
    bool returned = false;
    QString handedBack;
    bool handedBackNull = true;
};

// Calls the plug-in; work runs on its window and must close it.
Outcome CallUsers(const QString& folder, const QString& fileName, std::function<void(const Form&)> work)
{
    // Registered before the call, since the window opens, and must be closed, while the exported
    // function runs; work receives the window wrapped in a Form.
    OnNextModal("MainForm", [work](QWidget* w) {
        // Focus moves (and the list's exit handler) need the window to be the active one.
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        work(Form{static_cast<QDialog*>(w)});
    });
    // The folder and name are passed as local 8-bit bytes; the QByteArrays keep those bytes alive
    // for the whole call.
    const QByteArray folderBytes = folder.toLocal8Bit();
    const QByteArray nameBytes = fileName.toLocal8Bit();
    const char* result = nullptr;
    Outcome outcome;
    outcome.returned = Export()(0, folderBytes.constData(), nameBytes.constData(), &result);
    outcome.handedBackNull = result == nullptr;
    outcome.handedBack = QString::fromLocal8Bit(result ? result : "");
    return outcome;
}

// A generated name: four groups of four upper-case hex digits joined by hyphens, then .users, e.g.
// 0A1B-2C3D-4E5F-6071.users.
const QRegularExpression kNewName(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}\\.users$"));

// The first column of each top-level row in order, which holds the user names.
QStringList ListRows(const Form& form)
{
    QStringList rows;
    for (int i = 0; i < form.List()->topLevelItemCount(); ++i)
        rows.append(form.List()->topLevelItem(i)->text(0));
    return rows;
}

// ---- How the window closes decides what is written and which name goes back ----------------------

enum class Close { Ok, Cancel, Escape, CloseBox };

struct OutcomeCase {
    const char* name;
    Close close;
    const char* fileName;  // "" asks for a new name
    bool exists;           // the named file is there before the call
};

class UsersOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(UsersOutcomeTest, WritesAndHandsBackAsTheWindowClosed)
{
    const OutcomeCase& c = GetParam();
    TempFolder temp;
    const QString folder = temp.File("a/b/c");  // several levels, no trailing separator
    const QByteArray before("old\tline\n");
    // The folder is made here only for a file that exists before the call. Otherwise the call
    // itself must create a/b/c, as the isDir check below requires, even when the window is
    // cancelled.
    if (c.exists) {
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteBytes(folder + "/" + c.fileName, before);
    }

    const Outcome outcome = CallUsers(folder, c.fileName, [&](const Form& form) {
        form.Type("alice", "pw");
        form.Click("AddButton");
        // Close::Cancel clicks Button4. Escape and close() need no button, and only Ok is expected
        // to write anything.
        switch (c.close) {
        case Close::Ok: form.Click("FinishButton"); break;
        case Close::Cancel: form.Click("Button4"); break;
        case Close::Escape: QTest::keyClick(form.window, Qt::Key_Escape); break;
        case Close::CloseBox: form.window->close(); break;
        }
    });

    EXPECT_TRUE(outcome.returned);
    EXPECT_FALSE(outcome.handedBackNull);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const QStringList files = QDir(folder).entryList(QDir::Files);
    const bool named = QString::fromLatin1(c.fileName).size() > 0;
    // On OK the file holds the earlier lines with CRLF line ends, then the new entry, and it is
    // the folder's only file; e.g. "old\tline\n" becomes "old\tline\r\nalice\tpw\r\n".
    if (c.close == Close::Ok) {
        if (named) {
            EXPECT_EQ(outcome.handedBack, c.fileName);
        } else {
            EXPECT_TRUE(kNewName.match(outcome.handedBack).hasMatch()) << outcome.handedBack.toStdString();
        }
        const QByteArray expected = c.exists ? QByteArray("old\tline\r\nalice\tpw\r\n") : QByteArray("alice\tpw\r\n");
        EXPECT_EQ(ReadBytes(folder + "/" + outcome.handedBack), expected);
        EXPECT_EQ(files, QStringList({outcome.handedBack}));
    } else {
        // Any other close hands back the name as it was passed, an empty one included, keeps an
        // existing file unchanged and creates no file.
        EXPECT_EQ(outcome.handedBack, c.fileName);
        if (c.exists) {
            EXPECT_EQ(ReadBytes(folder + "/" + c.fileName), before);
        }
        EXPECT_EQ(files.size(), c.exists ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsersOutcomeTest,
    ::testing::Values(OutcomeCase{"OkWithoutName", Close::Ok, "", false},
                      OutcomeCase{"OkWithNewName", Close::Ok, "site.users", false},
                      OutcomeCase{"OkWithExistingFile", Close::Ok, "site.users", true},
                      OutcomeCase{"CancelWithoutName", Close::Cancel, "", false},
                      OutcomeCase{"CancelWithNewName", Close::Cancel, "site.users", false},
                      OutcomeCase{"CancelWithExistingFile", Close::Cancel, "site.users", true},
                      OutcomeCase{"EscapeWithoutName", Close::Escape, "", false},
                      OutcomeCase{"CloseBoxWithExistingFile", Close::CloseBox, "site.users", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Return in the user name field closes the window like OK: the added entry is written and the
// given name comes back.
TEST(UsersWindow, EnterInAnEditFieldPressesOk)
{
    TempFolder temp;
    const Outcome outcome = CallUsers(temp.Path(), "u.users", [](const Form& form) {
        form.Type("bob", "");
        form.Click("AddButton");
        form.UserName()->setFocus();
        QTest::keyClick(form.UserName(), Qt::Key_Return);
    });
    EXPECT_EQ(outcome.handedBack, "u.users");
    EXPECT_EQ(ReadBytes(temp.File("u.users")), QByteArray("bob\t\r\n"));
}

// With an empty or null folder no window opens. The passed name comes back, and a null name comes
// back as an empty string, not as null.
TEST(UsersWindow, AnEmptyFolderEndsTheCallAtOnceWithThePassedName)
{
    const char* result = nullptr;
    EXPECT_TRUE(Export()(0, "", "kept.users", &result));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "kept.users");
    EXPECT_TRUE(Export()(0, nullptr, nullptr, &result));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "");
}

// Rows keep the file's order. A line without a tab is a name with an empty password, an empty line
// is an empty row, and a third tab-separated field is not shown. A hidden password shows one
// bullet U+2022 per character, so c1 shows as two bullets.
TEST(UsersWindow, ShowsTheFileInOrderWithPasswordsHiddenUntilAskedFor)
{
    TempFolder temp;
    WriteBytes(temp.File("u.users"), "carol\tc1\nno tab\n\ndave\td2\textra");
    CallUsers(temp.Path(), "u.users", [](const Form& form) {
        EXPECT_EQ(ListRows(form), QStringList({"carol", "no tab", "", "dave"}));
        EXPECT_EQ(form.List()->headerItem()->text(0), " User Name");
        EXPECT_EQ(form.List()->topLevelItem(0)->text(1), QString(2, QChar(0x2022)));
        EXPECT_EQ(form.Password()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(form.Get<QCheckBox>("ShowPasswordsCheckBox"), Qt::LeftButton);
        EXPECT_EQ(form.List()->topLevelItem(0)->text(1), "c1");
        EXPECT_EQ(form.List()->topLevelItem(3)->text(1), "d2");
        EXPECT_EQ(form.Password()->echoMode(), QLineEdit::Normal);

        // Selecting a row copies its name and password into the fields, an empty password
        // included.
        form.Select(1);
        EXPECT_EQ(form.UserName()->text(), "no tab");
        EXPECT_EQ(form.Password()->text(), "");
        form.Select(3);
        EXPECT_EQ(form.UserName()->text(), "dave");
        EXPECT_EQ(form.Password()->text(), "d2");
        form.Click("Button4");
    });
}

// ---- Add, Replace, Delete ----------------------------------------------------------------------

struct EditStep {
    int select;  // row to click first, -1: none
    QString name;
    QString secret;
    const char* button;
    // Whether this click should raise the duplicate-name warning; the warning is answered with its
    // first button.
    bool warns;
};

// written is the file's full content after OK.
struct EditCase {
    const char* name;
    std::vector<EditStep> steps;
    QByteArray written;
};

class UsersEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(UsersEditTest, ChangesTheListAsTheButtonsSay)
{
    TempFolder temp;
    // Alice starts with a capital A, so the cases can show that names are compared without regard
    // to letter case.
    WriteBytes(temp.File("u.users"), "Alice\ta1\r\nbob\tb1\r\n");
    CallUsers(temp.Path(), "u.users", [&](const Form& form) {
        for (const EditStep& step : GetParam().steps) {
            if (step.select >= 0)
                form.Select(step.select);
            form.Type(step.name, step.secret);
            bool warned = false;
            if (step.warns) {
                // Registered just before the click, because the warning opens during it; warned
                // stays false when no box appears.
                AnswerNextMessageBox([&](QMessageBox* box) {
                    warned = box->text() == "User name already exists." && box->windowTitle() == "Warning";
                    box->buttons().first()->click();
                });
            }
            form.Click(step.button);
            EXPECT_EQ(warned, step.warns) << step.button << " " << step.name.toStdString();
        }
        form.Click("FinishButton");
    });
    EXPECT_EQ(ReadBytes(temp.File("u.users")), GetParam().written);
}

// A name equal to another entry's without regard to letter case warns and changes nothing, while a
// trailing blank makes a different name. An empty name adds nothing, and Replace with no row
// selected does nothing. Delete removes the selected row, and a second press with no row selected
// removes nothing more.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsersEditTest,
    ::testing::Values(
        EditCase{"AddNew", {{-1, "carol", "c 1 ", "AddButton", false}}, "Alice\ta1\r\nbob\tb1\r\ncarol\tc 1 \r\n"},
        EditCase{"AddOtherLetterCaseWarns", {{-1, "alice", "x", "AddButton", true}}, "Alice\ta1\r\nbob\tb1\r\n"},
        EditCase{"AddTwiceAddsOnce",
                 {{-1, "eve", "e", "AddButton", false}, {-1, "eve", "e", "AddButton", true}},
                 "Alice\ta1\r\nbob\tb1\r\neve\te\r\n"},
        EditCase{"TrailingBlankIsAnotherName", {{-1, "bob ", "b2", "AddButton", false}},
                 "Alice\ta1\r\nbob\tb1\r\nbob \tb2\r\n"},
        EditCase{"EmptyNameDoesNothing", {{-1, "", "pw", "AddButton", false}}, "Alice\ta1\r\nbob\tb1\r\n"},
        EditCase{"ReplacePasswordInPlace", {{0, "Alice", "new", "ReplaceButton", false}}, "Alice\tnew\r\nbob\tb1\r\n"},
        EditCase{"ReplaceOnlyLetterCaseWarns", {{0, "ALICE", "a1", "ReplaceButton", true}}, "Alice\ta1\r\nbob\tb1\r\n"},
        EditCase{"ReplaceRenames", {{1, "robert", "b1", "ReplaceButton", false}}, "Alice\ta1\r\nrobert\tb1\r\n"},
        EditCase{"ReplaceWithAnotherEntrysNameWarns", {{1, "alice", "b1", "ReplaceButton", true}},
                 "Alice\ta1\r\nbob\tb1\r\n"},
        EditCase{"ReplaceWithoutSelectionDoesNothing", {{-1, "zed", "z", "ReplaceButton", false}},
                 "Alice\ta1\r\nbob\tb1\r\n"},
        EditCase{"DeleteTwiceRemovesOne",
                 {{0, "", "", "DeleteButton", false}, {-1, "", "", "DeleteButton", false}}, "bob\tb1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// New clears the fields but keeps the selection. Deleting the selected row and then moving the
// focus out of the list with nothing selected clears typed text and disables Delete.
TEST(UsersWindow, NewEmptiesTheFieldsAndLeavingTheListWithoutSelectionToo)
{
    TempFolder temp;
    WriteBytes(temp.File("u.users"), "a\t1\r\n");
    CallUsers(temp.Path(), "u.users", [](const Form& form) {
        form.Select(0);
        EXPECT_EQ(form.UserName()->text(), "a");
        form.Click("NewButton");
        EXPECT_EQ(form.UserName()->text(), "");
        EXPECT_EQ(form.List()->selectedItems().size(), 1) << "New keeps the selection";

        form.Select(0);
        form.Click("DeleteButton");
        form.Type("typed", "x");
        form.List()->setFocus();
        form.UserName()->setFocus();  // the list loses the focus with nothing selected
        EXPECT_EQ(form.UserName()->text(), "");
        EXPECT_EQ(form.Password()->text(), "");
        EXPECT_FALSE(form.Get<QPushButton>("DeleteButton")->isEnabled());
        form.Click("Button4");
    });
}

// A list written in Windows-1252 shows its names readably, and a Replace of the password writes the
// name back in the bytes it came in, as every other line.
TEST(UsersWindow, ANameInWindows1252KeepsItsBytesWhenOnlyThePasswordIsReplaced)
{
    TempFolder temp;
    // \xE9 and \x80 are the Windows-1252 bytes for é and the euro sign; neither is valid UTF-8 on
    // its own.
    WriteBytes(temp.File("u.users"), "caf\xE9\told\r\n\x80uro\tx\r\n");
    CallUsers(temp.Path(), "u.users", [](const Form& form) {
        EXPECT_EQ(ListRows(form), QStringList({QStringLiteral(u"caf\u00E9"), QStringLiteral(u"\u20ACuro")}));
        form.Select(0);
        EXPECT_EQ(form.UserName()->text(), QStringLiteral(u"caf\u00E9"));
        // The shown name is typed back and only the password replaced, yet the file must keep the
        // byte \xE9. The newly added thé is written in the same encoding, also as \xE9.
        form.Type(form.UserName()->text(), "new");
        form.Click("ReplaceButton");
        form.Type(QStringLiteral(u"th\u00E9"), "t");
        form.Click("AddButton");
        form.Click("FinishButton");
    });
    EXPECT_EQ(ReadBytes(temp.File("u.users")), QByteArray("caf\xE9\tnew\r\n\x80uro\tx\r\nth\xE9\tt\r\n"));
}

// A name longer than an edit field holds is shown cut short, and Replace of the password keeps it whole.
TEST(UsersWindow, AHugeNameIsShownCutShortAndKeptWholeWhenThePasswordIsReplaced)
{
    TempFolder temp;
    // 40000 bytes, far beyond what the list cell shows: the cell must stay under 2000 characters
    // and end in an ellipsis, U+2026.
    const QByteArray name(40000, 'n');
    WriteBytes(temp.File("u.users"), name + "\told\r\n");
    CallUsers(temp.Path(), "u.users", [](const Form& form) {
        const QString cell = ListRows(form).value(0);
        EXPECT_LT(cell.size(), 2000);
        EXPECT_TRUE(cell.endsWith(QChar(0x2026)));
        form.Select(0);
        // The field may hold less than the stored name, but after Replace the file must still get
        // all 40000 bytes of it.
        form.Type(form.UserName()->text(), "new");
        form.Click("ReplaceButton");
        form.Click("FinishButton");
    });
    EXPECT_EQ(ReadBytes(temp.File("u.users")), name + "\tnew\r\n");
}

// ---- A file that cannot be written ---------------------------------------------------------------

// Makes writes beyond a few bytes fail for the whole process, as a full disk or a read-only file
// would (root passes permission checks, but not this limit).
class FileSizeLimit {
public:
    // Lowers only the soft limit, keeping the hard one so the destructor can raise it again.
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG, "File too large",
    // instead of killing the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the saved limit and handler. Every write in the process is limited while the
    // object lives, so its scope must stay tight.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_{};
};

TEST(UsersWindow, AFailedWriteKeepsTheWindowTheListAndTheOldFile)
{
    TempFolder temp;
    const QByteArray before("x\t1\r\n");
    WriteBytes(temp.File("u.users"), before);
    bool stayedOpen = false;
    CallUsers(temp.Path(), "u.users", [&](const Form& form) {
        form.Type("a much longer user name than the limit allows", "pw");
        form.Click("AddButton");
        QString message;
        AnswerNextMessageBox([&](QMessageBox* box) {
            message = box->text();
            box->buttons().first()->click();
        });
        {
            // The limit lives only for the OK click. 4 bytes is less than even the old content
            // "x\t1\r\n", which is 5 bytes.
            const FileSizeLimit limit(4);
            form.Click("FinishButton");
        }
        // The system's reason, not "Unknown error".
        EXPECT_EQ(message, "Cannot create file " + temp.File("u.users") + ". File too large");
        // The window must still be open after the failed OK, with the added row still listed, so
        // the user can try again or cancel.
        stayedOpen = form.window->isVisible();
        EXPECT_EQ(ListRows(form), QStringList({"x", "a much longer user name than the limit allows"}));
        form.Click("Button4");
    });
    EXPECT_TRUE(stayedOpen);
    // The old file is untouched, and no other file is left beside it in the folder.
    EXPECT_EQ(ReadBytes(temp.File("u.users")), before);
    EXPECT_EQ(QDir(temp.Path()).entryList(QDir::Files), QStringList({"u.users"}));
}

TEST(UsersWindow, AFileThatCannotBeReadOpensEmptyAndIsNeverReplaced)
{
    TempFolder temp;
    ASSERT_TRUE(QDir(temp.Path()).mkdir("u.users"));  // a folder where the file should be
    QStringList messages;
    // The first answer is for the read error raised while the window opens, so it is registered
    // before CallUsers; the one inside work answers the error raised by OK.
    AnswerNextMessageBox([&](QMessageBox* box) {
        messages.append(box->text());
        box->buttons().first()->click();
    });
    const Outcome outcome = CallUsers(temp.Path(), "u.users", [&](const Form& form) {
        EXPECT_EQ(form.List()->topLevelItemCount(), 0);
        AnswerNextMessageBox([&](QMessageBox* box) {
            messages.append(box->text());
            box->buttons().first()->click();
        });
        form.Click("FinishButton");
        // OK cannot save over the folder that is in the way, so the window stays open and Button4
        // closes it.
        EXPECT_TRUE(form.window->isVisible());
        form.Click("Button4");
    });
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("Cannot open file " + temp.File("u.users"))) << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(temp.File("u.users")).isDir());
    // Even then the passed name comes back, and the folder is left where it was.
    EXPECT_EQ(outcome.handedBack, "u.users");
}

}  // namespace
