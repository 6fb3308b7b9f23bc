// Work is never lost: a renderer that ends is replaced and the document rebuilt with the last
// edit; pasted mark-up is cleaned before it reaches the page; one undo history holds every change,
// typing and scripted commands alike. All against a real engine offscreen.

#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/edit_commands.h"
#include "html/editor_form.h"
#include "html/engine.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/image_panel.h"
#include "html/panels/insert_table_panel.h"
#include "html/panels/table_toolbar.h"
#include "html/table_commands.h"
#include "support/test_files.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QImage>
#include <QSet>
#include <QSpinBox>
#include <QToolBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <functional>
#include <memory>
#include <utility>

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

// Closes every message box that opens while it lives, keeping its text.
class MessageBoxRecorder {
public:
    // Polls every 10 ms, because a message box's own event loop blocks the test while timer events
    // still run. A visible modal QMessageBox has its text kept and its first button clicked.
    MessageBoxRecorder()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts_.append(box->text());
            box->buttons().value(0)->click();
        });
        timer_.start(10);
    }
    const QStringList& Texts() const { return texts_; }

private:
    QTimer timer_;
    QStringList texts_;
};

// Key events are sent to the view's focus proxy when it has one, since that widget is the one that
// receives them for the page.
QWidget* InputOf(QWebEngineView* view)
{
    return view->focusProxy() ? view->focusProxy() : view;
}

// ---- The editor window: crash recovery and undo through the panels -------------------------------

class WindowWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The work folder must be in the state before the form is built from it.
        state_.hostWorkFolder = work_.Path();
        form_ = std::make_unique<html::TEditorForm>(state_, settings_.Path());
        // The spy is made before show, so a DocumentComplete sent during showing is not missed.
        // The page gets up to 30 seconds to load.
        QSignalSpy complete(&form_->EditorEngine(), &html::Engine::DocumentComplete);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        ASSERT_TRUE(complete.wait(30000)) << "the editing page did not load";
        form_->activateWindow();
        // Focus and a caret in the document are both waited for, so the keys a test types land in
        // the page.
        QTRY_VERIFY(InputOf(form_->editor)->hasFocus());
        // The caret is in the document: typing lands there.
        QTRY_VERIFY(CaretInDocument());
    }

    void TearDown() override
    {
        // CloseConfirmed is set before the form is destroyed, which is also how the close test
        // below lets the form go.
        state_.CloseConfirmed = true;
        form_.reset();
    }

    html::Engine& Engine() { return form_->EditorEngine(); }

    bool CaretInDocument()
    {
        // The call can throw while the page is not ready. A throw, an invalid value or a null
        // value count as "no caret", so QTRY_VERIFY keeps polling.
        try {
            const QVariant caret = Engine().Call("caretPath");
            return caret.isValid() && !caret.isNull();
        } catch (const std::exception&) {
            return false;
        }
    }
    QString Markup() { return Engine().Call("getInnerHtml").toString(); }

    void Type(const QString& text)
    {
        QTest::keyClicks(InputOf(form_->editor), text);
        // Short pauses let the page handle the keys before the test reads the markup.
        QTest::qWait(100);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(InputOf(form_->editor), key, modifiers);
        QTest::qWait(150);
    }

    // Ends the page's renderer from outside, as a crash would, and waits for the page to be back.
    void KillRenderer(bool waitForReturn = true)
    {
        // A pid of 0 means there is no renderer process to end, hence the assertion.
        const qint64 pid = form_->editor->page()->renderProcessPid();
        ASSERT_GT(pid, 0);
        // Both spies exist before the kill, so neither signal is missed.
        QSignalSpy ended(&Engine(), &html::Engine::RendererTerminated);
        QSignalSpy back(&Engine(), &html::Engine::DocumentComplete);
        // SIGKILL ends the process at once, without any chance to clean up.
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        ASSERT_TRUE(ended.wait(10000)) << "the renderer did not end";
        // When waitForReturn is false the test goes on while the page is still being rebuilt.
        if (waitForReturn) {
            ASSERT_TRUE(back.wait(30000)) << "the page did not come back";
            QTest::qWait(100);
        }
    }

    // settings_ is passed to the form as its settings folder; work_ is the host work folder given
    // through the state.
    TempFolder settings_;
    TempFolder work_;
    html::CallState state_;
    std::unique_ptr<html::TEditorForm> form_;
};

