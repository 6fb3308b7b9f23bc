#include "html/download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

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

}  // namespace html
