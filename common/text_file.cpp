#include "common/text_file.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "imaging/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace common {
namespace {

[[noreturn]] void FailToOpen(const QString& path, const QString& reason)
{
    throw Error(FormatText(TranslateText(QStringLiteral("Cannot open file %s")), {path}) + QStringLiteral(". ") + reason);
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

QList<QByteArray> SplitByteLines(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);

    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start).toByteArray());
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

QStringList SplitTextLines(QByteArrayView bytes)
{
    // Decoding keeps a leading byte-order mark as a character: these files are not meant to have
    // one, and one that is there must not silently change what the first line says.
    const QList<QByteArray> byteLines = SplitByteLines(bytes);
    QStringList lines;
    lines.reserve(byteLines.size());
    for (const QByteArray& line : byteLines) {
        QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
        lines.append(decoder.decode(line));
    }
    return lines;
}

QStringList ReadTextLines(const QString& path, qint64 maxBytes)
{
    return SplitTextLines(ReadFileBytes(path, maxBytes));
}

QByteArray JoinTextLines(const QStringList& lines)
{
    QList<QByteArray> byteLines;
    byteLines.reserve(lines.size());
    for (const QString& line : lines)
        byteLines.append(line.toLocal8Bit());
    return JoinByteLines(byteLines);
}

QByteArray JoinByteLines(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

void WriteFileAtomically(const QString& path, QByteArrayView bytes, QFileDevice::Permissions newFilePermissions)
{
    // Qt's owner, group and other bits each sit in a nibble of their own.
    const auto p = newFilePermissions.toInt();
    const unsigned mode = newFilePermissions ? ((p >> 12) & 7) << 6 | ((p >> 4) & 7) << 3 | (p & 7) : 0666;
    try {
        imaging::ReplaceFile(QFile::encodeName(path).toStdString(),
                             {reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())}, mode);
    } catch (const imaging::WriteError& e) {
        throw Error(FormatText(TranslateText(QStringLiteral("Cannot create file %s")), {path}) + QStringLiteral(". ") +
                    TranslateText(QString::fromLocal8Bit(e.reason())));
    }
}

void WriteTextLines(const QString& path, const QStringList& lines)
{
    WriteFileAtomically(path, JoinTextLines(lines), {});
}

}  // namespace common
