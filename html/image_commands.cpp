/*
 * Turns the Image panel's values into what the engine script's insertPicture command takes. The
 * alignment name is chosen by the list's index. A path becomes an encoded address. The picture and
 * all four attributes go over in one Call.
 */
#include "html/image_commands.h"

#include "html/engine.h"

#include <QDir>
#include <QUrl>
#include <QVariant>

namespace html {

const QStringList& ImageAlignNames()
{
    static const QStringList names = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top"),
                                      QStringLiteral("Middle"), QStringLiteral("Bottom")};
    return names;
}

QString ImageAlignValue(int index, bool listHasText)
{
    if (!listHasText)
        return QString();
    // QStringList::value gives empty text for an index out of range, for example -1 or 5.
    return ImageAlignNames().value(index);
}

QString FileAddress(const QString& pathOrUrl)
{
    if (QDir::isAbsolutePath(pathOrUrl) && pathOrUrl.startsWith(u'/'))
        return QUrl::fromLocalFile(pathOrUrl).toString(QUrl::FullyEncoded);
    return pathOrUrl;
}

std::optional<QString> InsertImage(Engine& engine, const ImageSettings& settings)
{
    // Name and value pairs, kept in the order the engine writes them, with the numbers sent as
    // text.
    const QVariantList attributes = {
        QVariantList{QStringLiteral("alt"), settings.alt},
        QVariantList{QStringLiteral("align"), settings.align},
        QVariantList{QStringLiteral("hspace"), QString::number(settings.hspace)},
        QVariantList{QStringLiteral("vspace"), QString::number(settings.vspace)},
    };
    const QVariant image =
        engine.Call(QStringLiteral("insertPicture"), {FileAddress(settings.path), QVariant(attributes)});
    // Both a null answer and an empty uniqueID mean that no picture was put in.
    if (image.isNull() || image.toString().isEmpty())
        return std::nullopt;
    return image.toString();
}

}  // namespace html
