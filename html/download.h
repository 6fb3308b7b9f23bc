#pragma once

// Fetching a remote picture into the work folder. The download blocks the caller (the user
// interface thread) in a local event loop that takes no user input, as a remote picture is fetched
// while the document is saved or while the state tick shows it.

#include <QString>
#include <QUrl>

#include <vector>

class QWidget;

namespace html {

inline constexpr int kDefaultDownloadTimeoutMs = 30000;

// Downloads url (http or https, redirects followed when they stay as safe) into path. The file is
// written only when the whole body arrived with a success status; otherwise, and when the download
// does not finish within timeoutMs, it is abandoned, nothing is written and the answer is false.
bool DownloadToFile(const QUrl& url, const QString& path, int timeoutMs = kDefaultDownloadTimeoutMs);

struct DownloadJob {
    QUrl url;
    QString path;
    bool done = false;  // set when the file at path holds the whole picture
};

// Runs the downloads together, each with DownloadToFile's rules, all abandoned after timeoutMs.
// While they run, a progress dialog over progressParent (none when it is null) counts them and
// offers Cancel, which abandons those not yet done; the window repaints meanwhile, and its input
// waits behind the dialog. Answers false when the user cancelled.
bool DownloadAll(std::vector<DownloadJob>& jobs, int timeoutMs, QWidget* progressParent);

}  // namespace html
