// The html editor's file, URL, mark-up, colour and pixel rules as tables of cases, without an engine.

#include "common/error.h"
#include "html/document_files.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Creates the file, or empties an existing one, with one byte so its name counts as taken; the
// ASSERT returns only from Touch, so the caller goes on after a failed open.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(CleanUrl, TurnsEngineUrlsBackIntoPathsAndAnchors)
{
    // file: URLs become local paths and http ones keep their scheme, both with escapes decoded; a
    // res: URL of the editing page is cut down to its anchor; text that is not a URL passes
    // through as it is.
    const TextCase cases[] = {
        {"file:///home/My%20Site/page.html", "/home/My Site/page.html"},
        {"http://example.com/My%20Site/a/b.html", "http://example.com/My Site/a/b.html"},
        {"https://example.com/x.png", "https://example.com/x.png"},
        {"res:///opt/app/html.so/EDITOR#top", "#top"},
        {"res:///opt/My%20App/html.so/EDITOR#a%20b", "#a b"},
        // A decoded "%" never starts a new escape.
        {"a%2541b", "a%41b"},
        // Escaped bytes of one character come back as that character.
        {"file:///tmp/caf%C3%A9.png", "/tmp/caf\u00e9.png"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"/already/a/path.html", "/already/a/path.html"},
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(html::CleanUrl(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(CleanUrl, FailsOnAnEscapeThatIsNotHexadecimal)
{
    // Each holds a percent sign followed by a character that is not a hexadecimal digit, so
    // decoding throws common::Error instead of keeping the text.
    for (const char* url : {"file:///tmp/a%zzb.png", "%G1", "http://x/%2x"})
        EXPECT_THROW(html::CleanUrl(QString::fromLatin1(url)), common::Error) << url;
}

TEST(HexToInt, ReadsHexadecimalDigitsOnly)
{
    EXPECT_EQ(html::HexToInt("FF"), 255u);
    EXPECT_EQ(html::HexToInt("0a"), 10u);
    EXPECT_EQ(html::HexToInt("00FF00"), 0xFF00u);
    // Refused: empty text, non-digits, a trailing space, a 0x prefix and nine digits.
    for (const char* bad : {"", "zz", "1 ", "0x10", "123456789"})
        EXPECT_THROW(html::HexToInt(QString::fromLatin1(bad)), common::Error) << bad;
}

TEST(NormalizeMarkup, LowersTagsAndReplacesStrongEmStrike)
{
    // Each tag is handled on its own. Example: in <TD width="50%"> the percent sign is outside the
    // set a lowered tag may hold, so the opening tag keeps TD, while the bare closing </TD>
    // becomes </td>.
    const TextCase cases[] = {
        {"<P>Hello <STRONG>big</STRONG> <EM>new</EM> <STRIKE>old</STRIKE> world</P>",
         "<p>Hello <b>big</b> <i>new</i> <s>old</s> world</p>"},
        // Chromium's mark-up is lower case already.
        {"<p>Hello <strong>big</strong> <em>new</em> <strike>old</strike></p>",
         "<p>Hello <b>big</b> <i>new</i> <s>old</s></p>"},
        // Attribute names and values stay as they are.
        {"<TABLE border=\"1\" WIDTH=\"100\"><TBODY>", "<table border=\"1\" WIDTH=\"100\"><tbody>"},
        {"<IMG src=\"/a/B.PNG\" alt='X'>", "<img src=\"/a/B.PNG\" alt='X'>"},
        // A tag holding a character outside the set keeps its upper-case name; its closing tag is lowered.
        {"<TD width=\"50%\">x</TD>", "<TD width=\"50%\">x</td>"},
        {"<A href=\"http://x/?a=1&b=2\">y</A>", "<A href=\"http://x/?a=1&b=2\">y</a>"},
        {"<SPAN class=\"a_b\">z</SPAN>", "<SPAN class=\"a_b\">z</span>"},
        // With attributes strong/em/strike stay.
        {"<STRONG class=\"x\">a</STRONG>", "<strong class=\"x\">a</b>"},
        {"<BR><HR/>", "<br><hr/>"},
        {"no tags & < > here", "no tags & < > here"},
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(html::NormalizeMarkup(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(FragmentFileBytes, EndsInOneCrLfWithCrLfLineEnds)
{
    // Line breaks at the end collapse into one CR LF, a lone CR becomes CR LF, and empty input
    // still yields a single CR LF.
    const TextCase cases[] = {
        {"<P>a</P>\n<P>b</P>\n", "<p>a</p>\r\n<p>b</p>\r\n"},
        {"<p>a</p>\r\n\r\n\n", "<p>a</p>\r\n"},
        {"one\rtwo", "one\r\ntwo\r\n"},
        {"", "\r\n"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(html::FragmentFileBytes(QString::fromUtf8(c.input)), QByteArray(c.expected)) << c.input;
    // Non-ASCII text is written as UTF-8 bytes.
    EXPECT_EQ(html::FragmentFileBytes(QString::fromUtf8("caf\u00e9")), QByteArray("caf\xc3\xa9\r\n"));
}

TEST(WorkFileNameOf, IsAlwaysAPlainName)
{
    // The last part after a slash or backslash is kept; when that part is empty, . or .., the name
    // becomes file. A control character such as the tab is dropped, so b, tab, c.png gives bc.png.
    const TextCase cases[] = {
        {"/other/pic.png", "pic.png"},
        {"http://host/img/logo.gif", "logo.gif"},
        {"C:\\My Site\\page.html", "page.html"},
        {"http://host/", "file"},
        {"/other/..", "file"},
        {"/other/.", "file"},
        {"", "file"},
        {"/a/b\tc.png", "bc.png"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(html::WorkFileNameOf(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(UniqueWorkFileName, CountsUpWhileTheNameIsTaken)
{
    QTemporaryDir dir;
    const QString work = dir.path() + "/";
    // The counter goes in brackets before the last extension: pic.png, then pic[1].png, then
    // pic[2].png, each chosen only while the names before it exist.
    EXPECT_EQ(html::UniqueWorkFileName("/other/pic.png", work), work + "pic.png");
    Touch(work + "pic.png");
    EXPECT_EQ(html::UniqueWorkFileName("/other/pic.png", work), work + "pic[1].png");
    Touch(work + "pic[1].png");
    EXPECT_EQ(html::UniqueWorkFileName("/other/pic.png", work), work + "pic[2].png");

    EXPECT_EQ(html::UniqueWorkFileName("http://example.com/img/logo.gif", work), work + "logo.gif");
    // Without an extension the counter is added to the end of the whole name: README[1].
    EXPECT_EQ(html::UniqueWorkFileName("/x/README", work), work + "README");
    Touch(work + "README");
    EXPECT_EQ(html::UniqueWorkFileName("/x/README", work), work + "README[1]");
    EXPECT_EQ(html::UniqueWorkFileName("/x/archive.tar.gz", work), work + "archive.tar.gz");

    // A folder of that name is taken as well, and so is the document itself.
    ASSERT_TRUE(QDir(work).mkdir("pages.html"));
    EXPECT_EQ(html::UniqueWorkFileName("/other/pages.html", work), work + "pages[1].html");
    // The third argument is the document path, taken as occupied even though no file exists there
    // yet.
    EXPECT_EQ(html::UniqueWorkFileName("/other/New Text.html", work, work + "New Text.html"), work + "New Text[1].html");
}

TEST(WorkFolderAndDocument, DefaultsAndCreation)
{
    QTemporaryDir dir;
    const QString exe = dir.path() + "/app/";
    ASSERT_TRUE(QDir().mkpath(exe));

    // An empty folder setting means Temp/ under the program folder, and that folder is created.
    const QString work = html::GetWorkFolder(QString(), exe);
    EXPECT_EQ(work, exe + "Temp/");
    EXPECT_TRUE(QFileInfo(work).isDir());
    // An empty document setting gives New Text.html in the work folder, counting up as
    // UniqueWorkFileName does; a given path is returned as it is, whether or not it exists.
    EXPECT_EQ(html::GetDocumentPath(QString(), work), work + "New Text.html");
    Touch(work + "New Text.html");
    EXPECT_EQ(html::GetDocumentPath(QString(), work), work + "New Text[1].html");
    Touch(work + "New Text[1].html");
    EXPECT_EQ(html::GetDocumentPath(QString(), work), work + "New Text[2].html");
    EXPECT_EQ(html::GetDocumentPath("/some/doc.html", work), "/some/doc.html");

    // A folder without its final separator gets one; missing parents are created.
    const QString given = dir.path() + "/a/b/c";
    EXPECT_EQ(html::GetWorkFolder(given, exe), given + "/");
    EXPECT_TRUE(QFileInfo(given).isDir());
    EXPECT_EQ(html::GetWorkFolder(given + "/", exe), given + "/");
}

TEST(FolderPart, IsEverythingUpToTheLastSeparator)
{
    // The separator stays in the result, and a bare name has an empty folder part.
    EXPECT_EQ(html::FolderPart("/a/b/c.png"), "/a/b/");
    EXPECT_EQ(html::FolderPart("c.png"), "");
    EXPECT_EQ(html::FolderPart("/a/b/"), "/a/b/");
}

TEST(Colors, ColorToHtml)
{
    // The number is read as 0x00BBGGRR with red in the low byte: 0x00123456 gives red 56, green
    // 34, blue 12, hence #563412.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x000000FF, "#FF0000"}, {0x00FFFFFF, "#FFFFFF"}, {0, "#000000"}, {0x00123456, "#563412"}, {0x0000FF00, "#00FF00"},
    };
    for (const auto& [color, text] : cases)
        EXPECT_EQ(html::ColorToHtml(color), QString::fromLatin1(text)) << color;
}

TEST(Colors, EngineColorToHtml)
{
    // Takes a QVariant: a number uses the same byte order as ColorToHtml, an empty or null value
    // gives empty text, and text that is not a number throws.
    EXPECT_EQ(html::EngineColorToHtml(255), "#FF0000");
    EXPECT_EQ(html::EngineColorToHtml(0x00FF0000), "#0000FF");
    EXPECT_EQ(html::EngineColorToHtml(0x00123456), "#563412");
    EXPECT_EQ(html::EngineColorToHtml(0), "#000000");
    EXPECT_EQ(html::EngineColorToHtml(QVariant()), "");
    EXPECT_EQ(html::EngineColorToHtml(QVariant::fromValue(nullptr)), "");
    EXPECT_EQ(html::EngineColorToHtml(QString()), "");
    EXPECT_THROW(html::EngineColorToHtml(QString("red")), common::Error);
}

TEST(Colors, HtmlToColor)
{
    const uint32_t fallback = 0x00ABCDEF;
    EXPECT_EQ(html::HtmlToColor("#00FF00", fallback), 0x0000FF00u);
    EXPECT_EQ(html::HtmlToColor("#00FF00", 0), 0x0000FF00u);
    EXPECT_EQ(html::HtmlToColor("#FF0000", fallback), 0x000000FFu);
    EXPECT_EQ(html::HtmlToColor("#0000ff", fallback), 0x00FF0000u);
    // Only the first six digits are read: #12345678 gives red 12, green 34, blue 56, stored as
    // 0x00563412.
    EXPECT_EQ(html::HtmlToColor("#12345678", fallback), 0x00563412u);
    // Text without a leading # falls back, while # followed by non-hexadecimal characters throws.
    EXPECT_EQ(html::HtmlToColor("red", fallback), fallback);
    EXPECT_EQ(html::HtmlToColor("", fallback), fallback);
    EXPECT_EQ(html::HtmlToColor("FF0000", fallback), fallback);
    EXPECT_THROW(html::HtmlToColor("#GGHHII", fallback), common::Error);
    // Round trip with ColorToHtml.
    for (uint32_t color : {0u, 0x00FFFFFFu, 0x00102030u, 0x000000FFu})
        EXPECT_EQ(html::HtmlToColor(html::ColorToHtml(color), fallback), color);
}

TEST(PixelTextToInt, ReadsTheNumberOfAPixelText)
{
    // A number followed by a space and px, in any case, or a bare number is read; px glued to the
    // number, a percent, empty text or a non-number give 0. Spaces inside the number are dropped,
    // so "1 2 px" gives 12.
    const std::pair<const char*, int> cases[] = {
        {"200 px", 200}, {"15 PX", 15}, {"-3 px", -3}, {"200px", 0}, {"50%", 0}, {"", 0},
        {" 7 px ", 7}, {"12", 12}, {"1 2 px", 12}, {"abc px", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(html::PixelTextToInt(QString::fromLatin1(text)), value) << text;
}

}  // namespace

TEST(DecodeFragment, ValidUtf8IsUtf8AndAnythingElseWindows1252WithNulDropped)
{
    // The file is read as UTF-8 only if every sequence in it is valid, otherwise as Windows-1252;
    // NUL bytes are dropped, and every line end becomes CR LF with one added at the end unless the
    // input is empty. Example: a trailing \xc3 starts an unfinished sequence, so even the valid
    // two-byte é before it is read as two Windows-1252 characters. Bytes 81, 8D, 8F, 90 and 9D,
    // which have no Windows-1252 character, become code points of the same value.
    const struct {
        QByteArray bytes;
        html::FragmentEncoding encoding;
        const char16_t* text;
    } cases[] = {
        {QByteArray("caf\xc3\xa9"), html::FragmentEncoding::Utf8, u"caf\u00e9\r\n"},
        {QByteArray("plain\nlines\r"), html::FragmentEncoding::Utf8, u"plain\r\nlines\r\n"},
        {QByteArray("\xe9\xef\x80"), html::FragmentEncoding::Windows1252, u"\u00e9\u00ef\u20ac\r\n"},
        // A UTF-8 sequence cut short makes the whole file Windows-1252.
        {QByteArray("caf\xc3\xa9 \xc3"), html::FragmentEncoding::Windows1252, u"caf\u00c3\u00a9 \u00c3\r\n"},
        {QByteArray("\x81\x8d\x8f\x90\x9d"), html::FragmentEncoding::Windows1252, u"\u0081\u008d\u008f\u0090\u009d\r\n"},
        {QByteArray("a\0b\r\nc", 6), html::FragmentEncoding::Utf8, u"ab\r\nc\r\n"},
        {QByteArray(), html::FragmentEncoding::Utf8, u""},
    };
    for (const auto& c : cases) {
        const html::FragmentText decoded = html::DecodeFragment(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes.toHex().constData();
        EXPECT_EQ(decoded.text, QString::fromUtf16(c.text)) << c.bytes.toHex().constData();
    }
}

TEST(EncodeFragmentText, EveryWindows1252ByteComesBackAndOtherCharactersBecomeReferences)
{
    // Every byte from 1 to 255 except CR and LF, then one CR LF: decoding drops NUL and changes
    // lone line ends, so neither could come back unchanged.
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            all += char(byte);
    all += "\r\n";
    const html::FragmentText decoded = html::DecodeFragment(all);
    ASSERT_EQ(decoded.encoding, html::FragmentEncoding::Windows1252);
    // Encoding with the encoding that decoding found must give every byte back.
    EXPECT_EQ(html::EncodeFragmentText(decoded.text, decoded.encoding), all);

    // Characters without a Windows-1252 byte become decimal references, one beyond the 16-bit
    // range as a single reference, 128512, rather than two halves; the euro sign has its own byte,
    // 80.
    EXPECT_EQ(html::EncodeFragmentText(QString::fromUtf16(u"\u20ac \u0416 \U0001F600"), html::FragmentEncoding::Windows1252),
              QByteArray("\x80 &#1046; &#128512;"));
    // Under UTF-8 the same character is written as its own two bytes.
    EXPECT_EQ(html::EncodeFragmentText(QString::fromUtf16(u"\u0416"), html::FragmentEncoding::Utf8), QByteArray("\xd0\x96"));
}