TEST_F(WindowWorkTest, AKilledRendererIsReplacedWithTheLastEditAndTheCaretInPlace)
{
    Type("first words");
    Key(Qt::Key_Return);
    Type("second");
    QTRY_VERIFY(Markup().contains("second"));
    // The form's kept copy must hold the last edit before the kill, because the rebuilt document
    // is made from it.
    QTRY_VERIFY(form_->KeptMarkup().contains("second"));
    KillRenderer();
    ASSERT_TRUE(Engine().IsReady());
    const QString markup = Markup();
    EXPECT_TRUE(markup.contains("first words")) << markup.toStdString();
    EXPECT_TRUE(markup.contains("second")) << markup.toStdString();
    // Status panel 4 must carry a message after the renderer was replaced.
    EXPECT_FALSE(form_->StatusPanels[4]->text().isEmpty()) << "the user is told what happened";

    // The caret is where it was: typing goes on after "second".
    form_->activateWindow();
    QTRY_VERIFY(InputOf(form_->editor)->hasFocus());
    Type(" go on");
    // " go on" landing right after "second" shows the caret was put back where it was.
    QTRY_VERIFY(Markup().contains("second go on"));
}

TEST_F(WindowWorkTest, SaveRightAfterTheRendererEndsWritesTheWorkWithoutCannotCreate)
{
    Type("unsaved work");
    QTRY_VERIFY(form_->KeptMarkup().contains("unsaved work"));
    MessageBoxRecorder boxes;
    KillRenderer(false);
    // Saving while the page is still being rebuilt must raise no message box and must still write
    // the typed text.
    ASSERT_TRUE(form_->SaveBtnClick());
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(state_.DocumentPath)).contains("unsaved work"));
}

TEST_F(WindowWorkTest, UndoAfterInsertTableKeepsTheTypedText)
{
    Type("typed text");
    Key(Qt::Key_Return);
    QTRY_VERIFY(Markup().contains("typed text"));
    form_->InsertTableBtn->trigger();
    // Inserts a table with the panel's current settings.
    form_->InsertTable->TBXSubmenuItem3()->trigger();
    QTRY_VERIFY(Markup().contains("<table"));
    // The menu action is found by object name, so both the menu path and the toolbar buttons below
    // are exercised.
    form_->findChild<QAction*>("MenuUndo")->trigger();
    QTRY_VERIFY(!Markup().contains("<table"));
    EXPECT_TRUE(Markup().contains("typed text")) << Markup().toStdString();
    ASSERT_TRUE(form_->SaveBtnClick());
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(state_.DocumentPath)).contains("typed text"));

    // Redo brings the table back; a second undo then takes the table, never the text.
    form_->RedoBtn->trigger();
    QTRY_VERIFY(Markup().contains("<table"));
    // After redo, the first undo removes the table again; the second must not bring it back.
    form_->UndoBtn->trigger();
    form_->UndoBtn->trigger();
    EXPECT_FALSE(Markup().contains("<table"));
}

// ---- Pasted mark-up ----------------------------------------------------------------------------

class PasteTest : public html_test::EngineFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp only returns from that function, so the check stops
        // this SetUp from going on.
        EngineFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Binds the edit commands to this engine and state.
        edit_.Bind(engine_.get(), &state_);
        Fill("<p id=\"p\">start</p>");
        view_.setFocus();
        Call("focus");
        // Offset 5 is the end of "start", where the paste tests expect text to land.
        Call("setCaret", {Uid("#p"), 5});
    }

    html::CallState state_;
    html::EditCommands edit_;
};

