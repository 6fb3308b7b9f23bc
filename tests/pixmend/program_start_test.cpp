// The pixmend program itself, started as a person starts it.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct NoDisplayCase {
    const char* name;
    const char* display;  // nullptr: DISPLAY is not set at all
    const char* message;
};

class ProgramStart : public testing::TestWithParam<NoDisplayCase> {};

// Without a display Qt would abort with a core file; the program says why and exits with 1.
TEST_P(ProgramStart, WithoutADisplayItSaysWhyAndExits)
{
    const NoDisplayCase& c = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    if (c.display)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PIXMEND_PROGRAM), {QStringLiteral("picture.png")});
    ASSERT_TRUE(process.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "it ended with a signal";
    EXPECT_EQ(process.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramStart,
                         testing::Values(NoDisplayCase{"NotSet", nullptr, "pixmend: there is no display"},
                                         NoDisplayCase{"Unreachable", ":4711", "pixmend: cannot open display :4711"}),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
