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

QString UndoHistory::PathOf(const Stack& stack, int n) const
{
    return folder_ + token_ + u'-' + stack.mark + QString::number(n) + QStringLiteral(".bmp");
}

void UndoHistory::Write(Stack& stack, const imaging::Image& image)
{
    if (stack.count == kDepth) {
        // Missing files are skipped: only this run's own snapshots are ever moved.
        QFile::remove(PathOf(stack, 1));
        for (int n = 2; n <= kDepth; ++n)
            QFile::rename(PathOf(stack, n), PathOf(stack, n - 1));
        --stack.count;
    }
    // The snapshot is counted only once it is on disk.
    imaging::WriteScratchFile(Native(PathOf(stack, stack.count + 1)), imaging::WriteBmp(image));
    ++stack.count;
}

void UndoHistory::Forget(Stack& stack)
{
    for (; stack.count > 0; --stack.count)
        QFile::remove(PathOf(stack, stack.count));
}

void UndoHistory::Push(const imaging::Image& image)
{
    Write(undo_, image);
    Forget(redo_);
}

imaging::Image UndoHistory::Step(Stack& from, Stack& to, const imaging::Image& current)
{
    if (from.count == 0)
        throw imaging::Error(&from == &undo_ ? "There is nothing to undo" : "There is nothing to redo");
    // Read first and keep the image being replaced next: either failing leaves both sides whole.
    const QString path = PathOf(from, from.count);
    imaging::Image image = imaging::DecodeImage("snapshot.bmp", imaging::ReadWholeFile(Native(path)));
    Write(to, current);
    QFile::remove(path);
    --from.count;
    return image;
}

imaging::Image UndoHistory::Undo(const imaging::Image& current) { return Step(undo_, redo_, current); }

imaging::Image UndoHistory::Redo(const imaging::Image& current) { return Step(redo_, undo_, current); }

void UndoHistory::Clear()
{
    // Only regular files of this run: a folder or link that happens to match is not ours.
    const QFileInfoList entries = QDir(folder_).entryInfoList({token_ + QStringLiteral("-*.*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && !entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    }
    undo_.count = 0;
    redo_.count = 0;
}

}  // namespace pixmend
