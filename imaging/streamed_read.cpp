#include "imaging/streamed_read.h"

#include "imaging/formats.h"

#include <algorithm>

namespace imaging {

StreamedRead::StreamedRead(std::string path) : path_(std::move(path))
{
    control_.SetRowsListener([this](const std::shared_ptr<Image>& image, int rows) { RowsFinal(image, rows); });
    thread_ = std::thread([this] { Read(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return sized_ || ended_; });
    if (failure_) {
        const std::exception_ptr failure = failure_;
        lock.unlock();
        Join();
        std::rethrow_exception(failure);
    }
}

StreamedRead::~StreamedRead()
{
    control_.Cancel();
    Join();
}

void StreamedRead::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void StreamedRead::Read()
{
    ScopedReadControl installed(control_);
    Image image;
    std::exception_ptr failure;
    try {
        image = ReadImageFile(path_);
    } catch (const ReadCancelled&) {
        // Only the destructor cancels, and nobody waits for rows any more.
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    if (!failure && !image.Empty()) {
        // The rows already given were read from this very buffer: a reader that told its rows must
        // return the picture it filled.
        if (sized_ && view_.Pixels() != image.Pixels().data())
            failure = std::make_exception_ptr(Error("The picture was read into another place than it was told"));
        image_ = std::move(image);
        if (!sized_)
            view_ = ImageView(image_);
        sized_ = true;
        finalRows_ = image_.Height();
    }
    failure_ = failure;
    ended_ = true;
    changed_.notify_all();
}

void StreamedRead::RowsFinal(const std::shared_ptr<Image>& image, int rows)
{
    const std::lock_guard lock(mutex_);
    if (!sized_) {
        filling_ = image;
        view_ = ImageView(*image);
        sized_ = true;
        changed_.notify_all();
    }
    finalRows_ = std::max(finalRows_, std::min(rows, image->Height() - 1));
    if (awaited_ > 0 && finalRows_ >= awaited_)
        changed_.notify_all();
}

void StreamedRead::Await(int rows)
{
    std::unique_lock lock(mutex_);
    if (finalRows_ >= rows)
        return;
    awaited_ = rows;
    changed_.wait(lock, [&] { return finalRows_ >= rows || ended_; });
    awaited_ = 0;
    if (finalRows_ >= rows)
        return;
    if (failure_)
        std::rethrow_exception(failure_);
    throw ReadCancelled();
}

bool StreamedRead::Whole()
{
    const std::lock_guard lock(mutex_);
    return ended_ && !failure_;
}

Image StreamedRead::Take()
{
    Join();
    if (failure_)
        std::rethrow_exception(failure_);
    if (!ended_ || image_.Empty())
        throw ReadCancelled();
    return std::move(image_);
}

}  // namespace imaging
