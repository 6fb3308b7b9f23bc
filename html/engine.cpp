#include "html/engine.h"

#include "common/error.h"
#include "common/paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlScheme>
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

// The page never leaves the editing page: a clicked link, a refresh inside the content or a dropped
// file would otherwise replace the document being edited.
class EditorPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // The editing page is given to the engine as text with the editing page's address as its base
    // (Engine::Navigate): the browser then needs no round trip through a scheme handler on this
    // thread, and the document's address is still EditorPageUrl(). That load is the only one let
    // through, and only until it has finished.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return isMainFrame && !loaded_ && type == NavigationTypeTyped && url.scheme() == QLatin1String("data");
    }

public:
    void MarkLoaded() { loaded_ = true; }
    void ResetLoaded() { loaded_ = false; }

private:
    bool loaded_ = false;
};

// The engine fetches only what the document shows: pictures, video and sound, and the editing page
// itself. Style sheets, fonts, imports, prefetches and the rest are refused: the fragment comes
// from anyone, and each such request would tell a remote server that it is being edited, and from
// where, or read a local file into the page.
class FetchGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!Allowed(info))
            info.block(true);
    }

    static bool Allowed(const QWebEngineUrlRequestInfo& info)
    {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return true;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
            return true;
        default:
            return false;
        }
    }
};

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
    page->setUrlRequestInterceptor(new FetchGuard(page));

    QWebEngineSettings* settings = page->settings();
    // The fragment is outside content: none of its scripts or handlers may run.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    // The editing div scrolls with bars; the page itself never scrolls (the engine script's style).
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    scriptSource_ = EngineScriptSource();
    InstallScript();

    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        // Only the editing page's own load counts; nothing else is ever let through.
        if (!ok || ready_)
            return;
        page->MarkLoaded();
        if (rendererEnded_) {
            AwaitNewRenderer();
            return;
        }
        ready_ = true;
        emit DocumentComplete();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                ready_ = false;
                rendererEnded_ = true;
                emit RendererTerminated();
            });
}

Engine::~Engine() = default;

// A page loaded into a renderer that replaced an ended one may report itself loaded before it
// takes scripts: a call sent then is lost without an answer. The page counts as loaded once a
// probe is answered; the probe is sent again until one is.
void Engine::AwaitNewRenderer()
{
    auto* probe = new QTimer(this);
    probe->setInterval(250);
    auto answered = std::make_shared<bool>(false);
    const auto send = [this, probe, answered] {
        if (*answered || !rendererEnded_ || probe->property("tries").toInt() > 120) {
            probe->deleteLater();
            return;
        }
        probe->setProperty("tries", probe->property("tries").toInt() + 1);
        QPointer<Engine> self(this);
        view_->page()->runJavaScript(QStringLiteral("typeof window.__editorEngineCall"), QWebEngineScript::ApplicationWorld,
                                     [self, answered](const QVariant& type) {
                                         if (!self || *answered || type.toString() != QLatin1String("function"))
                                             return;
                                         *answered = true;
                                         // Not from inside the answer: a call made there would
                                         // wait for its own answer behind this one.
                                         QTimer::singleShot(0, self, [self] {
                                             self->ready_ = true;
                                             self->rendererEnded_ = false;
                                             emit self->DocumentComplete();
                                         });
                                     });
    };
    connect(probe, &QTimer::timeout, this, send);
    send();
    probe->start();
}

void Engine::Navigate()
{
    ready_ = false;
    static_cast<EditorPage*>(view_->page())->ResetLoaded();
    // Read once: the page is the same on every load.
    static const QString pageHtml = QString::fromUtf8(ResourceBytes(QStringLiteral("editor.html")));
    view_->setHtml(pageHtml, EditorPageUrl());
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
    ++commandCount_;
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
        // A renderer that ends never answers: no need to wait for the time-out.
        connect(view_->page(), &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->done && rendererEnded_)
        throw common::Error(QStringLiteral("The editing engine stopped during %1").arg(name));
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

void Engine::FocusPage()
{
    view_->setFocus(Qt::OtherFocusReason);
    Post(QStringLiteral("focus"));
}

void Engine::InstallScript()
{
    // One script, so that the parts run after the engine they register with, and the load commands
    // after both, on every load.
    QWebEngineScriptCollection& scripts = view_->page()->scripts();
    for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kScriptName)))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kScriptName));
    script.setSourceCode(loadCalls_.isEmpty() ? scriptSource_ : scriptSource_ + QLatin1Char('\n') + loadCalls_);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

void Engine::AddScriptPart(const QString& script)
{
    scriptSource_ += QLatin1Char('\n') + script;
    InstallScript();
    if (ready_)
        view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void Engine::CallOnLoad(const QString& name, const QVariantList& args)
{
    loadCalls_ += CallText(name, args) + QStringLiteral(";\n");
    InstallScript();
}

void Engine::Post(const QString& name, const QVariantList& args)
{
    if (!ready_)
        return;
    ++commandCount_;
    view_->page()->runJavaScript(CallText(name, args), QWebEngineScript::ApplicationWorld);
}

}  // namespace html
