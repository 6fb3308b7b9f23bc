#pragma once

// Fetching remote pictures into the work folder. A FileDownload runs while the event loop runs and
// reports its end; DownloadToFile and DownloadAll wait for theirs in a local event loop (the save
// fetches its pictures before it writes the document).

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QWidget;

namespace html {

inline constexpr int kDefaultDownloadTimeoutMs = 30000;

// One download of url (http or https, redirects followed when they stay as safe) into path. The
// file is written only when the whole body arrived with a success status; otherwise nothing is
// written. Finished comes exactly once, from the event loop (also for an address that cannot be
// fetched at all, so a caller may connect after construction), or at once from Abandon. Destroying
// the object abandons a download under way without Finished. manager must outlive the object.
class FileDownload : public QObject {
    Q_OBJECT
public:
    FileDownload(QNetworkAccessManager& manager, const QUrl& url, const QString& path, QObject* parent = nullptr);
    ~FileDownload() override;

    // Stops a download under way; it ends as failed.
    void Abandon();
    bool IsFinished() const { return finished_; }
    // The file at path holds the whole picture.
    bool Succeeded() const { return succeeded_; }

signals:
    void Finished(bool succeeded);

private:
    void Receive();
    void Finish();

    QNetworkReply* reply_ = nullptr;  // owned by the manager; released when finished
    std::unique_ptr<QSaveFile> file_;
    bool abandoned_ = false;  // timed out, too large, not writable or stopped by the owner
    bool finished_ = false;
    bool succeeded_ = false;
};

// One download, waited for in a local event loop that takes no user input; abandoned when it does
// not finish within timeoutMs. Answers whether path now holds the picture.
bool DownloadToFile(const QUrl& url, const QString& path, int timeoutMs = kDefaultDownloadTimeoutMs);

struct DownloadJob {
    QUrl url;
    QString path;
    bool done = false;  // set when the file at path holds the whole picture
};

// Runs the downloads together, each with FileDownload's rules, all abandoned after timeoutMs.
// While they run, a progress dialog over progressParent (none when it is null) counts them and
// offers Cancel, which abandons those not yet done; the window repaints meanwhile, and its input
// waits behind the dialog. Answers false when the user cancelled.
bool DownloadAll(std::vector<DownloadJob>& jobs, int timeoutMs, QWidget* progressParent);

}  // namespace html
