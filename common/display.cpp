#include "common/display.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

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

}  // namespace common
