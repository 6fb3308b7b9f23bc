#include "users/users_file.h"

#include "common/text_file.h"

namespace users {

QString ExtractField(const QString& line, int index, QChar separator)
{
    // With a separator appended, every field, the last included, ends at a separator.
    const QString text = line + separator;
    qsizetype start = 0;
    for (int skipped = 1; skipped < index; ++skipped) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0 || next + 1 >= text.size())
            return {};
        start = next + 1;
    }
    return text.mid(start, text.indexOf(separator, start) - start);
}

QStringList ExtractColumn(const QStringList& entries, int index)
{
    QStringList column;
    column.reserve(entries.size());
    for (const QString& entry : entries)
        column.append(ExtractField(entry, index, u'\t'));
    return column;
}

QList<QByteArray> ReadUsersFile(const QString& path)
{
    return common::SplitByteLines(common::ReadFileBytes(path));
}

void WriteUsersFile(const QString& path, const QList<QByteArray>& entries)
{
    common::WriteFileAtomically(path, common::JoinByteLines(entries), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString EntryText(const QByteArray& entry)
{
    return QString::fromLocal8Bit(entry);
}

QByteArray EntryBytes(const QString& text)
{
    return text.toLocal8Bit();
}

}  // namespace users