TEST_F(PasteTest, CleaningDropsWhatWouldFetchRunOrRestyleAndOfficeLeftovers)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<p>a</p><link rel=\"stylesheet\" href=\"http://x/l.css\"><style>p{color:red}</style>", "<p>a</p>"},
        {"<meta charset=\"utf-8\"><base href=\"http://x/\"><b>b</b>", "<b>b</b>"},
        {"<p onclick=\"x()\" onmouseover=\"y()\">c</p><script>z()</script>", "<p>c</p>"},
        {"<a href=\"javascript:alert(1)\">d</a>", "<a>d</a>"},
        {"<p class=\"MsoNormal\" style=\"mso-margin-top-alt:auto;color:red\">e<o:p></o:p></p>",
         "<p style=\"color:red\">e</p>"},
        {"<!--[if gte mso 9]><xml><o:OfficeDocumentSettings></o:OfficeDocumentSettings></xml><![endif]--><p>f</p>",
         "<p>f</p>"},
        {"<html><body>before<!--StartFragment--><i>g</i><!--EndFragment-->after</body></html>", "<i>g</i>"},
        {"<p style=\"mso-list:l0 level1 lfo1\">h</p>", "<p>h</p>"},
        {"<table><tr><td>i</td></tr></table>", "<table><tbody><tr><td>i</td></tr></tbody></table>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("cleanPastedHtml", {QString::fromUtf8(c.in)}).toString(), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(PasteTest, APastedStyleSheetNeitherEndsTheRendererNorEntersTheDocument)
{
    // Allocated with new because the clipboard takes ownership of the mime data it is given.
    auto* data = new QMimeData;
    data->setHtml("<p>a</p><link rel=\"stylesheet\" href=\"http://127.0.0.1:9/l.css\"><style>p{color:red}</style>");
    data->setText("a");
    QGuiApplication::clipboard()->setMimeData(data);
    edit_.PasteBtnClick();
    QTRY_VERIFY(Markup().contains("<p>a</p>"));
    // A pause so that a renderer ending after the paste would be seen by RendererEnded.
    QTest::qWait(300);
    EXPECT_FALSE(engine_->RendererEnded());
    const QString markup = Markup();
    EXPECT_FALSE(markup.contains("<style")) << markup.toStdString();
    EXPECT_FALSE(markup.contains("<link")) << markup.toStdString();
    // The paste is one undo step.
    Call("undo");
    EXPECT_EQ(Markup(), "<p id=\"p\">start</p>");
}

TEST_F(PasteTest, PasteAsPlainTextPutsInTheTextOnly)
{
    auto* data = new QMimeData;
    data->setHtml("<b>bold</b>");
    data->setText("plain <b>");
    QGuiApplication::clipboard()->setMimeData(data);
    edit_.PastePlainTextClick();
    // Only the text flavour is used: "<b>" is escaped and appended after "start".
    EXPECT_EQ(Markup(), "<p id=\"p\">startplain &lt;b&gt;</p>");
}

// ---- One undo history --------------------------------------------------------------------------

class UndoTest : public html_test::EngineFixture {
protected:
    void Type(const QString& text)
    {
        QTest::keyClicks(Input(), text);
        QTest::qWait(100);
    }
};

// For each command, typing "x", then the command, then typing "y" must give three separate steps.
// Three undos walk back to the loaded markup, and three redos walk forward again. If the command
// merged with either typing, one of the compared snapshots would never appear.
TEST_F(UndoTest, EachTableCommandIsOneStepBetweenRunsOfTyping)
{
    using Command = std::function<void(html::Engine&)>;
    const struct {
        const char* name;
        Command run;
    } commands[] = {
        {"insert row", [](html::Engine& e) { html::InsertRow(e, true); }},
        {"delete row", [](html::Engine& e) { html::DeleteRow(e); }},
        {"insert column", [](html::Engine& e) { html::InsertColumn(e, true); }},
        {"delete column", [](html::Engine& e) { html::DeleteColumn(e); }},
        {"insert cell", [](html::Engine& e) { html::InsertCell(e, true); }},
        {"delete cell", [](html::Engine& e) { html::DeleteCell(e); }},
        {"merge cells", [](html::Engine& e) { html::MergeCells(e); }},
        {"split cell", [](html::Engine& e) { html::SplitCell(e, true); }},
        {"cell properties", [](html::Engine& e) { html::UpdateCaretCell(e, {{"bgcolor", "#FF0000"}}); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        Fill("<p>lead</p><table border=\"1\"><tbody><tr><td id=\"a\">a1</td><td>b1</td></tr>"
             "<tr><td>a2</td><td>b2</td></tr></tbody></table>");
        const QString start = Markup();
        view_.setFocus();
        Call("focus");
        // Offset 2 is the end of "a1", the first cell's text.
        Call("setCaret", {Uid("#a"), 2});
        Type("x");
        const QString typed = Markup();
        // Each stage must change the markup, so every undo comparison below is meaningful.
        ASSERT_NE(typed, start);
        c.run(*engine_);
        const QString changed = Markup();
        ASSERT_NE(changed, typed);
        Type("y");
        const QString last = Markup();

        ASSERT_TRUE(Call("undo").toBool());
        EXPECT_EQ(Markup(), changed);
        ASSERT_TRUE(Call("undo").toBool());
        EXPECT_EQ(Markup(), typed);
        ASSERT_TRUE(Call("undo").toBool());
        EXPECT_EQ(Markup(), start);
        // A fourth undo fails: loading the document with Fill is not itself a step.
        EXPECT_FALSE(Call("undo").toBool()) << "the loaded document is where the history begins";

        for (const QString& expected : {typed, changed, last}) {
            ASSERT_TRUE(Call("redo").toBool());
            EXPECT_EQ(Markup(), expected);
        }
    }
}

// Commands called straight through the engine on the selected "word"; each must be undone by one
// undo and restored by one redo.
TEST_F(UndoTest, PicturesLinksAnchorsAndFormattingAreStepsToo)
{
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"picture", [this] { Call("insertPicture", {"x.png", QVariantList{}}); }},
        {"link", [this] { Call("createHyperlink", {"http://example.com/"}); }},
        {"anchor", [this] { Call("insertNamedAnchor", {"top"}); }},
        {"bold", [this] { Call("execCommand", {"Bold"}); }},
        {"attribute", [this] { Call("setElementAttribute", {Uid("#w"), "title", "t"}); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        Fill("<p>one <span id=\"w\">word</span> two</p>");
        const QString start = Markup();
        view_.setFocus();
        Call("focus");
        Call("selectText", {Uid("#w")});
        c.run();
        const QString changed = Markup();
        ASSERT_NE(changed, start);
        ASSERT_TRUE(Call("undo").toBool());
        EXPECT_EQ(Markup(), start);
        ASSERT_TRUE(Call("redo").toBool());
        EXPECT_EQ(Markup(), changed);
    }
}

}  // namespace

namespace {

TEST_F(WindowWorkTest, TypingGoesOnInThePageAfterInsertTable)
{
    Type("before");
    form_->InsertTableBtn->trigger();
    // Focus is moved into the rows box first, so the test shows that focus goes back to the page
    // after the insert.
    form_->InsertTable->TableRowsNum()->setFocus();
    QTRY_VERIFY(form_->InsertTable->TableRowsNum()->hasFocus());
    form_->InsertTable->TBXSubmenuItem3()->trigger();
    QTRY_VERIFY(InputOf(form_->editor)->hasFocus());
    Type("after");
    QTRY_VERIFY(Markup().contains("after"));
}

}  // namespace

namespace {

TEST_F(WindowWorkTest, TheFontBoxNamesAnInstalledFaceAtStart)
{
    Type("text");
    const QStringList installed = html::FormattingToolbar::InstalledFontNames();
    // Waits for the box to show a face, then checks it against the installed font names, ignoring
    // case.
    QTRY_VERIFY(!form_->FormattingToolbar->FontName()->currentText().isEmpty());
    EXPECT_TRUE(installed.contains(form_->FormattingToolbar->FontName()->currentText(), Qt::CaseInsensitive))
        << form_->FormattingToolbar->FontName()->currentText().toStdString();
}

}  // namespace

namespace {

TEST_F(WindowWorkTest, EveryStandardButtonShowsAPictureOfItsOwn)
{
    QSet<QByteArray> pictures;
    int buttons = 0;
    for (QAction* action : form_->StandardToolbar->actions()) {
        if (action->isSeparator())
            continue;
        ++buttons;
        // Each 16 by 16 pixmap is converted to one pixel format, so equal pictures give equal
        // bytes. The set reaches the button count only if every picture differs.
        ASSERT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        const QImage image = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), buttons);
}

}  // namespace

namespace {

TEST_F(WindowWorkTest, TheContextMenuOffersWhatAppliesWhereTheCaretIs)
{
    const auto names = [this] {
        QStringList list;
        // A null action is a separator and is listed as "-".
        for (QAction* action : form_->ContextMenuActions())
            list << (action ? action->objectName() : QStringLiteral("-"));
        return list;
    };
    const QStringList clipboard{"CutBtn", "CopyBtn", "PasteBtn", "MenuPastePlainText"};
    // With the caret in plain text only the four clipboard entries are offered.
    EXPECT_EQ(names(), clipboard);

    Engine().Call("setInnerHtml", {"<table><tbody><tr><td>cell <a href=\"http://example.com/\">link</a></td></tr></tbody></table>"});
    Engine().Call("focus");
    // The path counts child indexes: table, tbody, row, cell, the cell's second child (the link),
    // then the link's text. Offset 2 falls inside "link".
    Engine().Call("setCaretPath", {QVariantMap{{"start", QVariantList{0, 0, 0, 0, 1, 0}}, {"startOffset", 2}}});
    const QStringList inLinkInCell = names();
    // The clipboard entries still come first, followed by the table and link entries; the picture
    // entry is not offered.
    EXPECT_EQ(inLinkInCell.mid(0, 4), clipboard);
    EXPECT_TRUE(inLinkInCell.contains("InsertRowBtn"));
    EXPECT_TRUE(inLinkInCell.contains("MergeBtn"));
    EXPECT_TRUE(inLinkInCell.contains("HyperlinkBtn"));
    EXPECT_FALSE(inLinkInCell.contains("ImageBtn"));
}

}  // namespace

namespace {

// ---- A picture from the web, fetched while the user works on -----------------------------------

// Holds every request until told to answer; keeps apart the editor's own downloads from the page's
// requests for the pictures it shows (the browser names itself "Chrome").
class HoldingServer {
public:
    HoldingServer()
    {
        // Listens on the loopback address at a free port chosen by the system.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Parented to the server, so sockets are destroyed with it.
                socket->setParent(&server_);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // Requests without "Chrome/" count as the editor's downloads. The path is the
                    // second space-separated token of the request line: "GET /a.png HTTP/1.1"
                    // gives "/a.png".
                    if (!request.contains("Chrome/"))
                        downloads_.append(QString::fromLatin1(request.split(' ').value(1)));
                    // Every socket is held unanswered, whoever sent the request.
                    held_.append(socket);
                });
            }
        });
    }

    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    // The paths the editor itself asked for, in order.
    const QStringList& Downloads() const { return downloads_; }

    // Answers every request still held, with status and body.
    void Answer(int status, const QByteArray& body)
    {
        // std::exchange empties the held list while looping over its old contents. A QPointer that
        // has become null, or a socket no longer connected, is skipped.
        for (const QPointer<QTcpSocket>& socket : std::exchange(held_, {})) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            // A single response, with a length and "Connection: close", is written and the socket
            // is then closed, whatever was requested.
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: image/png\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        }
    }

