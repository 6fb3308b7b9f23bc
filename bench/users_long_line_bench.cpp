// What a users file with one huge line costs, through the real window (offscreen): the window's
// creation with the file read and first painted, a click on the entry (the edit fields take its
// fields), and OK (the file written and the window closed). The first argument gives the line's
// length in MB (32 unless given). Prints each step's wall time and the peak memory.

#include "users/main_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 32;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.users"));
    {
        // One line: a name of that many bytes, a TAB, a short password.
        QByteArray line(megabytes << 20, 'n');
        line += "\tpw\r\nalice\tone\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size())
            return 1;
    }

    users::CallState state{folder.path(), QStringLiteral("big.users"), QStringLiteral("big.users")};
    QElapsedTimer timer;
    timer.start();
    users::TMainForm form(state);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.grab();  // paints the list with the huge entry in it
    const qint64 open = timer.restart();

    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("users"));
    QTreeWidgetItem* item = list->topLevelItem(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    form.grab();
    const qint64 select = timer.restart();

    auto* ok = form.findChild<QPushButton*>(QStringLiteral("FinishButton"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    const qint64 finish = timer.restart();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("line %ld MB: open %lld ms, select %lld ms, OK %lld ms (%s), peak %ld MB\n", megabytes,
                static_cast<long long>(open), static_cast<long long>(select), static_cast<long long>(finish),
                form.isVisible() ? "window still open" : "written and closed", usage.ru_maxrss / 1024);
    return form.isVisible() ? 1 : 0;
}
