#include "pixmend/undo_history.h"

#include "common/paths.h"
#include "imaging/codecs/codecs.h"
#include "imaging/error.h"
#include "imaging/file_io.h"
#include "imaging/formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace pixmend {
namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

void WriteSnapshot(const std::string& path, const imaging::Image& image)
{
    imaging::WriteScratchFile(path, imaging::WriteBmp(image));
}

// Runs work on a thread of its own at a slightly lower priority: the window drawing a command's
// result, and the user's next click, come before a snapshot or a copy kept for later.
std::thread InBackground(std::function<void()> work)
{
    return std::thread([work = std::move(work)] {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        if (errno == 0)
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(nice + 5, 19));
        work();
    });
}

}  // namespace

UndoHistory::UndoHistory(QString folder, QString token)
    : folder_(common::WithTrailingSeparator(std::move(folder))), token_(std::move(token))
{
}

UndoHistory::~UndoHistory()
{
    if (held_ && held_->writer.joinable())
        held_->writer.join();
}

QString UndoHistory::PathOf(const Stack& stack, int n) const
{
    return folder_ + token_ + u'-' + stack.mark + QString::number(n) + QStringLiteral(".bmp");
}

void UndoHistory::WriteInBackground(Stack& stack, imaging::Image image, const imaging::Image* current)
{
    spareIsCurrent_ = false;
    if (stack.count == kDepth) {
        // Missing files are skipped: only this run's own snapshots are ever moved.
        QFile::remove(PathOf(stack, 1));
        for (int n = 2; n <= kDepth; ++n)
            QFile::rename(PathOf(stack, n), PathOf(stack, n - 1));
        --stack.count;
    }
    Held& held = held_.emplace();
    held.stack = &stack;
    held.n = stack.count + 1;
    held.image = std::make_unique<imaging::Image>(std::move(image));
    ++stack.count;

    auto written = std::make_shared<std::promise<bool>>();
    held.written = written->get_future();
    const auto write = [path = Native(PathOf(stack, held.n)), image = held.image.get(), current, written,
                        listener = listener_] {
        try {
            WriteSnapshot(path, *image);
            // Only once the file is complete: until then the buffer is the snapshot itself. A copy
            // that fails (no memory for a larger picture) only means there is none.
            bool copied = false;
            if (current) {
                try {
                    *image = *current;
                    copied = true;
                } catch (const std::exception&) {
                }
            }
            written->set_value(copied);
        } catch (...) {
            written->set_exception(std::current_exception());
        }
        if (listener)
            listener();
    };
    try {
        held.writer = InBackground(write);
    } catch (const std::system_error&) {
        // No thread to be had: the snapshot is written here and now instead.
        write();
    }
}

void UndoHistory::Settle(bool wait)
{
    if (!held_ || !held_->written.valid())
        return;
    if (!wait && held_->written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    if (held_->writer.joinable())
        held_->writer.join();
    try {
        const bool copied = held_->written.get();
        spare_ = std::move(*held_->image);
        spareIsCurrent_ = copied;
        held_.reset();
    } catch (const std::exception& e) {
        // The step stays in memory; the written future is spent, which marks it as failed.
        unreported_ = e.what();
    }
}

void UndoHistory::SecureHeld()
{
    Settle(true);
    if (!held_)
        return;
    WriteSnapshot(Native(PathOf(*held_->stack, held_->n)), *held_->image);
    spare_ = std::move(*held_->image);
    spareIsCurrent_ = false;
    held_.reset();
    unreported_.clear();
}

void UndoHistory::PrepareForPush()
{
    Settle(true);
    // A redo snapshot is forgotten by the push anyway; only an undo snapshot must reach disk.
    if (held_ && held_->stack == &redo_)
        return;
    SecureHeld();
}

void UndoHistory::Forget(Stack& stack)
{
    if (held_ && held_->stack == &stack) {
        Settle(true);
        if (held_) {
            held_.reset();
            unreported_.clear();
        }
    }
    for (; stack.count > 0; --stack.count)
        QFile::remove(PathOf(stack, stack.count));
}

imaging::Image UndoHistory::CopyForPush(const imaging::Image& current)
{
    Settle(true);
    imaging::Image copy = std::exchange(spare_, imaging::Image());
    if (!std::exchange(spareIsCurrent_, false))
        copy = current;
    return copy;
}

void UndoHistory::CopyInBackground(const imaging::Image* current)
{
    Settle(true);
    if (held_ || current == nullptr)
        return;
    Held& held = held_.emplace();
    // Into the last snapshot's buffer when there is one, as CopyForPush would.
    held.image = std::make_unique<imaging::Image>(std::exchange(spare_, imaging::Image()));
    spareIsCurrent_ = false;
    auto copied = std::make_shared<std::promise<bool>>();
    held.written = copied->get_future();
    const auto copy = [image = held.image.get(), current, copied, listener = listener_] {
        bool made = false;
        try {
            *image = *current;
            made = true;
        } catch (const std::exception&) {
            // No memory for it: the first command copies then.
        }
        copied->set_value(made);
        if (listener)
            listener();
    };
    try {
        held.writer = InBackground(copy);
    } catch (const std::system_error&) {
        // No thread: the first command copies the picture itself.
        spare_ = std::move(*held.image);
        held_.reset();
    }
}

void UndoHistory::Push(imaging::Image before, const imaging::Image* current)
{
    Forget(redo_);
    // Nothing is left to write after PrepareForPush; this only matters to a caller that skipped it.
    SecureHeld();
    WriteInBackground(undo_, std::move(before), current);
}

void UndoHistory::Step(Stack& from, Stack& to, imaging::Image& current)
{
    if (from.count == 0)
        throw imaging::Error(&from == &undo_ ? "There is nothing to undo" : "There is nothing to redo");
    // A snapshot held in memory on the other side reaches disk before another is stacked on it.
    Settle(true);
    if (held_ && held_->stack == &to)
        SecureHeld();
    // Read first and keep the image being replaced next: a failure leaves both sides whole.
    const QString path = PathOf(from, from.count);
    imaging::Image image;
    if (held_) {
        // The newest of this side, whose write failed: it never left memory.
        image = std::move(*held_->image);
        held_.reset();
        unreported_.clear();
    } else {
        image = imaging::DecodeImage("snapshot.bmp", imaging::ReadWholeFile(Native(path)));
        QFile::remove(path);
    }
    --from.count;
    imaging::Image replaced = std::exchange(current, std::move(image));
    WriteInBackground(to, std::move(replaced), &current);
}

void UndoHistory::Undo(imaging::Image& current) { Step(undo_, redo_, current); }

void UndoHistory::Redo(imaging::Image& current) { Step(redo_, undo_, current); }

void UndoHistory::WaitForSnapshot() const
{
    if (held_ && held_->written.valid())
        held_->written.wait();
}

std::string UndoHistory::TakeSnapshotFailure()
{
    Settle(false);
    return std::exchange(unreported_, std::string());
}

void UndoHistory::Clear()
{
    Settle(true);
    held_.reset();
    spare_ = imaging::Image();
    spareIsCurrent_ = false;
    unreported_.clear();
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
