#pragma once

// Keeps the editing view from taking the window's shortcuts. The web view claims the standard
// editing keys (Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A...) for the page before the window's
// actions are looked at, so the page would run its own undo or paste and the window's command
// (with what it does besides, such as the guide borders after a paste) would never run. The guard
// refuses the view that claim for every key that is a shortcut of one of the window's actions:
// the action runs, and the key never reaches the page, so each key acts exactly once. A key whose
// action cannot run (disabled, or on a hidden toolbar) still reaches the page.

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QAction;
class QWebEngineView;
class QWidget;

namespace html {

class ShortcutGuard : public QObject {
    Q_OBJECT

public:
    // Guards view inside window; lives as long as the view.
    ShortcutGuard(QWebEngineView* view, QWidget* window);

    // The action of window (its own or one of its children's) with keys as a shortcut that acts
    // anywhere in the window, or none.
    static QAction* WindowAction(QWidget* window, const QKeySequence& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ViewHasFocus() const;

    QPointer<QWebEngineView> view_;
    QPointer<QWidget> window_;
};

}  // namespace html
