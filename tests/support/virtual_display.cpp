/*
 * Starts an Xvfb server when constructed and reads back the display number it reports, then stops
 * it on destruction. Environment builds the variables a child program needs to reach that display.
 * Tool, WaitForWindow, Keys and Type each run one xdotool process with that environment, timed and
 * paced by the Pace values.
 */
#include "support/virtual_display.h"

#include <QRegularExpression>

namespace testing_support {

VirtualDisplay::VirtualDisplay(Pace pace) : pace_(pace)
{
    // -displayfd 1 makes Xvfb choose a free display number and write it to its stdout, which the
    // next line reads; if the server never starts or never writes, display_ stays empty.
    server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (server_.waitForStarted(5000) && server_.waitForReadyRead(10000))
        display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
}

VirtualDisplay::~VirtualDisplay()
{
    server_.terminate();
    server_.waitForFinished(5000);
}

QProcessEnvironment VirtualDisplay::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taken out so that a child which inherited the offscreen platform draws on this display
    // instead.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(extra_);
    return env;
}

QString VirtualDisplay::Tool(const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(pace_.toolTimeoutMs);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString VirtualDisplay::WaitForWindow(const QString& title) const
{
    return Tool({"search", "--sync", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"})
        .section(u'\n', 0, 0);
}

void VirtualDisplay::Keys(const QString& window, const QStringList& keys) const
{
    Tool(QStringList{"windowfocus", "--sync", window, "key", "--delay", QString::number(pace_.keyDelayMs)} + keys);
}

void VirtualDisplay::Type(const QString& text) const
{
    Tool({"type", "--delay", QString::number(pace_.typeDelayMs), text});
}

}  // namespace testing_support
