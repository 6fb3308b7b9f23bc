// Loading and saving the fragment through a real engine: the normalised file, tables without their
// guide markers, pictures and linked pages brought into the work folder (copied, or downloaded from
// a small HTTP server on 127.0.0.1), and the failures that must end quietly without losing a file.

#include "common/error.h"
#include "engine_fixture.h"
#include "html/document_files.h"
#include "html/document_io.h"
#include "html/dom_helpers.h"
#include "html/download.h"
#include "support/qt_printers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cerrno>
#include <cstring>

namespace {

// Returns the marker <missing> when the file cannot be read, so a comparison with expected bytes
// fails and shows why instead of matching an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The ASSERT returns only from WriteAll; the test goes on with the file unwritten.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Answers every request with one fixed response, or, when silent, accepts and never answers.
class TinyHttpServer : public QTcpServer {
public:
    // Listens on the loopback address with a port the system picks. Each accepted socket is
    // reparented to the server, so it lives until the server is destroyed. A chunk starting with
    // GET records its path; the bytes of all connections go into the single request_ buffer, so
    // once a blank line has arrived in it, every later chunk is answered at once. When silent,
    // paths are still recorded but nothing is ever written.
    explicit TinyHttpServer(QByteArray body, int status = 200, bool silent = false)
        : body_(std::move(body)), status_(status), silent_(silent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray chunk = socket->readAll();
                    if (chunk.startsWith("GET "))
                        paths_.append(QString::fromLatin1(chunk.split(' ').value(1)));
                    request_ += chunk;
                    if (silent_ || !request_.contains("\r\n\r\n"))
                        return;
                    ++answered_;
                    // The reply is the same for every path: the given status, a GIF content type,
                    // the body's exact length and Connection: close, after which the socket is
                    // closed.
                    socket->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: image/gif\r\n"
                                  "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n"
                                  + body_);
                    socket->disconnectFromHost();
                });
            }
        });
        // Callers check isListening, since the tests cannot run if no port was bound.
        listen(QHostAddress::LocalHost);
    }

    QString Url(const QString& path) const
    {
        // serverPort is known only after listen, so the address is built on each call.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // Counts replies written, one for each chunk answered.
    int answered() const { return answered_; }
    QStringList paths() const { return paths_; }

private:
    QByteArray body_;
    int status_;
    bool silent_;
    QByteArray request_;
    QStringList paths_;
    int answered_ = 0;
};


// Builds on WorkFolderFixture's engine_ and state_; LoadAndSave runs a write, a load and a save in
// that order.
class DocumentIoTest : public html_test::WorkFolderFixture {
protected:
    void SetUp() override
    {
        WorkFolderFixture::SetUp();
        // Editing runs with borders shown, so the page holds table guides that a save must leave
        // out.
        state_.ShowBorders = true;
    }

    // Writes the fragment file, loads it as the window does when the page completes, saves it.
    QByteArray LoadAndSave(const QByteArray& fragment)
    {
        // EXPECT rather than ASSERT, so after a failed load or save the caller still gets whatever
        // the file holds to compare.
        WriteAll(state_.DocumentPath, fragment);
        EXPECT_TRUE(html::LoadDocument(*engine_, state_));
        EXPECT_NO_THROW(html::SaveDocument(*engine_, state_));
        return ReadAll(state_.DocumentPath);
    }
};

TEST_F(DocumentIoTest, AFragmentIsSavedAsNormalisedMarkupEndingInCrLf)
{
    EXPECT_EQ(LoadAndSave("<P>Hello <STRONG>big</STRONG> <EM>new</EM> <STRIKE>old</STRIKE> world</P>\r\n"),
              QByteArray("<p>Hello <b>big</b> <i>new</i> <s>old</s> world</p>\r\n"));
}

TEST_F(DocumentIoTest, LinesEndedByCrLfCrOrLfStayTheSameLinesSaveAfterSave)
{
    const QByteArray expected("<p>one</p>\r\n<p>two</p>\r\n<p>three</p>\r\n");
    // The second and third calls feed the saved file back in; once every line end is CR LF the
    // result must not change.
    EXPECT_EQ(LoadAndSave("<p>one</p>\r\n<p>two</p>\r<p>three</p>\n"), expected);
    EXPECT_EQ(LoadAndSave(ReadAll(state_.DocumentPath)), expected);
    EXPECT_EQ(LoadAndSave(ReadAll(state_.DocumentPath)), expected);
}

