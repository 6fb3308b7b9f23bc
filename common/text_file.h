#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

// Reading and writing the small files that hold settings and user work: catalogues, INI files,
// users files, fragments. Every read is bounded and every write replaces its target atomically.
namespace common {

// Files beyond this size are refused rather than read: none of the text files the editors keep
// comes near it, and it keeps a damaged or foreign file from exhausting memory.
inline constexpr qint64 kMaxTextFileBytes = 64 * 1024 * 1024;

// The whole content of a regular file. Throws Error "Cannot open file %s" (followed by the reason)
// when the file cannot be opened or read, is not a regular file (a folder, a pipe, a device) or is
// larger than maxBytes.
QByteArray ReadFileBytes(const QString& path, qint64 maxBytes = kMaxTextFileBytes);

// The lines of 8-bit text as bytes: CR LF, LF and CR each end a line, the last line needs no line
// end, a NUL byte ends the text. For files whose unchanged lines must be written back byte for byte.
QList<QByteArray> SplitByteLines(QByteArrayView bytes);

// 8-bit text in the locale's encoding as lines: CR LF, LF and CR each end a line, the last line
// needs no line end, a NUL byte ends the text. A byte-order mark is not recognised; it stays part
// of the first line.
QStringList SplitTextLines(QByteArrayView bytes);

// ReadFileBytes followed by SplitTextLines.
QStringList ReadTextLines(const QString& path, qint64 maxBytes = kMaxTextFileBytes);

// Each line in the locale's encoding followed by CR LF; no lines give no bytes.
QByteArray JoinTextLines(const QStringList& lines);

// Each line's bytes followed by CR LF.
QByteArray JoinByteLines(const QList<QByteArray>& lines);

// Replaces the file at path with bytes through imaging::ReplaceFile: atomically, beside the real
// target of a link, refusing a file the user may not write, keeping an existing file's owner, group
// and permissions. A new file gets newFilePermissions, or the usual ones, under the umask. Throws
// Error "Cannot create file %s" followed by ". " and the system's reason when it cannot be written.
void WriteFileAtomically(const QString& path, QByteArrayView bytes, QFileDevice::Permissions newFilePermissions = {});

// JoinTextLines followed by WriteFileAtomically.
void WriteTextLines(const QString& path, const QStringList& lines);

}  // namespace common
