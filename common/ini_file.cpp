#include "common/ini_file.h"

#include "common/error.h"
#include "common/interface_texts.h"
#include "common/text_file.h"

#include <QFileInfo>

#include <charconv>
#include <optional>

namespace common {
namespace {

// The section name of a header line; nothing when the line is not a header.
std::optional<QString> HeaderName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

// Key and value of an entry line; false for blank lines, comments and lines without "=".
bool SplitEntry(const QString& line, QString* key, QString* value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return false;
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0)
        return false;
    if (key)
        *key = trimmed.left(eq).trimmed();
    if (value)
        *value = trimmed.mid(eq + 1).trimmed();
    return true;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path))
{
    if (!QFileInfo::exists(path_))
        return;
    try {
        lines_ = ReadTextLines(path_);
    } catch (const Error&) {
        unreadable_ = true;
    }
}

IniFile::Range IniFile::FindSection(const QString& section) const
{
    Range range;
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const std::optional<QString> name = HeaderName(lines_[i]);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SameName(*name, wanted))
            range.header = i;
    }
    range.end = lines_.size();
    return range;
}

qsizetype IniFile::FindKey(const Range& range, const QString& key) const
{
    if (range.header < 0)
        return -1;
    const QString wanted = key.trimmed();
    QString name;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (SplitEntry(lines_[i], &name, nullptr) && SameName(name, wanted))
            return i;
    }
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const qsizetype line = FindKey(FindSection(section), key);
    if (line < 0)
        return defaultValue;
    QString value;
    SplitEntry(lines_[line], nullptr, &value);
    return value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QByteArray text = ReadString(section, key).toLatin1();
    const char* first = text.constData();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        return defaultValue;
    return value;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString& section) const
{
    return FindSection(section).header >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

QStringList IniFile::SectionNames() const
{
    QStringList names;
    for (const QString& line : lines_) {
        const std::optional<QString> name = HeaderName(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

QStringList IniFile::KeyNames(const QString& section) const
{
    QStringList names;
    const Range range = FindSection(section);
    if (range.header < 0)
        return names;
    QString name;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (SplitEntry(lines_[i], &name, nullptr) && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString cleanKey = OneLine(key).trimmed();
    const QString cleanValue = OneLine(value);
    const Range range = FindSection(section);
    if (range.header < 0) {
        lines_.append(u'[' + OneLine(section).trimmed() + u']');
        lines_.append(cleanKey + u'=' + cleanValue);
        return;
    }
    const qsizetype existing = FindKey(range, cleanKey);
    if (existing >= 0) {
        // The key keeps the spelling it has in the file.
        QString name;
        SplitEntry(lines_[existing], &name, nullptr);
        lines_[existing] = name + u'=' + cleanValue;
        return;
    }
    // After the section's last non-blank line, so blank lines that separate sections stay between them.
    qsizetype at = range.end;
    while (at > range.header + 1 && lines_[at - 1].trimmed().isEmpty())
        --at;
    lines_.insert(at, cleanKey + u'=' + cleanValue);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype line = FindKey(FindSection(section), key);
    if (line >= 0)
        lines_.removeAt(line);
}

void IniFile::EraseSection(const QString& section)
{
    const Range range = FindSection(section);
    if (range.header >= 0)
        lines_.remove(range.header, range.end - range.header);
}

void IniFile::Save() const
{
    const auto fail = [this] {
        throw Error(FormatText(TranslateText(QStringLiteral("Unable to write to %s")), {path_}));
    };
    // A file that could not be read is not replaced by what little this object knows of it.
    if (unreadable_)
        fail();
    try {
        WriteTextLines(path_, lines_);
    } catch (const Error&) {
        fail();
    }
}

}  // namespace common
