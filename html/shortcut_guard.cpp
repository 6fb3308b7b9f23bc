#include "html/shortcut_guard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWebEngineView>

namespace html {

ShortcutGuard::ShortcutGuard(QWebEngineView* view, QWidget* window) : QObject(view), view_(view), window_(window)
{
    // The shortcut check goes to the focus object of the window, which inside the view is an
    // object of the web engine's own (and is replaced when the page's renderer restarts), so the
    // guard watches the check wherever it is sent and acts only while the view has the focus.
    qApp->installEventFilter(this);
}

QAction* ShortcutGuard::WindowAction(QWidget* window, const QKeySequence& keys)
{
    if (!window || keys.isEmpty())
        return nullptr;
    QList<QAction*> actions = window->actions();
    actions += window->findChildren<QAction*>();
    for (QAction* action : actions) {
        const Qt::ShortcutContext context = action->shortcutContext();
        if (context != Qt::WindowShortcut && context != Qt::ApplicationShortcut)
            continue;
        if (action->shortcuts().contains(keys))
            return action;
    }
    return nullptr;
}

bool ShortcutGuard::ViewHasFocus() const
{
    if (!view_)
        return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view_ || view_->isAncestorOf(focus));
}

bool ShortcutGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !ViewHasFocus())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence keys(key->keyCombination());
    if (!WindowAction(window_, keys))
        return QObject::eventFilter(watched, event);
    // Not claimed: the window's shortcut runs and takes the key press.
    key->ignore();
    return true;
}

}  // namespace html