TEST_F(DocumentIoTest, ATableKeepsItsAttributesAndNoGuideMarker)
{
    // The attributes and the &nbsp; must come back exactly as loaded.
    const QByteArray table(
        "<table cellpadding=\"2\" cellspacing=\"0\" border=\"0\" width=\"100%\"><tbody><tr><td width=\"50%\">&nbsp;</td>"
        "<td bgcolor=\"#FF0000\" valign=\"top\">x</td></tr></tbody></table>\r\n");
    WriteAll(state_.DocumentPath, table);
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    // The guides are on while editing...
    EXPECT_EQ(Call("guideOf", {Uid("table")}).toString(), "table");
    EXPECT_EQ(Call("guideOf", {Uid("td")}).toString(), "cell");
    // ...and never in the file.
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    EXPECT_EQ(ReadAll(state_.DocumentPath), table);
}

TEST_F(DocumentIoTest, PicturesAndPagesElsewhereAreCopiedIntoTheWorkFolderOnce)
{
    const QByteArray picture = testing_support::SmallPngBytes();
    WriteAll(other_ + "pic.png", picture);
    WriteAll(other_ + "page.html", "<p>linked</p>");
    WriteAll(work_ + "pic.png", "another picture already here");
    WriteAll(work_ + "here.png", "in the work folder");
    // pic.png clashes with a different pic.png in the work folder and is copied as pic[1].png;
    // here.png is relative and already in the work folder, so it only gains its full path;
    // page.html is copied under its own name; the anchor, mailto and http links stay.
    const QByteArray fragment = "<p><a href=\"" + other_.toUtf8() + "page.html\">page</a> <img src=\"" + other_.toUtf8()
                                + "pic.png\"> <img src=\"here.png\"> <a href=\"#top\">top</a> "
                                  "<a href=\"mailto:a@example.com\">mail</a> <a href=\"http://example.com/x.html\">web</a>"
                                  " <a name=\"top\">anchor</a></p>\r\n";
    const QByteArray expected = "<p><a href=\"" + work_.toUtf8() + "page.html\">page</a> <img src=\"" + work_.toUtf8()
                                + "pic[1].png\"> <img src=\"" + work_.toUtf8()
                                + "here.png\"> <a href=\"#top\">top</a> <a href=\"mailto:a@example.com\">mail</a> "
                                  "<a href=\"http://example.com/x.html\">web</a> <a name=\"top\">anchor</a></p>\r\n";
    EXPECT_EQ(LoadAndSave(fragment), expected);
    EXPECT_EQ(ReadAll(work_ + "pic[1].png"), picture);
    EXPECT_EQ(ReadAll(work_ + "page.html"), "<p>linked</p>");
    // Neither the clashing work file nor the source picture may change.
    EXPECT_EQ(ReadAll(work_ + "pic.png"), "another picture already here");
    EXPECT_EQ(ReadAll(other_ + "pic.png"), picture);

    // A second save finds everything in the work folder already.
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    EXPECT_EQ(ReadAll(state_.DocumentPath), expected);
    // A second save that did not recognise the work copies would have counted up to pic[2].png and
    // page[1].html.
    EXPECT_FALSE(QFileInfo::exists(work_ + "pic[2].png"));
    EXPECT_FALSE(QFileInfo::exists(work_ + "page[1].html"));
}

TEST_F(DocumentIoTest, APageCopiedBesideANewDocumentNeverTakesTheDocumentsName)
{
    // The new document has its name but no file yet: a linked page of the same name must not
    // become the document, nor the document overwrite the copy.
    state_.DocumentPath = work_ + "New Text.html";
    WriteAll(other_ + "New Text.html", "<p>the other page</p>");
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    Fill("<a href=\"" + other_ + "New Text.html\">other</a>");
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    // The copy counts up to New Text[1].html because the document path is taken before its file
    // exists, and the document keeps its own name.
    EXPECT_EQ(ReadAll(state_.DocumentPath), "<a href=\"" + work_.toUtf8() + "New Text[1].html\">other</a>\r\n");
    EXPECT_EQ(ReadAll(work_ + "New Text[1].html"), "<p>the other page</p>");
}

