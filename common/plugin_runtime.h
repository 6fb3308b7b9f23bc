#pragma once

// What every plug-in needs to run Qt inside a host that may not be a Qt program.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class QWidget;
class QWindow;

namespace common::plugin {

// Makes sure a usable QApplication exists on the calling thread. When the process has none, one
// is created and kept for the life of the library (it is never destroyed: another plug-in of the
// same process may be using it). Returns false, with the reason in *why, when Qt cannot run here:
// the process has a QCoreApplication that is not a QApplication, the call comes from a thread
// other than the application's, or there is no display. Both would end in one of Qt's fatal errors, which abort the host.
bool EnsureApplication(QString* why);

// Keeps window above the host's window while it exists: window becomes transient for the native
// window hostWindow (an X11 window id). 0, or a platform without foreign windows, does nothing.
// The returned object stands for the host's window; delete it after window is gone.
QWindow* AttachToHostWindow(QWidget* window, std::uintptr_t hostWindow);

// Runs call, and makes sure nothing it throws reaches the host: a failure is reported on stderr
// (there is no window to show it in once the editor is gone) and gives false.
bool Guarded(const char* pluginName, const std::function<bool()>& call);

// A text argument from the host: a null pointer is an empty text.
QString HostText(const char* text);

}  // namespace common::plugin
