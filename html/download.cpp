/*
 * FileDownload streams an http or https reply into a QSaveFile. Receive appends each readyRead
 * chunk, and Finish commits the file only when the whole body arrived with a 2xx status. Abandon
 * marks the download failed and finishes it at once. The finished_ flag makes each download end
 * exactly once, whichever of the reply, the timer or the owner gets there first. DownloadToFile
 * waits for one download in a local event loop with a single-shot timer that abandons it.
 * DownloadAll starts every job on one manager, counts Finished signals down to quit its loop, and
 * abandons everything on timeout or Cancel.
 */
#include "html/download.h"

#include "common/interface_texts.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>

namespace html {

namespace {

// A picture larger than this is not a picture for a fragment: refusing it keeps a hostile or broken
// server from filling the disk.
constexpr qint64 kMaxDownloadBytes = 256LL * 1024 * 1024;

}  // namespace

FileDownload::FileDownload(QNetworkAccessManager& manager, const QUrl& url, const QString& path, QObject* parent)
    : QObject(parent)
{
    const QString scheme = url.scheme().toLower();
    // Any other scheme, or an invalid URL, takes the queued failure path below.
    if (url.isValid() && (scheme == u"http" || scheme == u"https")) {
        file_ = std::make_unique<QSaveFile>(path);
        if (file_->open(QIODevice::WriteOnly)) {
            QNetworkRequest request(url);
            // Redirects are followed unless they lower security, such as https to http.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            reply_ = manager.get(request);
            connect(reply_, &QNetworkReply::readyRead, this, &FileDownload::Receive);
            connect(reply_, &QNetworkReply::finished, this, &FileDownload::Finish);
            return;
        }
    }
    // Nothing can be fetched: the failure is reported from the event loop like any other end.
    QMetaObject::invokeMethod(this, &FileDownload::Finish, Qt::QueuedConnection);
}

FileDownload::~FileDownload()
{
    // After Finish the reply is already released and the file committed or cancelled, so there is
    // nothing left to undo.
    if (finished_)
        return;
    if (reply_) {
        // Disconnecting before abort keeps the finished signal that abort raises from reaching
        // Finish on an object being destroyed.
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
        reply_->deleteLater();
    }
    if (file_)
        file_->cancelWriting();
}

void FileDownload::Abandon()
{
    if (finished_)
        return;
    abandoned_ = true;
    Finish();
}

void FileDownload::Receive()
{
    if (!reply_)
        return;
    const QByteArray chunk = reply_->readAll();
    if (abandoned_)
        return;
    // The limit is checked before writing: with 255 MiB already written, a 2 MiB chunk passes 256
    // MiB and the download is abandoned, which finishes it at once.
    if (file_->size() + chunk.size() > kMaxDownloadBytes || file_->write(chunk) != chunk.size())
        Abandon();
}

void FileDownload::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        // A reply still running here means Finish came from Abandon, so the download counts as
        // failed.
        if (!reply_->isFinished())
            abandoned_ = true;
        if (!abandoned_) {
            const QByteArray rest = reply_->readAll();
            if (file_->write(rest) != rest.size())
                abandoned_ = true;
        }
        // Without an HTTP status (a connection failure) the attribute gives 0, which fails the 200
        // to 299 check.
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // commit comes last in the condition, so the file is made permanent only after every other
        // check passed.
        succeeded_ = !abandoned_ && reply_->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                     file_->commit();
        if (!reply_->isFinished())
            reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    // Also covers the constructor's failure path, where file_ may be null or was never opened.
    if (!succeeded_ && file_)
        file_->cancelWriting();
    emit Finished(succeeded_);
}

bool DownloadToFile(const QUrl& url, const QString& path, int timeoutMs)
{
    QNetworkAccessManager manager;
    FileDownload download(manager, url, path);
    QEventLoop loop;
    QObject::connect(&download, &FileDownload::Finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &download, &FileDownload::Abandon);
    timer.start(timeoutMs);
    // The loop is entered only for a download not yet ended, so it never waits for a quit that has
    // already come.
    if (!download.IsFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return download.Succeeded();
}

bool DownloadAll(std::vector<DownloadJob>& jobs, int timeoutMs, QWidget* progressParent)
{
    if (jobs.empty())
        return true;
    QNetworkAccessManager manager;
    // Declared after manager, so every FileDownload is destroyed before the manager it needs.
    std::vector<std::unique_ptr<FileDownload>> downloads;
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> progress;
    if (progressParent) {
        progress = std::make_unique<QProgressDialog>(common::TranslateText(QStringLiteral("Downloading pictures...")),
                                                     common::TranslateText(QStringLiteral("Cancel")), 0, int(jobs.size()),
                                                     progressParent);
        progress->setObjectName(QStringLiteral("DownloadProgress"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        // The dialog neither closes nor resets at its maximum; it stays until it is destroyed on
        // return.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
    }
    // With 3 jobs, the dialog shows 1, 2, then 3 as downloads end, and the loop quits when pending
    // reaches 0.
    int pending = int(jobs.size());
    for (DownloadJob& job : jobs) {
        job.done = false;
        auto download = std::make_unique<FileDownload>(manager, job.url, job.path);
        // Each handler holds a pointer to its own job's done flag, which stays valid because jobs
        // is not resized during the call.
        QObject::connect(download.get(), &FileDownload::Finished, &loop, [&, done = &job.done](bool succeeded) {
            *done = succeeded;
            --pending;
            if (progress)
                progress->setValue(int(jobs.size()) - pending);
            if (pending == 0)
                loop.quit();
        });
        downloads.push_back(std::move(download));
    }
    const auto abandonAll = [&] {
        for (const auto& download : downloads)
            download->Abandon();
    };
    bool cancelled = false;
    QTimer timer;
    timer.setSingleShot(true);
    // Abandon returns early for downloads already ended; each one still running emits Finished at
    // once, so pending reaches 0 and the loop quits.
    QObject::connect(&timer, &QTimer::timeout, &loop, abandonAll);
    if (progress)
        QObject::connect(progress.get(), &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            abandonAll();
        });
    timer.start(timeoutMs);
    // The dialog takes the user's input while it is up; without one nothing may reach the window.
    loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Timeouts and failures do not change the answer; they show only in each job's done flag.
    return !cancelled;
}

}  // namespace html
