#include "common/text_file.h"

#include "common/error.h"
#include "common/interface_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace common {
namespace {

[[noreturn]] void FailToOpen(const QString& path, const QString& reason)
{
    throw Error(FormatText(TranslateText(QStringLiteral("Cannot open file \"%s\". %s")), {path, reason}));
}

}  // namespace

QByteArray ReadFileBytes(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        FailToOpen(path, TranslateText(QStringLiteral("The file does not exist.")));
    // Opening a pipe would block and a device may never end, so only regular files are read.
    if (!info.isFile())
        FailToOpen(path, TranslateText(QStringLiteral("It is not a regular file.")));
    if (info.size() > maxBytes)
        FailToOpen(path, TranslateText(QStringLiteral("The file is too large.")));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailToOpen(path, file.errorString());
    // Read one byte past the limit so that a file that grew since it was measured is still refused.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        FailToOpen(path, file.errorString());
    if (bytes.size() > maxBytes)
        FailToOpen(path, TranslateText(QStringLiteral("The file is too large.")));
    return bytes;
}

QStringList SplitTextLines(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);

    // Decoding keeps a leading byte-order mark as a character: these files are not meant to have
    // one, and one that is there must not silently change what the first line says.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start));
    return lines;
}

QStringList ReadTextLines(const QString& path, qint64 maxBytes)
{
    return SplitTextLines(ReadFileBytes(path, maxBytes));
}

QByteArray JoinTextLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}

void WriteFileAtomically(const QString& path, QByteArrayView bytes)
{
    QSaveFile file(path);
    const auto fail = [&] {
        throw Error(FormatText(TranslateText(QStringLiteral("Cannot create file \"%s\". %s")),
                               {path, file.errorString()}));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
    if (!file.commit())
        fail();
}

void WriteTextLines(const QString& path, const QStringList& lines)
{
    WriteFileAtomically(path, JoinTextLines(lines));
}

}  // namespace common
