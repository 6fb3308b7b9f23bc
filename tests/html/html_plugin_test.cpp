// The html plug-in in a host that is not a Qt program: editor-host on a virtual X display, the
// editor window worked by synthetic keyboard input as a person would.

#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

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
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        return env;
    }

    // Runs xdotool on this display; its output, trimmed.
    QString Tool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(Environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(60000);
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
        Tool(QStringList{"windowfocus", "--sync", window, "key", "--delay", "80"} + keys);
    }

    void Type(const QString& text) const { Tool({"type", "--delay", "60", text}); }

private:
    QProcess server_;
    QString display_;
};

const QString kCaption = QStringLiteral("Palisade 2 Text Editor");

class HtmlPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_FALSE(display_.Name().isEmpty()) << "Xvfb did not start";
        // The host and the plug-in in a folder of their own, so this test's catalogue and settings
        // are its own.
        ASSERT_TRUE(QFile::copy(EDITOR_HOST, hostFolder_.File("editor-host")));
        ASSERT_TRUE(QFile::copy(HTML_PLUGIN, hostFolder_.File("html.so")));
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
        EXPECT_TRUE(host_.waitForFinished(60000));
        EXPECT_EQ(host_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host_.exitCode(), 0) << host_.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(host_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Gives the editing page time to load and the keyboard focus to the editing div.
    void ClickIntoTheDocument(const QString& window)
    {
        QThread::msleep(3000);
        display_.Tool({"windowfocus", "--sync", window});
        display_.Tool({"mousemove", "--window", window, "400", "300", "click", "1"});
        QThread::msleep(300);
    }

    VirtualDisplay display_;
    TempFolder hostFolder_;
    TempFolder work_;
    QProcess host_;
};

TEST_F(HtmlPluginTest, APersonTypesSavesAndLeavesWithSaveAndExit)
{
    const QString document = work_.File("page.html");
    StartHost({"html", work_.Path(), document});
    const QString window = display_.WaitForWindow(kCaption);
    ASSERT_FALSE(window.isEmpty());
    ClickIntoTheDocument(window);
    display_.Type("Hello world");
    display_.Keys(window, {"ctrl+s"});
    for (int i = 0; i < 100 && !QFile::exists(document); ++i)
        QThread::msleep(100);
    EXPECT_EQ(ReadBytes(document), QByteArray("Hello world\r\n")) << "Ctrl+S saved";
    display_.Type("!");
    // File, then "&Save and Exit".
    display_.Keys(window, {"alt+f", "sleep", "1", "key", "s"});
    EXPECT_EQ(FinishHost(), QStringList({document}));
    EXPECT_EQ(ReadBytes(document), QByteArray("Hello world!\r\n"));

    // The window wrote its settings beside the host.
    EXPECT_TRUE(ReadBytes(hostFolder_.File("editor.ini")).contains("[Editor]\r\nX="));
    EXPECT_TRUE(QFile::exists(hostFolder_.File("Colors.res")));
}

TEST_F(HtmlPluginTest, TwoCallsInOneProcessEachReadTheCatalogueAgain)
{
    WriteBytes(hostFolder_.File("Editor.res"), "Palisade 2 Text Editor=Texteditor (erster Aufruf)\n");
    WriteBytes(work_.File("first.html"), "<p>one</p>\r\n");
    StartHost({"html", work_.Path(), work_.File("first.html"), "--", "html", "", ""});

    const QString first = display_.WaitForWindow("Texteditor (erster Aufruf)");
    ASSERT_FALSE(first.isEmpty());
    WriteBytes(hostFolder_.File("Editor.res"), "Palisade 2 Text Editor=Texteditor (zweiter Aufruf)\n");
    QThread::msleep(3000);
    // "&Exit" asks; Escape answers No.
    display_.Keys(first, {"alt+f", "sleep", "1", "key", "e"});
    const QString firstQuestion = display_.WaitForWindow("Confirm");
    ASSERT_FALSE(firstQuestion.isEmpty()) << "the closing question is asked";
    display_.Keys(firstQuestion, {"Escape"});

    const QString second = display_.WaitForWindow("Texteditor (zweiter Aufruf)");
    ASSERT_FALSE(second.isEmpty());
    // The second call passed empty texts: its document is a new one in the host's "Temp" folder.
    QThread::msleep(3000);
    display_.Keys(second, {"alt+f", "sleep", "1", "key", "e"});
    const QString question = display_.WaitForWindow("Confirm");
    EXPECT_FALSE(question.isEmpty()) << "the closing question is asked";
    display_.Keys(question.isEmpty() ? second : question, {"Escape"});

    EXPECT_EQ(FinishHost(), QStringList({work_.File("first.html")}));
    EXPECT_EQ(ReadBytes(work_.File("first.html")), QByteArray("<p>one</p>\r\n")) << "No did not save";
    EXPECT_TRUE(QFileInfo(hostFolder_.File("Temp")).isDir());
    EXPECT_FALSE(QFile::exists(hostFolder_.File("Temp/New Text.html")));
}

TEST_F(HtmlPluginTest, TheSavedFileHoldsTheNormalisedMarkup)
{
    const QString document = work_.File("page.html");
    WriteBytes(document, "<P>Hello <STRONG>big</STRONG> <EM>new</EM> world</P>\r\n");
    StartHost({"html", work_.Path(), document});
    const QString window = display_.WaitForWindow(kCaption);
    ASSERT_FALSE(window.isEmpty());
    ClickIntoTheDocument(window);
    display_.Keys(window, {"ctrl+End"});
    display_.Type("!");
    display_.Keys(window, {"alt+f", "sleep", "1", "key", "s"});
    EXPECT_EQ(FinishHost(), QStringList({document}));
    EXPECT_EQ(ReadBytes(document), QByteArray("<p>Hello <b>big</b> <i>new</i> world!</p>\r\n"));
}

TEST(HtmlPluginWithoutDisplay, TheCallFailsWithAReasonAndTheHostGoesOn)
{
    TempFolder work;
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(EDITOR_HOST), {"html", work.Path(), work.File("page.html")});
    ASSERT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(host.readAllStandardError().contains("html: cannot open the editor window"));
    EXPECT_FALSE(QFile::exists(work.File("page.html")));
}

}  // namespace
