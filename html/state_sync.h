#pragma once

// The state tick: the engine sends no change notifications, so the window polls it ten times a
// second and mirrors the state at the selection in its controls: the formatting buttons, the
// colour palettes, the font lists, the four property panels and the status bar's indicators.
// A panel is filled only when another element has become current, so that what the user types
// into it survives the polling; the remembered values live in the module's CallState.

#include "html/call_state.h"
#include "html/download.h"
#include "html/lock_keys.h"

#include <QVariantMap>

#include <functional>

class QLabel;

namespace html {

class CellPropertiesPanel;
class Engine;
class FormattingToolbar;
class HyperlinkPanel;
class ImagePanel;
class TablePropertiesPanel;

// The window's controls the tick writes. A missing (null) one is skipped.
struct StateControls {
    FormattingToolbar* formatting = nullptr;
    TablePropertiesPanel* tableProperties = nullptr;
    ImagePanel* image = nullptr;
    HyperlinkPanel* hyperlink = nullptr;
    CellPropertiesPanel* cellProperties = nullptr;
    QLabel* capsLock = nullptr;  // status panel 1, "CAP"
    QLabel* numLock = nullptr;   // status panel 2, "NUM"
    QLabel* insert = nullptr;    // status panel 3, "INS" or "OVR"
};

using LockKeyReader = std::function<LockKeyState()>;

class StateSync {
public:
    // engine and state must outlive this object; the controls must live as long as ticks run.
    StateSync(Engine& engine, CallState& state, const StateControls& controls, LockKeyReader lockKeys = ReadLockKeys);

    // One tick (StateTimerTimer): one engine call for the whole state, plus the localising calls
    // when a picture or link first becomes current. Every failure ends the tick silently; what was
    // set before stays, and the next tick tries again. A tick asked for while one is running (the
    // engine call waits in an event loop where the timer still fires) does nothing.
    void Tick();

    // The document as the last tick that saw a change read it, and the caret of the last tick:
    // what the window rebuilds the document from when the engine's renderer ends. Empty (null
    // caret) before the first tick.
    const QString& KeptMarkup() const { return keptMarkup_; }
    const QVariant& KeptCaret() const { return keptCaret_; }
    bool HasKeptMarkup() const { return hasKeptMarkup_; }
    // Forgets what was kept (a document loaded from its file starts afresh).
    void ForgetKept();

    // The time a picture from the web may take to arrive when it first becomes current.
    void SetDownloadTimeout(int milliseconds) { downloadTimeoutMs_ = milliseconds; }

private:
    // The steps of a tick in their order; each answers false when the tick ends there.
    void Run();
    void ShowFormatting(const QVariantMap& tick);
    bool SyncTable(const QVariantMap& table);
    bool SyncImage(const QVariantMap& image);
    bool SyncLink(const QVariantMap& link);
    bool SyncCell(const QVariantMap& cell);
    void ShowIndicators(const QVariantMap& tick);

    Engine& engine_;
    CallState& state_;
    StateControls controls_;
    LockKeyReader lockKeys_;
    int downloadTimeoutMs_ = kDefaultDownloadTimeoutMs;
    bool running_ = false;
    QString keptMarkup_;
    QVariant keptCaret_;
    bool hasKeptMarkup_ = false;
};

}  // namespace html