TEST_F(DocumentIoTest, ADamagedEscapeEndsOnlyItsPassAndTheSaveGoesOn)
{
    WriteAll(other_ + "a.html", "a");
    WriteAll(other_ + "c.html", "c");
    WriteAll(other_ + "p.png", testing_support::SmallPngBytes());
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    // b%zz.html holds an escape that is not hexadecimal. The link pass stops there: a.html, before
    // it, is copied, while c.html, after it, keeps its address and is not copied. The picture pass
    // runs on its own and still copies p.png.
    Fill("<a href=\"" + other_ + "a.html\">a</a><a href=\"" + other_ + "b%zz.html\">b</a><a href=\"" + other_
         + "c.html\">c</a><img src=\"" + other_ + "p.png\">");
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    const QString saved = QString::fromUtf8(ReadAll(state_.DocumentPath));
    EXPECT_TRUE(saved.contains("href=\"" + work_ + "a.html\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("href=\"" + other_ + "c.html\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("src=\"" + work_ + "p.png\"")) << saved.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work_ + "c.html"));
}

TEST_F(DocumentIoTest, ARemotePictureIsDownloadedUnderAFreeName)
{
    TinyHttpServer server("GIF89a remote picture");
    ASSERT_TRUE(server.isListening());
    // logo.gif is taken, so the download lands in logo[1].gif and the existing file stays.
    WriteAll(work_ + "logo.gif", "taken");
    Fill("<img src=\"" + server.Url("/img/logo.gif") + "\">");
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    EXPECT_EQ(ReadAll(work_ + "logo[1].gif"), "GIF89a remote picture");
    EXPECT_EQ(ReadAll(work_ + "logo.gif"), "taken");
    EXPECT_EQ(ReadAll(state_.DocumentPath), "<img src=\"" + work_.toUtf8() + "logo[1].gif\">\r\n");
    // A remote link is never fetched.
    Fill("<a href=\"" + server.Url("/page.html") + "\">x</a>");
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    // The server's recorded paths show every request it saw; /page.html must not be among them.
    EXPECT_FALSE(server.paths().contains("/page.html"));
}

TEST_F(DocumentIoTest, AServerThatNeverAnswersIsAbandonedAfterTheTimeOut)
{
    TinyHttpServer server("", 200, true);
    ASSERT_TRUE(server.isListening());
    Fill("<img src=\"" + server.Url("/slow.gif") + "\">");
    // The third argument is a time-out of 300 milliseconds; the silent server keeps the connection
    // open without replying.
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_, 300));
    EXPECT_FALSE(QFileInfo::exists(work_ + "slow.gif"));
    // A picture that did not arrive keeps its address, and no empty file is left behind.
    EXPECT_EQ(ReadAll(state_.DocumentPath), "<img src=\"" + server.Url("/slow.gif").toUtf8() + "\">\r\n");
}

TEST_F(DocumentIoTest, AFailedDownloadWritesNothing)
{
    TinyHttpServer missing("not found", 404);
    // A 404 reply and a file: URL both give false, and neither leaves a file at the target.
    EXPECT_FALSE(html::DownloadToFile(QUrl(missing.Url("/x.gif")), work_ + "x.gif", 5000));
    EXPECT_FALSE(QFileInfo::exists(work_ + "x.gif"));
    EXPECT_FALSE(html::DownloadToFile(QUrl("file:///etc/hostname"), work_ + "y.gif", 5000));
    EXPECT_FALSE(QFileInfo::exists(work_ + "y.gif"));
    TinyHttpServer ok("bytes");
    // A 200 reply writes exactly the body bytes.
    EXPECT_TRUE(html::DownloadToFile(QUrl(ok.Url("/z.gif")), work_ + "z.gif", 5000));
    EXPECT_EQ(ReadAll(work_ + "z.gif"), "bytes");
}

TEST_F(DocumentIoTest, PicturesHeldInTheMarkupStayAsTheyAre)
{
    // data: and tel: addresses name no file to gather, so the save keeps them as they are.
    Fill("<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"><a href=\"tel:+123\">call</a>");
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    EXPECT_EQ(ReadAll(state_.DocumentPath),
              "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"><a href=\"tel:+123\">call</a>\r\n");
}

