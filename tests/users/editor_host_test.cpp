// The users plug-in in a host that is not a Qt program: editor-host on a virtual X display, with
// the window worked by synthetic keyboard input as a person would.

#include "common/file_tokens.h"
#include "support/hosted_editor_test.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

class EditorHostTest : public testing_support::HostedEditorTest {
protected:
    EditorHostTest() : HostedEditorTest({EDITOR_HOST, USERS_PLUGIN, QStringLiteral("users.so"), 20000}, {}) {}
};

TEST_F(EditorHostTest, APersonAddsUsersAndPressesEnter)
{
    const QString folder = work_.File("site/users");
    StartHost({"users", folder, ""});
    const QString window = display_.WaitForWindow("Users List Editor");
    ASSERT_FALSE(window.isEmpty());

    // A button's accelerator presses it after a short animation, so each is given time to land.
    display_.Keys(window, {"alt+u"});
    display_.Type("erin");
    display_.Keys(window, {"Tab"});
    display_.Type("p4ss word");
    display_.Keys(window, {"alt+a", "sleep", "0.4", "key", "alt+u", "ctrl+a"});
    display_.Type("frank");
    display_.Keys(window, {"alt+p", "ctrl+a", "BackSpace", "alt+a", "sleep", "0.4", "key", "Return"});

    const QStringList lines = FinishHost();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{4}(-[0-9A-F]{4}){3}\\.users$").match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(ReadBytes(folder + "/" + lines[0]), QByteArray("erin\tp4ss word\r\nfrank\t\r\n"));
}

TEST_F(EditorHostTest, TwoCallsInOneProcessContinueOneTokenSequenceAndReloadTheCatalogue)
{
    const QString folder = work_.Path();
    WriteBytes(hostFolder_.File("Users.res"), "Users List Editor=Benutzer (erster Aufruf)\n");
    const std::uint32_t before = common::MillisecondsSinceMidnightUtc();
    StartHost({"users", folder, "", "--", "users", folder, ""});

    const QString first = display_.WaitForWindow("Benutzer (erster Aufruf)");
    ASSERT_FALSE(first.isEmpty());
    WriteBytes(hostFolder_.File("Users.res"), "Users List Editor=Benutzer (zweiter Aufruf)\n");
    display_.Keys(first, {"Return"});
    const QString second = display_.WaitForWindow("Benutzer (zweiter Aufruf)");
    ASSERT_FALSE(second.isEmpty());
    display_.Keys(second, {"Return"});
    const QStringList names = FinishHost();
    const std::uint32_t after = common::MillisecondsSinceMidnightUtc();

    ASSERT_EQ(names.size(), 2);
    EXPECT_NE(names[0], names[1]);
    for (const QString& name : names)
        EXPECT_EQ(QFile(folder + name).size(), 0) << "OK on an empty list writes an empty file";

    // The library was seeded once, from the time of day at which it was loaded, and both names
    // are consecutive draws of that one generator.
    bool found = false;
    for (std::uint32_t seed = before; !found && seed != after + 1; seed = (seed + 1) % 86400000u) {
        common::FileTokenGenerator generator(seed);
        found = generator.NextToken() + ".users" == names[0] && generator.NextToken() + ".users" == names[1];
    }
    EXPECT_TRUE(found) << names[0].toStdString() << " " << names[1].toStdString();
}

TEST_F(EditorHostTest, TheEditorWindowStaysWithTheHostsWindow)
{
    StartHost({"--window", "users", work_.Path(), "named.users"});
    const QString hostWindow = display_.WaitForWindow("editor-host");
    const QString window = display_.WaitForWindow("Users List Editor");
    ASSERT_FALSE(hostWindow.isEmpty());
    ASSERT_FALSE(window.isEmpty());

    QProcess xprop;
    xprop.setProcessEnvironment(display_.Environment());
    xprop.start(QStringLiteral("xprop"), {"-id", window, "WM_TRANSIENT_FOR"});
    xprop.waitForFinished(10000);
    const QString transientFor = QString::fromLatin1(xprop.readAllStandardOutput());
    EXPECT_TRUE(transientFor.contains(QString::number(hostWindow.toULongLong(), 16))) << transientFor.toStdString();

    display_.Keys(window, {"Escape"});
    EXPECT_EQ(FinishHost(), QStringList({"named.users"}));
    EXPECT_FALSE(QFile::exists(work_.File("named.users")));
}

TEST_F(EditorHostTest, BadCallsAreRefusedWithAUsageText)
{
    StartHost({"users"});
    ASSERT_TRUE(host_.waitForFinished(10000));
    EXPECT_EQ(host_.exitCode(), 2);
    EXPECT_TRUE(host_.readAllStandardError().contains("usage: editor-host"));
}

// A host whose X display cannot be reached is not taken down: Qt would abort the whole process, so
// the plug-in refuses the call with the reason and the host ends normally.
TEST(EditorHostWithoutDisplay, TheCallFailsWithTheReasonAndTheHostLives)
{
    testing_support::TempFolder work;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(EDITOR_HOST), {QStringLiteral("users"), work.Path(), QString()});
    ASSERT_TRUE(host.waitForFinished(30000)) << "the host did not end";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << "the host ended with a signal";
    EXPECT_EQ(host.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(host.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot open display :4711"))) << error.toStdString();
}

}  // namespace
