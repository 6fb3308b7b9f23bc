#pragma once

#include <QString>
#include <QStringList>

namespace common {

// An INI file as Windows reads and writes it, kept in memory as its lines and written back whole:
// - "[name]" starts a section; "key=value" lines belong to the section above them. Names are
//   matched without regard to letter case and with blanks around them ignored; values are read
//   with their surrounding blanks removed. The first of two equal sections or keys is the one used.
// - Writing a key that exists replaces its line in place; a new key goes after the last entry of
//   its section, a new section at the end of the file. Every other line, comments included, stays.
// - Integers and Booleans read as their default when the value is missing or not a whole number;
//   Booleans are written as 1 and 0 and any other whole number reads as true.
// Line breaks cannot be stored: they are written as blanks, so a value never creates a new line.
class IniFile {
public:
    // Reads path when it exists. A file that cannot be read (no permission, too large, not a
    // regular file) reads as empty and is never overwritten by Save().
    explicit IniFile(QString path);

    const QString& Path() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList SectionNames() const;
    QStringList KeyNames(const QString& section) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Replaces the file with the lines in memory, each followed by CR LF, atomically. Throws Error
    // "Unable to write to %s" when it cannot, leaving the file as it was.
    void Save() const;

    // The lines as they would be saved.
    const QStringList& Lines() const { return lines_; }

private:
    struct Range {
        qsizetype header = -1;  // index of the "[section]" line; -1 when the section is missing
        qsizetype end = 0;      // index one past the section's last line
    };

    Range FindSection(const QString& section) const;
    qsizetype FindKey(const Range& range, const QString& key) const;

    QString path_;
    QStringList lines_;
    bool unreadable_ = false;
};

}  // namespace common
