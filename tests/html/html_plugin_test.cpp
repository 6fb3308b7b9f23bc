// The html plug-in in a host that is not a Qt program: editor-host on a virtual X display, the
// editor window worked by synthetic keyboard input as a person would.

#include "support/hosted_editor_test.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// The editor window's caption, waited for to find the window.
const QString kCaption = QStringLiteral("Palisade 2 Text Editor");

// Runs the host with the plug-in under a virtual display, with long timeouts and slow key input,
// since the page engine starts and takes keys slowly there.
class HtmlPluginTest : public testing_support::HostedEditorTest {
protected:
    // The page engine is slow to start and to take keys on a virtual display.
    HtmlPluginTest()
        : HostedEditorTest({EDITOR_HOST, HTML_PLUGIN, QStringLiteral("html.so"), 60000},
                           {.toolTimeoutMs = 60000, .keyDelayMs = 80, .typeDelayMs = 60})
    {
        // Passes --disable-gpu to the page engine for the virtual display.
        display_.SetVariable(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    }

    // Gives the editing page time to load and the keyboard focus to the editing div.
    void ClickIntoTheDocument(const QString& window)
    {
        // The editing page is given 3 s to load before the window is focused and clicked at 400,
        // 300.
        QThread::msleep(3000);
        display_.Tool({"windowfocus", "--sync", window});
        display_.Tool({"mousemove", "--window", window, "400", "300", "click", "1"});
        QThread::msleep(300);
    }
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
    // Waits up to 10 s (100 checks, 100 ms apart) for Ctrl+S to create the file.
    for (int i = 0; i < 100 && !QFile::exists(document); ++i)
        QThread::msleep(100);
    // The saved text ends in CR LF.
    EXPECT_EQ(ReadBytes(document), QByteArray("Hello world\r\n")) << "Ctrl+S saved";
    display_.Type("!");
    // File, then "&Save and Exit".
    display_.Keys(window, {"alt+f", "sleep", "1", "key", "s"});
    // The host's result must list the document as the one saved.
    EXPECT_EQ(FinishHost(), QStringList({document}));
    EXPECT_EQ(ReadBytes(document), QByteArray("Hello world!\r\n"));

    // The window wrote its settings beside the host.
    EXPECT_TRUE(ReadBytes(hostFolder_.File("editor.ini")).contains("[Editor]\r\nX="));
    EXPECT_TRUE(QFile::exists(hostFolder_.File("Colors.res")));
}

TEST_F(HtmlPluginTest, TwoCallsInOneProcessEachReadTheCatalogueAgain)
{
    // The catalogue gives the caption a new text; the window's caption is how the test sees which
    // text was read.
    WriteBytes(hostFolder_.File("Editor.res"), "Palisade 2 Text Editor=Texteditor (erster Aufruf)\n");
    WriteBytes(work_.File("first.html"), "<p>one</p>\r\n");
    // "--" starts a second call in the same process, with empty texts for its folder and document.
    StartHost({"html", work_.Path(), work_.File("first.html"), "--", "html", "", ""});

    const QString first = display_.WaitForWindow("Texteditor (erster Aufruf)");
    ASSERT_FALSE(first.isEmpty());
    // The catalogue is changed while the first window is open, so the second caption proves it was
    // read again.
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

    // Only the first document is listed, since both windows were closed with No.
    EXPECT_EQ(FinishHost(), QStringList({work_.File("first.html")}));
    EXPECT_EQ(ReadBytes(work_.File("first.html")), QByteArray("<p>one</p>\r\n")) << "No did not save";
    EXPECT_TRUE(QFileInfo(hostFolder_.File("Temp")).isDir());
    // The second call's new document lives in Temp, but with No it is never written there.
    EXPECT_FALSE(QFile::exists(hostFolder_.File("Temp/New Text.html")));
}

TEST_F(HtmlPluginTest, TheSavedFileHoldsTheNormalisedMarkup)
{
    const QString document = work_.File("page.html");
    // Uppercase tags with STRONG and EM; the saved form must turn them into lowercase b and i.
    WriteBytes(document, "<P>Hello <STRONG>big</STRONG> <EM>new</EM> world</P>\r\n");
    StartHost({"html", work_.Path(), document});
    const QString window = display_.WaitForWindow(kCaption);
    ASSERT_FALSE(window.isEmpty());
    ClickIntoTheDocument(window);
    // Ctrl+End puts the cursor at the end of the text, so the "!" lands inside the paragraph.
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
    // With no display variables left, the plug-in cannot open its window.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(EDITOR_HOST), {"html", work.Path(), work.File("page.html")});
    ASSERT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    // The call fails with exit code 1 and its reason on standard error, yet the host still ends
    // normally.
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(host.readAllStandardError().contains("html: cannot open the editor window"));
    // A failed call must not create the document.
    EXPECT_FALSE(QFile::exists(work.File("page.html")));
}

}  // namespace
