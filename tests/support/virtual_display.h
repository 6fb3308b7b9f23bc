#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

// A virtual X display (Xvfb) for the duration of a test, worked through xdotool as a person would
// work a real one.
class VirtualDisplay {
public:
    // How patient xdotool is and how fast it types; a heavier window needs more time per key.
    struct Pace {
        int toolTimeoutMs = 15000;
        int keyDelayMs = 60;
        int typeDelayMs = 40;
    };

    explicit VirtualDisplay(Pace pace);
    VirtualDisplay() : VirtualDisplay(Pace{}) {}
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name (":N"), or empty when Xvfb did not start.
    QString Name() const { return display_; }

    // Adds a variable to the environment of every program started on this display.
    void SetVariable(const QString& name, const QString& value) { extra_.insert(name, value); }

    // The system environment with DISPLAY pointing here and the offscreen platform taken out.
    QProcessEnvironment Environment() const;

    // Runs xdotool on this display; its output, trimmed.
    QString Tool(const QStringList& arguments) const;

    // Waits for a visible window with exactly this title; its id, or empty.
    QString WaitForWindow(const QString& title) const;

    void Keys(const QString& window, const QStringList& keys) const;
    void Type(const QString& text) const;

private:
    Pace pace_;
    QProcess server_;
    QString display_;
    QProcessEnvironment extra_;
};

}  // namespace testing_support
