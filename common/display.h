#pragma once

#include <QString>

namespace common {

// Why Qt could not show a window in this process, or an empty text when it can. Qt ends in a fatal
// error (an abort, which also ends a host that loaded a plug-in) when the platform it would use has
// no display to connect to; callers ask first so that they can say why and stop instead. Only the
// X11 platform is checked, by opening the display and closing it again; another platform, chosen
// through QT_QPA_PLATFORM, WAYLAND_DISPLAY or a "-platform" argument, is left to Qt.
// argc and argv are the program's command line, whose "-platform" and "-display" Qt would take over
// the environment; a plug-in passes none.
QString WhyNoDisplay(int argc = 0, char** argv = nullptr);

// Held while the QApplication is being constructed. The display can go away between WhyNoDisplay
// and Qt's own connection, or while Qt sets up OpenGL on it (a shared context, which the web engine
// needs, is made at once): Qt then ends in a fatal error (abort) and the display's GL library may
// crash on the lost connection. While the guard lives, either ends the process with one line on
// stderr, "<program>: cannot open a window: " and the reason, and exit status 1. Nothing can be
// handed back to a host at that point: the failed start leaves no usable Qt in the process.
class DisplayStartGuard {
public:
    explicit DisplayStartGuard(const char* program);
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

}  // namespace common
