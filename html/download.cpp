#include "html/download.h"

#include "common/interface_texts.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace html {

namespace {

// A picture larger than this is not a picture for a fragment: refusing it keeps a hostile or broken
// server from filling the disk.
constexpr qint64 kMaxDownloadBytes = 256LL * 1024 * 1024;

}  // namespace

bool DownloadToFile(const QUrl& url, const QString& path, int timeoutMs)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);  // owned by manager

    // Abandoned: timed out, too large or not writable. The reply's own error covers the rest.
    bool abandoned = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        if (abandoned)
            return;
        if (file.size() + chunk.size() > kMaxDownloadBytes || file.write(chunk) != chunk.size()) {
            abandoned = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        abandoned = true;
        reply->abort();
        loop.quit();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (!abandoned && reply->isFinished()) {
        const QByteArray rest = reply->readAll();
        if (file.write(rest) != rest.size())
            abandoned = true;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !abandoned && reply->isFinished() && reply->error() == QNetworkReply::NoError && status >= 200
                    && status < 300;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

// One download of DownloadAll: its reply, and the file written as the body arrives.
struct Transfer {
    DownloadJob* job = nullptr;
    QNetworkReply* reply = nullptr;
    std::unique_ptr<QSaveFile> file;
    bool abandoned = false;
    bool finished = false;
};

bool Succeeded(const Transfer& transfer)
{
    const int status = transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return !transfer.abandoned && transfer.reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

}  // namespace

bool DownloadAll(std::vector<DownloadJob>& jobs, int timeoutMs, QWidget* progressParent)
{
    QNetworkAccessManager manager;
    std::vector<std::unique_ptr<Transfer>> transfers;
    QEventLoop loop;
    int pending = 0;
    std::unique_ptr<QProgressDialog> progress;
    if (progressParent) {
        progress = std::make_unique<QProgressDialog>(common::TranslateText(QStringLiteral("Downloading pictures...")),
                                                     common::TranslateText(QStringLiteral("Cancel")), 0, int(jobs.size()),
                                                     progressParent);
        progress->setObjectName(QStringLiteral("DownloadProgress"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setValue(0);
    }
    const auto finish = [&](Transfer& transfer) {
        if (transfer.finished)
            return;
        transfer.finished = true;
        if (!transfer.abandoned) {
            const QByteArray rest = transfer.reply->readAll();
            if (transfer.file->write(rest) != rest.size())
                transfer.abandoned = true;
        }
        transfer.job->done = Succeeded(transfer) && transfer.file->commit();
        if (!transfer.job->done)
            transfer.file->cancelWriting();
        --pending;
        if (progress)
            progress->setValue(int(jobs.size()) - pending);
        if (pending == 0)
            loop.quit();
    };
    for (DownloadJob& job : jobs) {
        job.done = false;
        const QString scheme = job.url.scheme().toLower();
        if (!job.url.isValid() || (scheme != u"http" && scheme != u"https"))
            continue;
        auto transfer = std::make_unique<Transfer>();
        transfer->job = &job;
        transfer->file = std::make_unique<QSaveFile>(job.path);
        if (!transfer->file->open(QIODevice::WriteOnly))
            continue;
        QNetworkRequest request(job.url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        transfer->reply = manager.get(request);
        Transfer* t = transfer.get();
        QObject::connect(t->reply, &QNetworkReply::readyRead, &loop, [t] {
            const QByteArray chunk = t->reply->readAll();
            if (t->abandoned)
                return;
            if (t->file->size() + chunk.size() > kMaxDownloadBytes || t->file->write(chunk) != chunk.size()) {
                t->abandoned = true;
                t->reply->abort();
            }
        });
        QObject::connect(t->reply, &QNetworkReply::finished, &loop, [&finish, t] { finish(*t); });
        ++pending;
        transfers.push_back(std::move(transfer));
    }
    const auto abandonAll = [&] {
        for (const auto& transfer : transfers) {
            if (!transfer->finished) {
                transfer->abandoned = true;
                transfer->reply->abort();
            }
        }
    };
    bool cancelled = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, abandonAll);
    if (progress)
        QObject::connect(progress.get(), &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            abandonAll();
        });
    if (pending > 0) {
        timer.start(timeoutMs);
        // The dialog takes the user's input while it is up; without one nothing may reach the window.
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    return !cancelled;
}

}  // namespace html