private:
    QTcpServer server_;
    QStringList downloads_;
    QList<QPointer<QTcpSocket>> held_;
};


// The window fixture with the image panel open and two pictures whose sources point at the holding
// server.
class PictureDownloadTest : public WindowWorkTest {
protected:
    void SetUp() override
    {
        WindowWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        // Adds the engine probes the window fixture lacks.
        html_test::AddProbes(Engine());
        if (form_->ImagePanel->isHidden())
            form_->ImageBtn->trigger();
        ASSERT_FALSE(form_->ImagePanel->isHidden());
        html::SetInnerHtml(Engine(), QString("<p id=\"p\">text</p><p><img id=\"a\" src=\"%1\"><img id=\"b\" src=\"%2\"></p>")
                                         .arg(server_.Url("/a.png"), server_.Url("/b.png")));
    }

    // Own helpers, because the window fixture has no uid, selection or source helpers of its own.
    QString Uid(const QString& selector) { return Engine().Call("elementsBySelector", {selector}).toList().value(0).toString(); }
    void Select(const QString& selector) { Engine().Call("selectControls", {QVariant(QVariantList{Uid(selector)})}); }
    QString Source(const QString& selector) { return html::CleanUrl(html::ElementAttribute(Engine(), Uid(selector), "src")); }
    void TypeInParagraph(const QString& text)
    {
        // Offset 4 is the end of "text", so typed text follows it.
        Engine().Call("setCaret", {Uid("#p"), 4});
        form_->editor->setFocus();
        Type(text);
    }

