#include "support/hosted_editor_test.h"

#include "support/qt_printers.h"

#include <QFile>
#include <QStandardPaths>

#include <utility>

namespace testing_support {

HostedEditorTest::HostedEditorTest(Host host, VirtualDisplay::Pace pace) : setup_(std::move(host)), display_(pace) {}

void HostedEditorTest::SetUp()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_FALSE(display_.Name().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(QFile::copy(setup_.hostPath, hostFolder_.File("editor-host")));
    ASSERT_TRUE(QFile::copy(setup_.pluginPath, hostFolder_.File(setup_.pluginFileName)));
    QFile::setPermissions(hostFolder_.File("editor-host"), QFile::permissions(setup_.hostPath));
}

void HostedEditorTest::StartHost(const QStringList& arguments)
{
    host_.setProcessEnvironment(display_.Environment());
    host_.start(hostFolder_.File("editor-host"), arguments);
    ASSERT_TRUE(host_.waitForStarted(5000));
}

QStringList HostedEditorTest::FinishHost()
{
    EXPECT_TRUE(host_.waitForFinished(setup_.finishTimeoutMs));
    EXPECT_EQ(host_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host_.exitCode(), 0) << host_.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(host_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace testing_support
