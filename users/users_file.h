#pragma once

// The users file: one entry per line, a user name, a TAB and a password, each line ending in CR LF,
// 8-bit text as typed. Entries are kept as the bytes of their line so that every line the user does
// not change goes back to the file exactly as it came.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// An entry as text, and text as an entry, in the locale's 8-bit encoding.
QString EntryText(const QByteArray& entry);
QByteArray EntryBytes(const QString& text);

}  // namespace users
