#include "pixmend/undo_history.h"

#include "common/paths.h"
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pixmend {
namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

UndoHistory::UndoHistory(QString folder, QString token)
    : folder_(common::WithTrailingSeparator(std::move(folder))), token_(std::move(token))
{
}

QString UndoHistory::SnapshotPath(int n) const
{
    return folder_ + token_ + u'-' + QString::number(n) + QStringLiteral(".bmp");
}

void UndoHistory::Push(const imaging::Image& image)
{
    if (count_ == kDepth) {
        // Missing files are skipped: only this run's own snapshots are ever moved.
        QFile::remove(SnapshotPath(1));
        for (int n = 2; n <= kDepth; ++n)
            QFile::rename(SnapshotPath(n), SnapshotPath(n - 1));
        --count_;
    }
    // The snapshot is counted only once it is on disk.
    imaging::WriteScratchFile(Native(SnapshotPath(count_ + 1)), imaging::WriteBmp(image));
    ++count_;
}

imaging::Image UndoHistory::Pop()
{
    if (count_ == 0)
        throw imaging::Error("There is nothing to undo");
    const QString path = SnapshotPath(count_);
    imaging::Image image = imaging::DecodeImage("snapshot.bmp", imaging::ReadWholeFile(Native(path)));
    QFile::remove(path);
    --count_;
    return image;
}

void UndoHistory::Clear()
{
    // Only regular files of this run: a folder or link that happens to match is not ours.
    const QFileInfoList entries = QDir(folder_).entryInfoList({token_ + QStringLiteral("-*.*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && !entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    }
    count_ = 0;
}

}  // namespace pixmend
