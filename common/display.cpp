#include "common/display.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#ifdef COMMON_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace common {

QString WhyNoDisplay(int argc, char** argv)
{
    QByteArray display = qgetenv("DISPLAY");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return {};
        if (std::strcmp(argv[i], "-display") == 0 && i + 1 < argc)
            display = argv[i + 1];
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    if (display.isEmpty())
        return QStringLiteral("there is no display to show a window on (DISPLAY is not set)");
#ifdef COMMON_HAVE_X11
    Display* connection = XOpenDisplay(display.constData());
    if (!connection)
        return QStringLiteral("cannot open display %1").arg(QString::fromLocal8Bit(display));
    XCloseDisplay(connection);
#endif
    return {};
}

namespace {

// The guard's state: one start at a time, on the thread that makes the application.
std::string startProgram;
std::string crashLine;  // made in advance: a signal handler may only write it
QtMessageHandler previousHandler = nullptr;
struct sigaction previousSegv {};
struct sigaction previousBus {};

void EndStart(const QString& reason)
{
    std::fprintf(stderr, "%s: cannot open a window: %s\n", startProgram.c_str(), reason.toLocal8Bit().constData());
    std::fflush(nullptr);
    ::_exit(1);
}

void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // Qt's own text blames the installation; the usual cause is a display that went away.
        const QString lost = WhyNoDisplay();
        EndStart(!lost.isEmpty() ? lost
                                 : QStringLiteral("the display %1 could not be used (%2)")
                                       .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")), message.section(u'\n', 0, 0)));
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

void OnStartCrash(int)
{
    const ssize_t written = ::write(2, crashLine.data(), crashLine.size());
    (void)written;
    ::_exit(1);
}

}  // namespace

DisplayStartGuard::DisplayStartGuard(const char* program)
{
    startProgram = program;
    crashLine = startProgram + ": cannot open a window: the display failed while the window system was starting (" +
                qgetenv("DISPLAY").toStdString() + ")\n";
    previousHandler = qInstallMessageHandler(OnStartMessage);
    struct sigaction crash {};
    crash.sa_handler = OnStartCrash;
    sigemptyset(&crash.sa_mask);
    sigaction(SIGSEGV, &crash, &previousSegv);
    sigaction(SIGBUS, &crash, &previousBus);
}

DisplayStartGuard::~DisplayStartGuard()
{
    sigaction(SIGSEGV, &previousSegv, nullptr);
    sigaction(SIGBUS, &previousBus, nullptr);
    qInstallMessageHandler(previousHandler);
}

}  // namespace common
