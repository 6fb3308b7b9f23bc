/*
 * Converts users-file entries between raw line bytes and text. ReadUsersFile and WriteUsersFile
 * move whole files as lists of lines. DetectEncoding picks one encoding per file, which EntryText
 * and EntryBytes then use to turn bytes into text and back. MakeEntry rebuilds an edited entry and
 * keeps the original bytes of any field left unchanged. ExtractField and ExtractColumn split text
 * lines into fields.
 */
#include "users/users_file.h"

#include "common/text_file.h"
#include "imaging/text_encoding.h"

namespace users {

QString ExtractField(const QString& line, int index, QChar separator)
{
    // With a separator appended, every field, the last included, ends at a separator.
    const QString text = line + separator;
    qsizetype start = 0;
    for (int skipped = 1; skipped < index; ++skipped) {
        const qsizetype next = text.indexOf(separator, start);
        // The appended separator is the last one, so finding it means there is no later field: for
        // "a\tb" and index 3, text is "a\tb\t", the first pass sets start to 2, and the second
        // finds the TAB at 3 with 4 >= size 4, giving empty.
        if (next < 0 || next + 1 >= text.size())
            return {};
        start = next + 1;
    }
    // This search always succeeds, because the separator was appended.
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

namespace {

// The bytes of field index (from 1) of an entry split at TABs, like ExtractField: a TAB is one byte
// in either encoding, so bytes and text split at the same places.
QByteArrayView FieldBytes(QByteArrayView entry, int index)
{
    qsizetype start = 0;
    for (int skipped = 1; skipped < index; ++skipped) {
        const qsizetype next = entry.indexOf('\t', start);
        // The last field has no TAB after it, so it runs to the end of the entry.
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = entry.indexOf('\t', start);
    return entry.sliced(start, (end < 0 ? entry.size() : end) - start);
}

}  // namespace

Encoding DetectEncoding(const QList<QByteArray>& entries)
{
    for (const QByteArray& entry : entries) {
        if (!imaging::IsValidUtf8(entry.data(), std::size_t(entry.size())))
            return Encoding::Windows1252;
    }
    return Encoding::Utf8;
}

QString EntryText(QByteArrayView entry, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(entry);
    // Each Windows-1252 byte becomes exactly one UTF-16 unit, so the text's length equals the byte
    // count.
    QString text(entry.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : entry) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = imaging::Windows1252Char(byte);
    }
    return text;
}

std::optional<QByteArray> EntryBytes(const QString& text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        // A negative result means the character has no Windows-1252 byte, and the whole text then
        // fails.
        const int byte = imaging::Windows1252Byte(ch.unicode());
        if (byte < 0)
            return std::nullopt;
        bytes.append(char(byte));
    }
    return bytes;
}

std::optional<QByteArray> MakeEntry(const EditedField& name, const EditedField& password, QByteArrayView old,
                                    Encoding encoding)
{
    const auto field = [&](const EditedField& edited, int index) -> std::optional<QByteArray> {
        const QByteArrayView kept = FieldBytes(old, index);
        // The comparison uses truncation because the field shows only maxLength characters. With
        // maxLength 4, an old name "abcdef" shows as "abcd", so untouched text "abcd" keeps all
        // six old bytes.
        if (EntryText(kept, encoding).left(edited.maxLength) == edited.text)
            return kept.toByteArray();
        return EntryBytes(edited.text, encoding);
    };
    const std::optional<QByteArray> first = field(name, 1);
    const std::optional<QByteArray> second = field(password, 2);
    // If either field cannot be encoded, no entry is made at all.
    if (!first || !second)
        return std::nullopt;
    return *first + '\t' + *second;
}

}  // namespace users