TEST_F(DocumentIoTest, AMissingDocumentStartsEmptyAndTheFirstSaveCreatesIt)
{
    // With no document file on disk the load still succeeds, with empty markup.
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    EXPECT_EQ(Markup(), "");
    Fill("<p>new</p>");
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    EXPECT_EQ(ReadAll(state_.DocumentPath), "<p>new</p>\r\n");
}

TEST_F(DocumentIoTest, AnUnreadableDocumentIsReportedAndNeverReplaced)
{
    // A folder stands where the document should be: loading fails, saving throws, and the folder
    // survives.
    state_.DocumentPath = work_ + "folder.html";
    ASSERT_TRUE(QDir().mkpath(state_.DocumentPath));
    EXPECT_FALSE(html::LoadDocument(*engine_, state_));
    EXPECT_THROW(html::SaveDocument(*engine_, state_), common::Error);
    EXPECT_TRUE(QFileInfo(state_.DocumentPath).isDir());
}

// A save that cannot write the file says which file, followed by the operating system's reason,
// and leaves the place as it was.
TEST_F(DocumentIoTest, AnUnwritableSaveFailsWithTheReason)
{
    WriteAll(work_ + "plain.txt", "a file, not a folder");
    ASSERT_TRUE(QDir().mkpath(work_ + "folder.html"));
    // Expected reasons are the system's texts for ENOTDIR and ENOENT from strerror, read in the
    // local encoding.
    const struct {
        QString path;
        QString reason;  // empty: any reason the system gives
    } cases[] = {
        {work_ + "plain.txt/doc.html", QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        {work_ + "no such folder/doc.html", QString::fromLocal8Bit(std::strerror(ENOENT))},
        {work_ + "folder.html", QString()},
    };
    Fill("<p>work</p>");
    for (const auto& c : cases) {
        state_.DocumentPath = c.path;
        try {
            html::SaveDocument(*engine_, state_);
            ADD_FAILURE() << "saved " << c.path.toStdString();
        } catch (const common::Error& e) {
            // The message begins with the path and a period; what follows is the reason.
            const QString prefix = "Cannot create file " + c.path + ". ";
            EXPECT_TRUE(e.text().startsWith(prefix)) << e.text().toStdString();
            const QString reason = e.text().mid(prefix.size());
            if (c.reason.isEmpty())
                EXPECT_FALSE(reason.trimmed().isEmpty()) << e.text().toStdString();
            else
                EXPECT_EQ(reason, c.reason) << c.path.toStdString();
        }
    }
    // Afterwards none of the three places was created or replaced.
    EXPECT_EQ(ReadAll(work_ + "plain.txt"), "a file, not a folder");
    EXPECT_FALSE(QFileInfo::exists(work_ + "no such folder"));
    EXPECT_TRUE(QFileInfo(work_ + "folder.html").isDir());
}

TEST_F(DocumentIoTest, AMarkupTheEngineCannotGiveIsNotSavedAndTheReasonIsTold)
{
    QWebEngineView view;
    // An engine on a view with no page: the markup cannot be obtained, so the save throws and no
    // document file appears.
    html::Engine unloaded(&view);
    try {
        html::SaveDocument(unloaded, state_);
        ADD_FAILURE() << "saved without a page";
    } catch (const common::Error& e) {
        EXPECT_EQ(e.text(), "Cannot create file " + state_.DocumentPath + ". The editing page is not ready");
    }
    EXPECT_FALSE(QFileInfo::exists(state_.DocumentPath));
}

TEST_F(DocumentIoTest, RelativePicturesDisplayFromTheWorkFolder)
{
    // A real picture: a one-pixel GIF.
    WriteAll(work_ + "dot.gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    WriteAll(state_.DocumentPath, "<img id=\"dot\" src=\"dot.gif\">\r\n");
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    const QString dot = Uid("#dot");
    bool loaded = false;
    // Polls up to 50 times 100 milliseconds, five seconds in all; dot.gif exists only in the work
    // folder, so it loads only if the relative address is resolved there.
    for (int i = 0; i < 50 && !loaded; ++i) {
        QTest::qWait(100);
        loaded = Call("pictureLoaded", {dot}).toBool();
    }
    EXPECT_TRUE(loaded);
}

TEST(CopyFileOverwriting, CopiesRegularFilesAndLeavesAFileCopiedOntoItself)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.txt";
    WriteAll(a, "content");
    // Source and target name the same file, also when written with /./; the call succeeds and the
    // content must survive.
    EXPECT_TRUE(html::CopyFileOverwriting(a, a));
    EXPECT_EQ(ReadAll(a), "content");
    EXPECT_TRUE(html::CopyFileOverwriting(a, dir.path() + "/./a.txt"));
    EXPECT_EQ(ReadAll(a), "content");
    WriteAll(dir.path() + "/b.txt", "old");
    EXPECT_TRUE(html::CopyFileOverwriting(a, dir.path() + "/b.txt"));
    EXPECT_EQ(ReadAll(dir.path() + "/b.txt"), "content");
    // A folder or a missing source gives false, and no target file appears.
    EXPECT_FALSE(html::CopyFileOverwriting(dir.path(), dir.path() + "/c.txt"));
    EXPECT_FALSE(html::CopyFileOverwriting(dir.path() + "/none", dir.path() + "/c.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/c.txt"));
}

}  // namespace

