/*
 * Watches one window's drag and drop events and lets through only a drag that carries a single
 * local, existing file of a format the program reads. Enter and move events use the same test as
 * the drop, so the refusal already shows while dragging. An accepted drop hands the path to the
 * opener through a queued call, after the drop event has returned.
 */
#include "pixmend/drop_open.h"

#include "imaging/formats.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace pixmend {
namespace {

// Takes the drop as a copy (or a link): the file only gets read. A move would tell the program it
// came from to delete it.
bool TakeAsCopy(QDropEvent* event)
{
    // Copy is tried before link; a drag offering neither, such as a move only, is refused.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions().testFlag(action)) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

}  // namespace

DropOpen::DropOpen(QWidget* window, Opener open) : QObject(window), window_(window), open_(std::move(open))
{
    setObjectName(QStringLiteral("DropOpen"));
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

QString DropOpen::DroppedPicture(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    if (!QFileInfo(path).isFile() || imaging::FindImageFormat(QFile::encodeName(path).toStdString()) == nullptr)
        return {};
    return path;
}

bool DropOpen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (DroppedPicture(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            TakeAsCopy(drag);
        // The window's drag events are consumed either way, so the window itself never handles
        // them.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DroppedPicture(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        if (!TakeAsCopy(drop))
            return true;
        // The lambda holds its own copy of path, which stays valid when the call runs later from
        // the event loop.
        QMetaObject::invokeMethod(this, [this, path] { open_(path); }, Qt::QueuedConnection);
        return true;
    }
    default: return false;
    }
}

}  // namespace pixmend