    HoldingServer server_;
};

TEST_F(PictureDownloadTest, TheWindowGoesOnWhileAPictureDownloadsAndThePictureTakesItsPlaceWhenItArrives)
{
    Select("#a");
    // Selecting the picture makes the editor ask for it, and the request stays held.
    QTRY_COMPARE(server_.Downloads(), QStringList{"/a.png"});
    // The download hangs; the panel shows the address, and typing reaches the page meanwhile.
    QTRY_COMPARE(form_->ImagePanel->PictureFile(), server_.Url("/a.png"));
    TypeInParagraph(" typed");
    QTRY_VERIFY(Markup().contains("text typed"));
    EXPECT_EQ(Source("#a"), server_.Url("/a.png"));

    // Once the picture arrives, its src points at the copy in the work folder, which holds the
    // same bytes, and the panel shows that copy.
    server_.Answer(200, testing_support::SmallPngBytes());
    const QString local = work_.Path() + "a.png";
    QTRY_COMPARE(Source("#a"), local);
    EXPECT_EQ(ReadBytes(local), testing_support::SmallPngBytes());
    EXPECT_EQ(form_->ImagePanel->PictureFile(), local);
}

TEST_F(PictureDownloadTest, ANewerPictureSupersedesThePendingOneAndAFailedDownloadKeepsTheAddress)
{
    Select("#a");
    QTRY_COMPARE(server_.Downloads(), QStringList{"/a.png"});
    // Selecting the second picture while the first is pending starts a second download.
    Select("#b");
    QTRY_COMPARE(server_.Downloads(), (QStringList{"/a.png", "/b.png"}));
    QTRY_COMPARE(form_->ImagePanel->PictureFile(), server_.Url("/b.png"));
    // The first download is abandoned: its name in the work folder is free again.
    EXPECT_FALSE(QFileInfo::exists(work_.Path() + "a.png"));

    // The 404 goes to every held request, and the failed download must leave no file behind.
    server_.Answer(404, "missing");
    QTRY_VERIFY(!QFileInfo::exists(work_.Path() + "b.png"));
    // A pause so that a late change to either source or to the panel would be seen.
    QTest::qWait(300);
    // Both pictures keep their web addresses, and the panel keeps the address of the last one
    // chosen.
    EXPECT_EQ(Source("#a"), server_.Url("/a.png"));
    EXPECT_EQ(Source("#b"), server_.Url("/b.png"));
    EXPECT_EQ(form_->ImagePanel->PictureFile(), server_.Url("/b.png"));
}

