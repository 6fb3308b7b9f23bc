#pragma once

// The users file: one entry per line, a user name, a TAB and a password, each line ending in CR LF,
// 8-bit text as typed. Entries are kept as the bytes of their line so that every line the user does
// not change goes back to the file exactly as it came.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace users {

// Field number index (from 1) of line split at separator; empty when the line has fewer fields.
QString ExtractField(const QString& line, int index, QChar separator);

// ExtractField with a TAB applied to every entry, in entry order.
QStringList ExtractColumn(const QStringList& entries, int index);

// The entries of the file at path. Throws common::Error "Cannot open file %s" when it cannot be read.
QList<QByteArray> ReadUsersFile(const QString& path);

// Replaces the file at path with entries, atomically. A new file is readable and writable by its
// owner only (it holds passwords); an existing one keeps its permissions. Throws common::Error
// "Cannot create file %s" and leaves the old file as it was when it cannot be written.
void WriteUsersFile(const QString& path, const QList<QByteArray>& entries);

// How a users file's bytes are read as text, decided once for the whole file: UTF-8 when every
// line is valid UTF-8, else Windows-1252, the usual 8-bit encoding of such lists. Windows-1252 is
// read so that every byte, its five unassigned ones included, maps to one character and back, so
// a name shown from such a file is written back in the same bytes.
enum class Encoding { Utf8, Windows1252 };

Encoding DetectEncoding(const QList<QByteArray>& entries);

// An entry (or a field of one) as text, and text as bytes in encoding; no value when the text holds
// a character that encoding cannot hold.
QString EntryText(QByteArrayView entry, Encoding encoding);
std::optional<QByteArray> EntryBytes(const QString& text, Encoding encoding);

// The text of an edit field, which holds at most maxLength characters of what it is given.
struct EditedField {
    QString text;
    int maxLength;
};

// The entry that the edit fields name and password make when they replace old: a field whose text
// is what old put into it (its first maxLength characters) keeps old's bytes, so that an unedited
// name or password is written back exactly as it was read, whatever its length; an edited one is
// encoded. No value when an edited field cannot be encoded.
std::optional<QByteArray> MakeEntry(const EditedField& name, const EditedField& password, QByteArrayView old,
                                    Encoding encoding);

}  // namespace users