TEST_F(DocumentIoTest, Windows1252AndUtf8FragmentsComeBackByteForByte)
{
    // The first holds single Windows-1252 bytes above 7F, the second UTF-8 sequences of two, three
    // and four bytes; each must come back byte for byte, so the save writes in the encoding the
    // load found.
    const QByteArray fragments[] = {
        QByteArray("<p>caf\xe9 \xef \x80 \x93quoted\x94 end</p>\r\n<p>two</p>\r\n"),
        QByteArray("<p>caf\xc3\xa9 \xe2\x82\xac \xd0\x96 \xf0\x9f\x98\x80</p>\r\n"),
    };
    for (const QByteArray& fragment : fragments)
        EXPECT_EQ(LoadAndSave(fragment), fragment) << fragment.toHex().constData();
}

TEST_F(DocumentIoTest, ACharacterTypedIntoAWindows1252FragmentIsWrittenAsAReference)
{
    WriteAll(state_.DocumentPath, QByteArray("<p id=\"p\">\xe9</p>\r\n"));
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    // The caret goes after the é and a character with no Windows-1252 byte is pasted, so the save
    // writes it as &#1046; while é stays one byte.
    Call("setCaret", {Uid("#p"), 1});
    Call("pasteHTML", {QString::fromUtf16(u"\u0416")});
    ASSERT_NO_THROW(html::SaveDocument(*engine_, state_));
    EXPECT_EQ(ReadAll(state_.DocumentPath), QByteArray("<p id=\"p\">\xe9&#1046;</p>\r\n"));
    // Read again, the reference is the character.
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    EXPECT_TRUE(Markup().contains(QString::fromUtf16(u"\u0416")));
}

TEST_F(DocumentIoTest, ANulByteIsDroppedAndWhatFollowsKept)
{
    // The length 34 is given because the literal holds a NUL, which would otherwise end it after
    // "before".
    EXPECT_EQ(LoadAndSave(QByteArray("<p>before\0after</p>\r\n<p>next</p>\r\n", 34)),
              QByteArray("<p>beforeafter</p>\r\n<p>next</p>\r\n"));
}

