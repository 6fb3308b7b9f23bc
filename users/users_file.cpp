#include "users/users_file.h"

#include "common/text_file.h"

#include <algorithm>
#include <iterator>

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

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F. Its five unassigned bytes stand for the
// control characters of the same number, as web browsers read them, so no byte is lost.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Whether bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF and
// no sequence cut off at the end.
bool IsUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// The bytes of field index (from 1) of an entry split at TABs, like ExtractField: a TAB is one byte
// in either encoding, so bytes and text split at the same places.
QByteArrayView FieldBytes(QByteArrayView entry, int index)
{
    qsizetype start = 0;
    for (int skipped = 1; skipped < index; ++skipped) {
        const qsizetype next = entry.indexOf('\t', start);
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
        if (!IsUtf8(entry))
            return Encoding::Windows1252;
    }
    return Encoding::Utf8;
}

QString EntryText(QByteArrayView entry, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(entry);
    QString text(entry.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : entry) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte);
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
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes.append(char(c));
            continue;
        }
        const char16_t* found = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), c);
        if (found == std::end(kWindows1252High))
            return std::nullopt;
        bytes.append(char(0x80 + (found - std::begin(kWindows1252High))));
    }
    return bytes;
}

std::optional<QByteArray> MakeEntry(const EditedField& name, const EditedField& password, QByteArrayView old,
                                    Encoding encoding)
{
    const auto field = [&](const EditedField& edited, int index) -> std::optional<QByteArray> {
        const QByteArrayView kept = FieldBytes(old, index);
        if (EntryText(kept, encoding).left(edited.maxLength) == edited.text)
            return kept.toByteArray();
        return EntryBytes(edited.text, encoding);
    };
    const std::optional<QByteArray> first = field(name, 1);
    const std::optional<QByteArray> second = field(password, 2);
    if (!first || !second)
        return std::nullopt;
    return *first + '\t' + *second;
}

}  // namespace users
