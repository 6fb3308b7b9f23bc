#include "common/plugin_runtime.h"

#include "common/display.h"
#include "common/paths.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <string>

namespace common::plugin {

bool EnsureApplication(QString* why)
{
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing) {
        if (!qobject_cast<QApplication*>(existing)) {
            *why = QStringLiteral("the host runs Qt without widgets");
            return false;
        }
        if (QThread::currentThread() != existing->thread()) {
            *why = QStringLiteral("the call does not come from the host's user interface thread");
            return false;
        }
        return true;
    }
    // Without a display Qt's start ends in a fatal error that would abort the host.
    if (const QString noDisplay = WhyNoDisplay(); !noDisplay.isEmpty()) {
        *why = noDisplay;
        return false;
    }
    // QApplication keeps references to argc and argv for its whole life.
    static std::string program = QFile::encodeName(common::ExecutableFolder()).toStdString() + "editor-plugin";
    static char* argv[] = {program.data(), nullptr};
    static int argc = 1;
    // A web engine in the same process needs the shared contexts decided before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const DisplayStartGuard guard("editor-plugin");
    new QApplication(argc, argv);
    return true;
}

QWindow* AttachToHostWindow(QWidget* window, std::uintptr_t hostWindow)
{
    if (hostWindow == 0)
        return nullptr;
    QWindow* host = QWindow::fromWinId(static_cast<WId>(hostWindow));
    if (!host)
        return nullptr;
    window->winId();  // gives the widget its native window
    if (QWindow* own = window->windowHandle())
        own->setTransientParent(host);
    return host;
}

bool Guarded(const char* pluginName, const std::function<bool()>& call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", pluginName, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", pluginName);
    }
    return false;
}

QString HostText(const char* text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

}  // namespace common::plugin
