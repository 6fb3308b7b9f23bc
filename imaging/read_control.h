#pragma once

// Progress and cancellation of a reader that runs on another thread than the one waiting for it.
// The waiting side makes a ReadControl, installs it on the reading thread with ScopedReadControl and
// may Cancel it at any time; readers call ReadCheckpoint at natural points (a band of rows, a
// metafile record), which records progress and throws ReadCancelled once cancelled. Without an
// installed control ReadCheckpoint costs one thread-local load and does nothing.
// A reader that fills its picture top rows first also tells, through ReadRowsFinal, how many of
// them are final, so that the waiting side can start on them while the rest is decoded.

#include "imaging/error.h"
#include "imaging/image.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace imaging {

// Thrown by ReadCheckpoint when the reader's control was cancelled; callers treat it as "the user
// stopped this", not as a damaged file.
class ReadCancelled : public Error {
public:
    ReadCancelled() : Error("Opening the picture was cancelled") {}
};

class ReadControl {
public:
    // Any thread.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Fraction of the reader's work done, 0 to 1, as last reported.
    double Progress() const { return progress_.load(std::memory_order_relaxed); }

    // Reader side.
    void Report(std::uint64_t done, std::uint64_t total)
    {
        if (total > 0) {
            const double fraction = done >= total ? 1.0 : double(done) / double(total);
            progress_.store(fraction, std::memory_order_relaxed);
        }
    }

    // Told, on the reading thread, the picture a reader fills and how many of its top rows are
    // final: no later step of the read changes them. The picture's pixel buffer stays where it is
    // until the reader returns it (moved out of the shared picture); a listener that keeps the
    // shared picture keeps the buffer beyond a failed read. Set before the read starts, or by the
    // reading thread.
    using RowsListener = std::function<void(const std::shared_ptr<Image>& image, int rows)>;
    void SetRowsListener(RowsListener listener) { rowsListener_ = std::move(listener); }
    const RowsListener& RowsFinalListener() const { return rowsListener_; }

private:
    RowsListener rowsListener_;
    std::atomic<bool> cancelled_{false};
    std::atomic<double> progress_{0.0};
};

namespace detail {
inline thread_local ReadControl* currentReadControl = nullptr;
}

// Installs control for readers that run on the calling thread while this object lives.
class ScopedReadControl {
public:
    explicit ScopedReadControl(ReadControl& control) : previous_(detail::currentReadControl)
    {
        detail::currentReadControl = &control;
    }
    ~ScopedReadControl() { detail::currentReadControl = previous_; }
    ScopedReadControl(const ScopedReadControl&) = delete;
    ScopedReadControl& operator=(const ScopedReadControl&) = delete;

private:
    ReadControl* previous_;
};

// Called by readers: done of total units of their work. Throws ReadCancelled when cancelled.
inline void ReadCheckpoint(std::uint64_t done, std::uint64_t total)
{
    ReadControl* control = detail::currentReadControl;
    if (control == nullptr) return;
    control->Report(done, total);
    if (control->Cancelled()) throw ReadCancelled();
}

// Called by readers that fill image top rows first, each row once and for all: rows [0, rows) are
// final. Such a reader holds its picture shared, so that rows already given stay readable whatever
// becomes of the read, and returns it moved out. A reader that makes a pass over the whole picture
// afterwards (a colour conversion) must not call it. Costs nothing without an installed listener.
inline void ReadRowsFinal(const std::shared_ptr<Image>& image, int rows)
{
    ReadControl* control = detail::currentReadControl;
    if (control != nullptr && control->RowsFinalListener())
        control->RowsFinalListener()(image, rows);
}

// The read control installed on the calling thread, or null.
inline ReadControl* CurrentReadControl() { return detail::currentReadControl; }

}  // namespace imaging
