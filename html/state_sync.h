#pragma once

// The state tick: the engine sends no change notifications, so the window polls it ten times a
// second and mirrors the state at the selection in its controls: the formatting buttons, the
// colour palettes, the font lists, the four property panels and the status bar's indicators.
// A panel is filled only when another element has become current, so that what the user types
// into it survives the polling; the remembered values live in the module's CallState.

#include "html/call_state.h"
#include "html/download.h"
#include "html/lock_keys.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QLabel;
class QNetworkAccessManager;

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
    ~StateSync();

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
    // The undo history's newest steps as the last tick that saw them change read them: {undo,
    // redo}, each a list of {html, caret} oldest first, what the history's restoreHistory takes
    // to give a rebuilt document its history back. Empty when no complete copy is kept.
    QVariantMap KeptHistory() const;
    // Forgets what was kept (a document loaded from its file starts afresh).
    void ForgetKept();

    // Nothing changes the document or the selection but the user's input and the engine commands
    // of the window, so while neither came since the last tick, a tick asks the engine only once a
    // second (for what the engine cannot announce, such as a lock key pressed in another program).
    // Input anywhere in the application wakes the ticks for a second; any engine command other
    // than the tick's own makes the next tick ask.
    static constexpr int kQuietTicksBetweenAsks = 10;
    static constexpr int kAwakeTicksAfterInput = 10;
    void Wake() { awakeTicks_ = kAwakeTicksAfterInput; }

    // The time a picture from the web may take to arrive when it first becomes current.
    void SetDownloadTimeout(int milliseconds) { downloadTimeoutMs_ = milliseconds; }

    // A picture from the web that became current is being fetched into the work folder. The tick
    // does not wait for it: the panel shows the picture's address meanwhile, and when the whole
    // picture has arrived the element and the panel are pointed at the local copy. Another picture
    // becoming current abandons the fetch; a fetch that fails keeps the address.
    bool PictureDownloadPending() const { return picture_ != nullptr; }

private:
    // The steps of a tick in their order; each answers false when the tick ends there.
    void Run();
    void ShowFormatting(const QVariantMap& tick);
    bool SyncTable(const QVariantMap& table);
    bool SyncImage(const QVariantMap& image);
    bool SyncLink(const QVariantMap& link);
    bool SyncCell(const QVariantMap& cell);
    QVariantMap ShownPanels() const;
    void ShowIndicators(bool overwrite);
    void KeepHistory(const QVariant& history);
    void StartPictureDownload(const QString& id, const QString& source);
    void AbandonPictureDownload();
    // Puts a finished download in place; after a tick when one is running.
    void PictureArrived();

    Engine& engine_;
    CallState& state_;
    StateControls controls_;
    LockKeyReader lockKeys_;
    int downloadTimeoutMs_ = kDefaultDownloadTimeoutMs;
    bool running_ = false;
    QString keptMarkup_;
    QVariant keptCaret_;
    bool hasKeptMarkup_ = false;

    // The picture being fetched: its element, the address fetched and the file it goes to. The
    // manager outlives the download; the context object ends the callbacks with this object.
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<FileDownload> picture_;
    QString pictureId_;
    QString pictureSource_;
    QString picturePath_;
    bool pictureArrived_ = false;
    QTimer pictureTimeout_;
    QObject context_;

    // The kept history: each step's {html, caret} by its serial, and the serials of the undo and
    // redo steps in order. Incomplete when a step's mark-up was not received (then asked again).
    QMap<qint64, QVariantMap> historySteps_;
    QList<qint64> undoSerials_;
    QList<qint64> redoSerials_;
    bool historyComplete_ = false;
    bool resendHistory_ = false;

    // Skipping the engine while nothing happens (see Wake).
    std::unique_ptr<QObject> inputWatch_;
    QVariantMap lastPanels_;
    quint64 seenCommands_ = 0;
    bool asked_ = false;
    int awakeTicks_ = 0;
    int quietTicks_ = 0;
    bool lastOverwrite_ = false;
    bool reachedIndicators_ = false;  // the last tick that read the state went through every section
};

}  // namespace html