TEST_F(PictureDownloadTest, TheEditorClosesWhileAPictureHangs)
{
    Select("#a");
    QTRY_COMPARE(server_.Downloads(), QStringList{"/a.png"});
    // The close is confirmed first, then the form is closed and destroyed with the request still
    // held.
    state_.CloseConfirmed = true;
    form_->close();
    form_.reset();
    // Nothing is left behind for the abandoned download.
    EXPECT_FALSE(QFileInfo::exists(work_.Path() + "a.png"));
}

// ---- The undo history across a renderer that ended ---------------------------------------------

TEST_F(WindowWorkTest, UndoGoesOnAfterTheRendererEnded)
{
    Type("first words");
    Key(Qt::Key_Return);
    Type("second");
    QTRY_VERIFY(form_->KeptMarkup().contains("second"));
    QTest::qWait(300);
    // The renderer is killed only after the kept copy holds "second".
    KillRenderer();
    ASSERT_TRUE(Engine().IsReady());
    ASSERT_TRUE(Markup().contains("second"));

    form_->activateWindow();
    QTRY_VERIFY(InputOf(form_->editor)->hasFocus());
    // Each undo takes back one step of what was done before the renderer ended, newest first.
    Key(Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(!Markup().contains("second"));
    EXPECT_TRUE(Markup().contains("first words")) << Markup().toStdString();
    form_->RedoBtn->trigger();
    QTRY_VERIFY(Markup().contains("second"));
    EXPECT_TRUE(Markup().contains("first words")) << Markup().toStdString();
    // And back to the empty document the work began with, never further.
    for (int i = 0; i < 6; ++i)
        form_->UndoBtn->trigger();
    QTRY_VERIFY(!Markup().contains("first"));
    form_->RedoBtn->trigger();
    QTRY_VERIFY(Markup().contains("first words"));
}

}  // namespace
