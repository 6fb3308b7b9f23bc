#pragma once

#include "support/test_files.h"
#include "support/virtual_display.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// A fixture for a plug-in run by editor-host, a host that is not a Qt program, on a virtual X
// display. The host and the plug-in are copied into a folder of their own, so that each test's
// catalogue and settings are its own.
class HostedEditorTest : public ::testing::Test {
protected:
    struct Host {
        QString hostPath;        // the built editor-host
        QString pluginPath;      // the built plug-in
        QString pluginFileName;  // its name beside the host copy, e.g. "users.so"
        int finishTimeoutMs = 20000;
    };

    HostedEditorTest(Host host, VirtualDisplay::Pace pace);

    // Skips the test where Xvfb or xdotool is missing.
    void SetUp() override;

    void StartHost(const QStringList& arguments);
    // Waits for the host to end well; the lines it wrote to standard output.
    QStringList FinishHost();

    Host setup_;
    VirtualDisplay display_;
    TempFolder hostFolder_;
    TempFolder work_;
    QProcess host_;
};

}  // namespace testing_support
