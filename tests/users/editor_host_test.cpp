// The users plug-in in a host that is not a Qt program: editor-host on a virtual X display, with
// the window worked by synthetic keyboard input as a person would.

#include "common/file_tokens.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// A virtual X display for the duration of a test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (server_.waitForStarted(5000) && server_.waitForReadyRead(10000))
            display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString Name() const { return display_; }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

    // Runs xdotool on this display; its output, trimmed.
    QString Tool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(Environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(15000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Waits for a visible window with exactly this title; its id, or empty.
    QString WaitForWindow(const QString& title) const
    {
        return Tool({"search", "--sync", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"})
            .section(u'\n', 0, 0);
    }

    void Keys(const QString& window, const QStringList& keys) const
    {
        Tool(QStringList{"windowfocus", "--sync", window, "key", "--delay", "60"} + keys);
    }

    void Type(const QString& text) const { Tool({"type", "--delay", "40", text}); }

private:
    QProcess server_;
    QString display_;
};

class EditorHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_FALSE(display_.Name().isEmpty()) << "Xvfb did not start";
        // The host and the plug-in in a folder of their own, so this test's catalogue is its own.
        ASSERT_TRUE(QFile::copy(EDITOR_HOST, hostFolder_.File("editor-host")));
        ASSERT_TRUE(QFile::copy(USERS_PLUGIN, hostFolder_.File("users.so")));
        QFile::setPermissions(hostFolder_.File("editor-host"), QFile::permissions(EDITOR_HOST));
    }

    void StartHost(const QStringList& arguments)
    {
        host_.setProcessEnvironment(display_.Environment());
        host_.start(hostFolder_.File("editor-host"), arguments);
        ASSERT_TRUE(host_.waitForStarted(5000));
    }

    QStringList FinishHost()
    {
        EXPECT_TRUE(host_.waitForFinished(20000));
        EXPECT_EQ(host_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host_.exitCode(), 0) << host_.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(host_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    VirtualDisplay display_;
    TempFolder hostFolder_;
    TempFolder work_;
    QProcess host_;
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
    const std::uint32_t before = MillisecondsSinceMidnightUtc();
    StartHost({"users", folder, "", "--", "users", folder, ""});

    const QString first = display_.WaitForWindow("Benutzer (erster Aufruf)");
    ASSERT_FALSE(first.isEmpty());
    WriteBytes(hostFolder_.File("Users.res"), "Users List Editor=Benutzer (zweiter Aufruf)\n");
    display_.Keys(first, {"Return"});
    const QString second = display_.WaitForWindow("Benutzer (zweiter Aufruf)");
    ASSERT_FALSE(second.isEmpty());
    display_.Keys(second, {"Return"});
    const QStringList names = FinishHost();
    const std::uint32_t after = MillisecondsSinceMidnightUtc();

    ASSERT_EQ(names.size(), 2);
    EXPECT_NE(names[0], names[1]);
    for (const QString& name : names)
        EXPECT_EQ(QFile(folder + name).size(), 0) << "OK on an empty list writes an empty file";

    // The library was seeded once, from the time of day at which it was loaded, and both names
    // are consecutive draws of that one generator.
    bool found = false;
    for (std::uint32_t seed = before; !found && seed != after + 1; seed = (seed + 1) % 86400000u) {
        FileTokenGenerator generator(seed);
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

}  // namespace
