/*
 * Decides whether a local file named by an <img> or an <a> may be copied into the work folder, and
 * words the report for the files that may not. Both checks first run CommonRefusal, which looks
 * for a hidden part of the path and then for a regular file. After that comes a check of kind: the
 * file's content for pictures, its extension for links. Each check answers the first reason it
 * finds, translated, or empty text. RefusalLine and RefusalMessage join those reasons into the
 * message the save ends with.
 */
#include "html/gather_rules.h"

#include "common/interface_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace html {

namespace {

// The kinds of file a link may bring along, by extension (lower case).
const QStringList& PublishedExtensions()
{
    // The suffix is lowered before it is compared, so "Report.PDF" matches "pdf". A file with no
    // suffix gives empty text, which is not listed, so it is refused.
    static const QStringList extensions{
        QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("pdf"),  QStringLiteral("txt"),
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("xls"),  QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
        QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("rtf"),
    };
    return extensions;
}

// A hidden file, or one in or under a hidden folder ("/home/a/.ssh/id_rsa", "/srv/.git/x/y.png").
bool IsHidden(const QString& path)
{
    // cleanPath folds "." and ".." first, so "/srv/x/../.git/y.png" becomes "/srv/.git/y.png" and
    // is caught. Any part beginning with a dot counts, the file's own name included; only a "." or
    // ".." left over in a relative path is let through.
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part.startsWith(u'.') && part != QStringLiteral(".") && part != QStringLiteral(".."))
            return true;
    return false;
}

// The reasons shared by both kinds; empty when the file may be looked at further.
QString CommonRefusal(const QString& path)
{
    // Hidden is tested before existence, so a hidden path is reported as hidden whether or not the
    // file is there.
    if (IsHidden(path))
        return common::TranslateText(QStringLiteral("it lies in a hidden folder"));
    if (!QFileInfo(path).isFile())
        return common::TranslateText(QStringLiteral("there is no such file"));
    return QString();
}

}  // namespace

QString PictureRefusal(const QString& path)
{
    if (const QString refusal = CommonRefusal(path); !refusal.isEmpty())
        return refusal;
    QImageReader reader(path);
    // The content decides the format, so a text file named "x.png" is refused, and a picture with
    // a misleading extension passes.
    reader.setDecideFormatFromContent(true);
    if (reader.format().isEmpty())
        return common::TranslateText(QStringLiteral("it is not a picture"));
    return QString();
}

QString LinkedFileRefusal(const QString& path)
{
    if (const QString refusal = CommonRefusal(path); !refusal.isEmpty())
        return refusal;
    // suffix() is the text after the last dot: "a.tar.gz" gives "gz".
    if (!PublishedExtensions().contains(QFileInfo(path).suffix().toLower()))
        return common::TranslateText(QStringLiteral("it is not a kind of file that is published"));
    return QString();
}

QString RefusalLine(const QString& address, const QString& reason)
{
    // For example "/home/a/b.png: it is not a picture".
    return address + QStringLiteral(": ") + reason;
}

QString RefusalMessage(const QStringList& lines)
{
    // With no lines the answer is empty, which tells the caller that every file was gathered.
    if (lines.isEmpty())
        return QString();
    return common::TranslateText(QStringLiteral("These files were not copied into the work folder and keep their address:")) +
           QStringLiteral("\n\n") + lines.join(u'\n');
}

}  // namespace html