TEST_F(DocumentIoTest, OnlyFilesOfTheKindTheirElementNeedsAreGatheredAndTheRestReported)
{
    // Each case saves one address. A real picture in a hidden folder, a non-picture named .png, a
    // link to a file of no known kind and a missing file are refused: the address stays in the
    // markup, and the single refused line starts with it and names the reason. real.png and
    // report.pdf are gathered into the work folder.
    const QString hidden = root_.path() + "/home/.ssh/";
    ASSERT_TRUE(QDir().mkpath(hidden));
    WriteAll(hidden + "id_rsa.png", testing_support::SmallPngBytes());
    WriteAll(hidden + "notes.txt", "secret");
    WriteAll(other_ + "fake.png", "this is no picture");
    WriteAll(other_ + "real.png", testing_support::SmallPngBytes());
    WriteAll(other_ + "hostname", "machine");
    WriteAll(other_ + "report.pdf", "%PDF-1.4");
    const struct {
        QString markup;
        QString keptAddress;  // empty: gathered
        const char* reason;
    } cases[] = {
        {"<img src=\"" + hidden + "id_rsa.png\">", hidden + "id_rsa.png", "hidden folder"},
        {"<a href=\"" + hidden + "notes.txt\">n</a>", hidden + "notes.txt", "hidden folder"},
        {"<img src=\"" + other_ + "fake.png\">", other_ + "fake.png", "not a picture"},
        {"<a href=\"" + other_ + "hostname\">h</a>", other_ + "hostname", "not a kind of file"},
        {"<img src=\"" + other_ + "missing.png\">", other_ + "missing.png", "no such file"},
        {"<img src=\"" + other_ + "real.png\">", "", ""},
        {"<a href=\"" + other_ + "report.pdf\">r</a>", "", ""},
    };
    ASSERT_TRUE(html::LoadDocument(*engine_, state_));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup.toStdString());
        Fill(c.markup);
        QStringList refused;
        // SaveDocument returns the refused addresses, one line each, rather than throwing.
        ASSERT_NO_THROW(refused = html::SaveDocument(*engine_, state_));
        const QString saved = QString::fromUtf8(ReadAll(state_.DocumentPath));
        if (c.keptAddress.isEmpty()) {
            EXPECT_TRUE(refused.isEmpty()) << refused.join("|").toStdString();
            EXPECT_TRUE(saved.contains(work_)) << saved.toStdString();
        } else {
            EXPECT_TRUE(saved.contains("\"" + c.keptAddress + "\"")) << saved.toStdString();
            ASSERT_EQ(refused.size(), 1);
            EXPECT_TRUE(refused[0].startsWith(c.keptAddress)) << refused[0].toStdString();
            EXPECT_TRUE(refused[0].contains(c.reason)) << refused[0].toStdString();
        }
    }
    // None of the refused files was copied.
    EXPECT_FALSE(QFileInfo::exists(work_ + "id_rsa.png"));
    EXPECT_FALSE(QFileInfo::exists(work_ + "notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(work_ + "fake.png"));
    EXPECT_FALSE(QFileInfo::exists(work_ + "hostname"));
}

TEST_F(DocumentIoTest, DownloadsRunTogetherAndACancelledOneKeepsItsAddress)
{
    TinyHttpServer quick("GIF89a quick");
    TinyHttpServer hanging("", 200, true);
    // Two pictures hang and one arrives at once, all fetched during one save.
    Fill("<img src=\"" + hanging.Url("/a.gif") + "\"><img src=\"" + hanging.Url("/b.gif") + "\"><img src=\"" +
         quick.Url("/c.gif") + "\">");
    // The quick download is done while the hanging ones are under way; then the user cancels. The
    // page itself asks the servers for its pictures too, so the servers' counts include its requests.
    QTimer cancel;
    bool cancelledByUser = false;
    // Every 20 milliseconds the timer looks for the save's modal progress dialog and presses
    // Escape once, when one download is done (value 1) and the hanging server has seen at least
    // two requests.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress && !cancelledByUser && progress->value() == 1 && hanging.paths().size() >= 2) {
            cancelledByUser = true;
            QTest::keyClick(progress, Qt::Key_Escape);
        }
    });
    cancel.start(20);
    QStringList refused;
    // A 60-second time-out, so within the test only the cancel can end the hanging downloads.
    ASSERT_NO_THROW(refused = html::SaveDocument(*engine_, state_, 60000));
    EXPECT_TRUE(cancelledByUser);
    EXPECT_EQ(ReadAll(state_.DocumentPath), "<img src=\"" + hanging.Url("/a.gif").toUtf8() + "\"><img src=\"" +
                                                hanging.Url("/b.gif").toUtf8() + "\"><img src=\"" + work_.toUtf8() +
                                                "c.gif\">\r\n");
    // One refused line per hanging picture; the quick one was gathered as c.gif.
    ASSERT_EQ(refused.size(), 2);
    // Ended by the cancel, not by the time-out.
    for (const QString& line : refused)
        EXPECT_TRUE(line.contains("cancelled")) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work_ + "a.gif"));
    EXPECT_EQ(ReadAll(work_ + "c.gif"), "GIF89a quick");
}
