#include "html/engine.h"

#include "common/error.h"
#include "common/paths.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <memory>

namespace html {

namespace {

// Plain character constants: RegisterEditorScheme may run during static initialisation (before
// main), when a QByteArray or QString constant of this file might not be constructed yet.
constexpr char kScheme[] = "res";
constexpr char kPageFile[] = "html.so/EDITOR";
constexpr char kScriptName[] = "editor-engine";

QByteArray ResourceBytes(const QString& name)
{
    QFile file(QStringLiteral(":/html/resources/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("The editing page is missing from the library (%1)").arg(name));
    return file.readAll();
}

// engine.js first, then the parts that register their commands with it, in name order, as one
// script so the order holds.
QString EngineScriptSource()
{
    QByteArray source = ResourceBytes(QStringLiteral("engine.js"));
    QStringList parts = QDir(QStringLiteral(":/html/resources")).entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name);
    parts.removeAll(QStringLiteral("engine.js"));
    for (const QString& part : parts)
        source += "\n" + ResourceBytes(part);
    return QString::fromUtf8(source);
}

// Serves the editing page, and nothing else, under the res scheme.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        QUrl url = job->requestUrl();
        url.setFragment(QString());
        if (url != EditorPageUrl()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(ResourceBytes(QStringLiteral("editor.html")));
        job->reply("text/html", buffer);
    }
};

// The page never leaves the editing page: a clicked link, a refresh inside the content or a dropped
// file would otherwise replace the document being edited.
class EditorPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        QUrl page = url;
        page.setFragment(QString());
        return page == EditorPageUrl() && !loaded_;
    }

public:
    void MarkLoaded() { loaded_ = true; }
    void ResetLoaded() { loaded_ = false; }

private:
    bool loaded_ = false;
};

// One handler per profile, owned by the profile.
void InstallSchemeHandler(QWebEngineProfile* profile)
{
    if (!profile->urlSchemeHandler(QByteArray(kScheme)))
        profile->installUrlSchemeHandler(QByteArray(kScheme), new PageSchemeHandler(profile));
}

}  // namespace

void RegisterEditorScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme{QByteArray(kScheme)};
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local so that pictures given as file:// addresses display in the page.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl EditorPageUrl()
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setPath(common::ExecutableFolder() + QLatin1String(kPageFile));
    return url;
}

Engine::Engine(QWebEngineView* view, QObject* parent) : QObject(parent), view_(view)
{
    RegisterEditorScheme();
    auto* page = new EditorPage(view_);
    view_->setPage(page);
    InstallSchemeHandler(page->profile());

    QWebEngineSettings* settings = page->settings();
    // The fragment is outside content: none of its scripts or handlers may run.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    QWebEngineScript script;
    script.setName(QString::fromLatin1(kScriptName));
    script.setSourceCode(EngineScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);

    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        // Only the editing page's own load counts; nothing else is ever let through.
        if (!ok || ready_)
            return;
        ready_ = true;
        page->MarkLoaded();
        emit DocumentComplete();
    });
}

Engine::~Engine() = default;

void Engine::Navigate()
{
    ready_ = false;
    static_cast<EditorPage*>(view_->page())->ResetLoaded();
    view_->load(EditorPageUrl());
}

namespace {

QString CallText(const QString& name, const QVariantList& args)
{
    const QByteArray nameJson = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    const QByteArray argsJson = QJsonDocument(QJsonArray::fromVariantList(args)).toJson(QJsonDocument::Compact);
    // nameJson is a one-element array: take its element.
    return QStringLiteral("window.__editorEngineCall(%1[0], %2)")
        .arg(QString::fromUtf8(nameJson), QString::fromUtf8(argsJson));
}

}  // namespace

QVariant Engine::Call(const QString& name, const QVariantList& args, int timeoutMs)
{
    if (!ready_)
        throw common::Error(QStringLiteral("The editing page is not ready"));

    // The answer may come after a time-out, when this frame is gone: it goes to shared state.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    view_->page()->runJavaScript(CallText(name, args), QWebEngineScript::ApplicationWorld,
                                 [answer, loopGuard](const QVariant& result) {
                                     answer->done = true;
                                     answer->value = result;
                                     if (loopGuard)
                                         loopGuard->quit();
                                 });
    if (!answer->done) {
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->done)
        throw common::Error(QStringLiteral("The editing engine did not answer %1").arg(name));
    const QVariantMap result = answer->value.toMap();
    if (!result.value(QStringLiteral("ok")).toBool()) {
        const QString error = result.value(QStringLiteral("error")).toString();
        throw common::Error(QStringLiteral("The editing engine failed in %1: %2")
                                .arg(name, error.isEmpty() ? QStringLiteral("no answer") : error));
    }
    return result.value(QStringLiteral("value"));
}

void Engine::AddScriptPart(const QString& script)
{
    // One script, so that the part runs after the engine it registers with on every load.
    QWebEngineScriptCollection& scripts = view_->page()->scripts();
    for (QWebEngineScript engineScript : scripts.find(QString::fromLatin1(kScriptName))) {
        scripts.remove(engineScript);
        engineScript.setSourceCode(engineScript.sourceCode() + QLatin1Char('\n') + script);
        scripts.insert(engineScript);
    }
    if (ready_)
        view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void Engine::Post(const QString& name, const QVariantList& args)
{
    if (!ready_)
        return;
    view_->page()->runJavaScript(CallText(name, args), QWebEngineScript::ApplicationWorld);
}

}  // namespace html
