#pragma once

#include "imaging/image.h"
#include "imaging/read_control.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace pixmend {

// Reads picture files on worker threads, so that the window keeps drawing and answering keys while
// a large or slow file is read, and the user can give a read up. One read is current at a time. A
// read given up (Cancel, or another Start) is told through its ReadControl to stop at the reader's
// next checkpoint, and whatever it ends with is dropped; its thread is joined when it ends, or
// at the latest when the loader goes.
class PictureLoader : public QObject {
    Q_OBJECT

public:
    // Reads the picture at a path on a worker thread; throws imaging::Error.
    using Reader = std::function<imaging::Image(const QString& path)>;

    explicit PictureLoader(QObject* parent = nullptr);
    // Gives the current read up and waits for every worker thread to end.
    ~PictureLoader() override;

    // The reader used by reads started from now on; the default reads the file by its extension.
    void SetReader(Reader reader) { reader_ = std::move(reader); }

    // Starts reading path as the current read, giving up the one before.
    void Start(const QString& path);
    // A read is current: started and neither taken nor given up.
    bool Busy() const { return current_ != nullptr; }
    // The current read's path (empty when there is none).
    QString Path() const;
    // The current read's progress, 0 to 1, as its reader last reported it.
    double Progress() const;
    // Waits for the current read to end, until sinceStart has passed since it was started; true
    // when it has ended (Take gives its outcome).
    bool WaitForEnd(std::chrono::milliseconds sinceStart) const;
    // Gives the current read up; Finished is not emitted for it.
    void Cancel();
    // Takes the ended current read's picture, rethrowing its failure; the read is then no longer
    // current. Waits for it when it has not ended yet.
    imaging::Image Take();

signals:
    // The current read ended; Take gives its outcome. Emitted from the event loop.
    void Finished();

private:
    struct Read {
        QString path;
        imaging::ReadControl control;
        std::future<imaging::Image> result;
        std::chrono::steady_clock::time_point started;
        std::thread worker;
    };

    // From the event loop, after read's worker has ended its work.
    void Ended(const Read* read);

    Reader reader_;
    std::shared_ptr<Read> current_;
    std::vector<std::shared_ptr<Read>> reads_;  // every read whose worker has not been joined
};

}  // namespace pixmend
