#include "html/document_files.h"

#include "common/error.h"
#include "common/paths.h"
#include "imaging/text_encoding.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace html {

QString GetWorkFolder(const QString& hostWorkFolder, const QString& executableFolder)
{
    QString folder = hostWorkFolder.isEmpty() ? executableFolder + QStringLiteral("Temp") : hostWorkFolder;
    folder = common::WithTrailingSeparator(folder);
    if (!QFileInfo(folder).isDir())
        common::CreateFolderWithParents(folder);
    return folder;
}

QString GetDocumentPath(const QString& hostDocument, const QString& workFolder)
{
    if (!hostDocument.isEmpty())
        return hostDocument;
    return UniqueWorkFileName(workFolder + QStringLiteral("New Text.html"), workFolder);
}

QString WorkFileNameOf(const QString& pathOrUrl)
{
    // "\" counts as a separator too: the text may come from a URL or from a Windows path.
    const qsizetype cut = std::max(pathOrUrl.lastIndexOf(u'/'), pathOrUrl.lastIndexOf(u'\\'));
    QString name = pathOrUrl.mid(cut + 1);
    // Control characters (a NUL above all) cannot stand in a file name that is opened later.
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("file");
    return name;
}

QString UniqueWorkFileName(const QString& pathOrUrl, const QString& workFolder, const QString& reservedPath)
{
    const QString name = WorkFileNameOf(pathOrUrl);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const auto taken = [&reservedPath](const QString& candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink() || (!reservedPath.isEmpty() && candidate == reservedPath);
    };
    QString candidate = workFolder + base + extension;
    for (qint64 suffix = 1; taken(candidate); ++suffix)
        candidate = workFolder + base + QStringLiteral("[%1]").arg(suffix) + extension;
    return candidate;
}

uint32_t HexToInt(const QString& text)
{
    bool ok = !text.isEmpty() && text.size() <= 8;
    uint32_t value = 0;
    for (qsizetype i = 0; ok && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            ok = false;
        value = value * 16 + digit;
    }
    if (!ok)
        throw common::Error(QStringLiteral("'%1' is not a valid hexadecimal number").arg(text));
    return value;
}

QString CleanUrl(const QString& url)
{
    // The escapes are decoded as bytes and the result read as 8-bit text, so a character escaped
    // as several bytes ("%C3%A9") comes back whole. Each escape found in the text as it came is
    // replaced at its first occurrence in the text as it now stands; a "%" that an escape produced
    // is therefore never read as the start of another one ("a%2541b" gives "a%41b").
    static const QRegularExpression escape(QStringLiteral("%([0-9a-zA-Z]{2})"));
    QByteArray text = url.toLocal8Bit();
    const QString original = QString::fromLocal8Bit(text);
    for (auto it = escape.globalMatch(original); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const char byte = static_cast<char>(HexToInt(match.captured(1)));
        const QByteArray matched = match.captured(0).toLatin1();
        const qsizetype at = text.indexOf(matched);
        if (at >= 0)
            text.replace(at, matched.size(), QByteArray(1, byte));
    }
    QString result = QString::fromLocal8Bit(text);

    static const QRegularExpression pageAnchor(QStringLiteral("res://[^#]+#"));
    result.replace(pageAnchor, QStringLiteral("#"));
    // "file:///home/a/x.png" names "/home/a/x.png": the scheme goes, the path's own "/" stays.
    static const QRegularExpression localScheme(QStringLiteral("[a-zA-Z]+://(?=/)"));
    result.remove(localScheme);
    return result;
}

QString FolderPart(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString NormalizeMarkup(const QString& markup)
{
    // Upper-case tag names are lowered where the whole tag holds only the characters below. Every
    // occurrence of a matched tag text is itself a match (a match starts at "<", ends at the first
    // ">" and holds no other "<"), so lowering each match where it stands is the same as replacing,
    // match after match, the first occurrence of its text in the text as it stands.
    static const QRegularExpression tag(
        QStringLiteral("<(\\/)?([A-Z]+)([A-Za-z0-9\\-\\\"\\'\\=\\ \\#\\:\\;\\/\\.]+)?>"));
    QString lowered;
    lowered.reserve(markup.size());
    qsizetype done = 0;
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        lowered += QStringView(markup).mid(done, match.capturedStart(2) - done);
        lowered += match.capturedView(2).toString().toLower();
        done = match.capturedEnd(2);
    }
    lowered += QStringView(markup).mid(done);

    static const QRegularExpression strong(QStringLiteral("<(\\/)?strong>"));
    static const QRegularExpression em(QStringLiteral("<(\\/)?em>"));
    static const QRegularExpression strike(QStringLiteral("<(\\/)?strike>"));
    lowered.replace(strong, QStringLiteral("<\\1b>"));
    lowered.replace(em, QStringLiteral("<\\1i>"));
    lowered.replace(strike, QStringLiteral("<\\1s>"));
    return lowered;
}

FragmentText DecodeFragment(QByteArrayView bytes)
{
    QByteArray kept = bytes.toByteArray();
    kept.removeIf([](char c) { return c == '\0'; });
    FragmentText result;
    QString text;
    if (imaging::IsValidUtf8(kept.constData(), std::size_t(kept.size()))) {
        text = QString::fromUtf8(kept);
        result.encoding = FragmentEncoding::Utf8;
    } else {
        text.resize(kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            text[i] = QChar(imaging::Windows1252Char(static_cast<unsigned char>(kept[i])));
        result.encoding = FragmentEncoding::Windows1252;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    result.text = text;
    return result;
}

QByteArray EncodeFragmentText(const QString& text, FragmentEncoding encoding)
{
    if (encoding == FragmentEncoding::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int byte = imaging::Windows1252Byte(c);
        if (byte >= 0) {
            bytes += char(byte);
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i].unicode());
        bytes += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return bytes;
}

QString FragmentMarkup(const QString& innerHtml)
{
    QString text = NormalizeMarkup(innerHtml);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'\n')
        --end;
    text.truncate(end);
    return text;
}

QByteArray FragmentFileBytes(const QString& innerHtml, FragmentEncoding encoding)
{
    QString text = FragmentMarkup(innerHtml);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    return EncodeFragmentText(text, encoding);
}

namespace {

QString TwoHexDigits(uint32_t value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString ColorToHtml(uint32_t color)
{
    return QStringLiteral("#") + TwoHexDigits(color) + TwoHexDigits(color >> 8) + TwoHexDigits(color >> 16);
}

QString EngineColorToHtml(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return QString();
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        throw common::Error(QStringLiteral("'%1' is not a valid colour number").arg(value.toString()));
    const QString hex = QStringLiteral("%1").arg(static_cast<uint32_t>(number), 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("#") + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

uint32_t HtmlToColor(const QString& text, uint32_t fallback)
{
    if (text.size() < 7)
        return fallback;
    const QString digits = text.startsWith(u'#') ? text.mid(1) : text;
    const QString swapped = digits.mid(4, 2) + digits.mid(2, 2) + digits.mid(0, 2);
    return HexToInt(swapped.trimmed());
}

int PixelTextToInt(const QString& text)
{
    QString number = text;
    number.remove(QStringLiteral(" px"), Qt::CaseInsensitive);
    number.remove(u' ');
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace html
