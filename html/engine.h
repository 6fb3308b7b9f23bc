#pragma once

// The C++ side of the editing engine: a QWebEngineView showing the editing page, with the engine
// script running in the application world (where the fragment's own scripts, which never run
// anyway, could not reach it). The window talks to the document only through Call/Post, naming a
// command of the engine script; element handles crossing over are uniqueID texts.

#include <QObject>
#include <QUrl>
#include <QVariant>

class QWebEngineView;

namespace html {

// Registers the "res" URL scheme with the web engine. Must run before any web engine object
// exists in the process; later calls do nothing.
void RegisterEditorScheme();

// "res://" + the host executable's folder + "html.so/EDITOR": the address of the editing page.
// In-page anchor links come back as this address + "#name".
QUrl EditorPageUrl();

class Engine : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10000;

    // Sets up view (page that refuses navigation away from the editing page, scripts of the
    // document disabled, engine script injected, requests other than pictures, video, sound and
    // the editing page itself refused). The view
    // stays owned by its parent widget.
    explicit Engine(QWebEngineView* view, QObject* parent = nullptr);
    ~Engine() override;

    QWebEngineView* View() const { return view_; }

    // Loads the editing page; DocumentComplete follows when it has loaded.
    void Navigate();
    bool IsReady() const { return ready_; }

    // The page's renderer ended (crashed or was killed) since the page last loaded: the page shows
    // nothing until it is loaded again, and every call fails until then.
    bool RendererEnded() const { return rendererEnded_; }

    // Calls the engine script's command `name` with args (each a QString, number, bool or
    // QVariantList/QVariantMap of those) and waits for its result in a local event loop that
    // excludes user input. Throws common::Error when the page is not ready, the command is unknown
    // or fails, or no answer comes within timeoutMs.
    QVariant Call(const QString& name, const QVariantList& args = {}, int timeoutMs = kDefaultTimeoutMs);

    // Gives the page the keyboard focus, with the caret where it was: after a panel's command, so
    // that typing goes on in the document.
    void FocusPage();

    // Calls a command without waiting for its result.
    void Post(const QString& name, const QVariantList& args = {});

    // How many commands Call and Post have sent: a change of it tells the state tick that the
    // document or the selection may have changed without the user's input.
    quint64 CommandCount() const { return commandCount_; }

    // Adds script, a part that registers more commands through window.__editorEngine.register,
    // after the parts built into the library: it runs with them on every later load, and at once
    // when the page has loaded already. The product's commands are all built in; this is for
    // programs that look into the document beyond them (tests, benchmarks).
    void AddScriptPart(const QString& script);

    // Has the engine script run command `name` with args at the end of every later load of the
    // page, after all its parts, in the order given: the page then reports itself loaded with them
    // done, without a round trip each. Failures are not reported; a command whose result matters
    // goes through Call.
    void CallOnLoad(const QString& name, const QVariantList& args = {});

signals:
    // The editing page has finished loading (once per Navigate).
    void DocumentComplete();

    // The page's renderer has ended; the page is not ready until Navigate loads it again.
    void RendererTerminated();

private:
    void AwaitNewRenderer();
    // Puts the engine script, its added parts and the load commands into the page as one script.
    void InstallScript();

    QWebEngineView* view_;
    // The built-in script with the parts added to it, and the commands run at the end of each load.
    QString scriptSource_;
    QString loadCalls_;
    bool ready_ = false;
    bool rendererEnded_ = false;
    quint64 commandCount_ = 0;
};

}  // namespace html
