/*
 * Reads picture files on worker threads, one thread per Start, while the GUI thread polls
 * progress, waits with a deadline or takes the result. Each read holds its thread, a future, a
 * path and a control; reads_ owns every read until its thread is joined, while current_ holds the
 * latest only. A finished worker queues Ended onto the loader's thread, which joins it and emits
 * Finished only if that read is still current.
 */
#include "pixmend/picture_loader.h"

#include "imaging/formats.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <utility>

namespace pixmend {

PictureLoader::PictureLoader(QObject* parent)
    : QObject(parent),
      reader_([](const QString& path) { return imaging::ReadImageFile(QFile::encodeName(path).toStdString()); })
{
}

PictureLoader::~PictureLoader()
{
    // Every read still in reads_, cancelled ones included, is joined here, so no worker outlives
    // the loader it captured.
    Cancel();
    for (const std::shared_ptr<Read>& read : reads_) {
        if (read->worker.joinable())
            read->worker.join();
    }
}

void PictureLoader::Start(const QString& path)
{
    Cancel();
    auto read = std::make_shared<Read>();
    read->path = path;
    read->started = std::chrono::steady_clock::now();
    auto promise = std::make_shared<std::promise<imaging::Image>>();
    read->result = promise->get_future();
    // The worker holds the read only by pointer: the read lives in reads_ until it is joined.
    read->worker = std::thread([this, reader = reader_, promise, read = read.get()] {
        {
            imaging::ScopedReadControl control(read->control);
            try {
                // An exception is stored in the promise, so Take rethrows it on the caller's
                // thread.
                promise->set_value(reader(read->path));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        }
        // Queued after the promise is set, so Ended runs on the loader's thread and finds the
        // result ready.
        QMetaObject::invokeMethod(this, [this, read] { Ended(read); }, Qt::QueuedConnection);
    });
    reads_.push_back(read);
    current_ = std::move(read);
}

QString PictureLoader::Path() const
{
    return current_ ? current_->path : QString();
}

double PictureLoader::Progress() const
{
    return current_ ? current_->control.Progress() : 0.0;
}

bool PictureLoader::WaitForEnd(std::chrono::milliseconds sinceStart) const
{
    // The deadline counts from Start, not from this call: with sinceStart 200 ms, a call at 150 ms
    // waits at most 50 ms.
    return current_ && current_->result.wait_until(current_->started + sinceStart) == std::future_status::ready;
}

void PictureLoader::Cancel()
{
    if (!current_)
        return;
    current_->control.Cancel();
    current_.reset();
}

imaging::Image PictureLoader::Take()
{
    // Clearing current_ means this read's future is fetched once only and its Finished is never
    // emitted.
    const std::shared_ptr<Read> read = std::exchange(current_, nullptr);
    if (!read)
        return {};
    return read->result.get();
}

void PictureLoader::Ended(const Read* read)
{
    const auto found = std::find_if(reads_.begin(), reads_.end(), [read](const auto& r) { return r.get() == read; });
    if (found == reads_.end())
        return;
    const std::shared_ptr<Read> ended = *found;
    reads_.erase(found);
    // The queued call was the worker's last step, so this join waits only for the thread to
    // return.
    ended->worker.join();
    if (ended == current_)
        emit Finished();
}

}  // namespace pixmend
