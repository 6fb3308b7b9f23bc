// The cost of the state tick, through the real engine (offscreen):
// 1. an idle editor window for a while (60 s unless the first argument gives other seconds), first
//    with its StateTimer stopped as the baseline, then running, then running with a focus change
//    every tenth of a second (input wakes the tick, so each tick asks the engine, as while the
//    user works): the CPU time of this process (getrusage) and of the web engine's own processes
//    (/proc), each as a percentage of one core;
// 2. single ticks on a 1 MB fragment with all four panels shown: the caret in bold text (every
//    section runs and resets its panel) and the caret in a link inside a table cell (the tick ends
//    at the link once it has been read).

#include "html/call_state.h"
#include "html/dom_helpers.h"
#include "html/editor_form.h"
#include "html/engine.h"
#include "html/panels/cell_properties_panel.h"
#include "html/panels/formatting_toolbar.h"
#include "html/panels/hyperlink_panel.h"
#include "html/panels/image_panel.h"
#include "html/panels/table_properties_panel.h"
#include "html/state_sync.h"
#include "html_bench_support.h"
#include "probes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of every living descendant of this process (the web engine's renderer, GPU and
// utility processes), from /proc/<pid>/stat.
double DescendantCpuSeconds()
{
    struct Entry {
        int pid;
        int parent;
        double seconds;
    };
    std::vector<Entry> entries;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = name.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name may hold blanks and brackets: the fields start after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        entries.push_back({pid, fields[1].toInt(), (fields[11].toDouble() + fields[12].toDouble()) / tick});
    }
    std::vector<int> family{int(getpid())};
    double seconds = 0;
    for (bool grown = true; grown;) {
        grown = false;
        for (const Entry& entry : entries) {
            if (std::find(family.begin(), family.end(), entry.parent) != family.end() &&
                std::find(family.begin(), family.end(), entry.pid) == family.end()) {
                family.push_back(entry.pid);
                seconds += entry.seconds;
                grown = true;
            }
        }
    }
    return seconds;
}

void Wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitForPage(html::Engine& engine)
{
    if (engine.IsReady())
        return true;
    QEventLoop loop;
    QObject::connect(&engine, &html::Engine::DocumentComplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return engine.IsReady();
}

int IdleEditor(int seconds, const QString& root)
{
    html::CallState state;
    state.hostWorkFolder = root + QStringLiteral("/idle-work");
    QDir().mkpath(root + QStringLiteral("/settings"));
    html::TEditorForm form(state, root + QStringLiteral("/settings/"));
    form.show();
    if (!WaitForPage(form.EditorEngine())) {
        std::fprintf(stderr, "the editing page did not load\n");
        return 1;
    }
    html_test::AddProbes(form.EditorEngine());
    html::SetInnerHtml(form.EditorEngine(), QStringLiteral("<p id=\"p\">An idle document with <b>some</b> text.</p>"));
    form.EditorEngine().Call(QStringLiteral("setCaret"),
                             {form.EditorEngine().Call(QStringLiteral("elementsBySelector"), {QStringLiteral("#p")}).toList().value(0), 3});
    // Let start-up work settle before measuring.
    Wait(3000);
    int ticks = 0;
    QObject::connect(form.StateTimer, &QTimer::timeout, [&ticks] { ++ticks; });
    // Stands for the user's input: a focus change the tick's input watch sees.
    QWidget inputTarget;
    QTimer input;
    input.setInterval(100);
    QObject::connect(&input, &QTimer::timeout, [&inputTarget] {
        QFocusEvent focus(QEvent::FocusIn);
        QCoreApplication::sendEvent(&inputTarget, &focus);
    });
    // The same window with the timer stopped first: what an idle web engine costs anyway.
    enum class Mode { Stopped, Running, Woken };
    for (const Mode mode : {Mode::Stopped, Mode::Running, Mode::Woken}) {
        const bool running = mode != Mode::Stopped;
        if (running)
            form.StateTimer->start();
        else
            form.StateTimer->stop();
        if (mode == Mode::Woken)
            input.start();
        ticks = 0;
        const double ownBefore = ProcessCpuSeconds();
        const double engineBefore = DescendantCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        Wait(seconds * 1000);
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const double own = ProcessCpuSeconds() - ownBefore;
        const double engine = DescendantCpuSeconds() - engineBefore;
        std::printf("idle editor, %.1f s, timer %s, %d ticks\n", elapsed,
                    mode == Mode::Stopped ? "stopped" : mode == Mode::Running ? "running" : "running, input every tick", ticks);
        std::printf("  this process:         %6.2f %% of one core (%.3f s CPU)\n", 100.0 * own / elapsed, own);
        std::printf("  web engine processes: %6.2f %% of one core (%.3f s CPU)\n", 100.0 * engine / elapsed, engine);
    }
    input.stop();
    state.CloseConfirmed = true;
    return 0;
}

// One block of the large fragment: a paragraph with a link, and a table whose cell holds a link.
QString Block(int i)
{
    return QStringLiteral(
               "<P>Paragraph %1 with <STRONG>bold</STRONG> and <EM>italic</EM> text and "
               "<A href=\"page%2.html\">a link</A>.</P>\r\n"
               "<TABLE cellPadding=\"2\" cellSpacing=\"0\" border=\"0\" width=\"100%\"><TBODY><TR><TD id=\"c%1\">cell "
               "<A id=\"l%1\" href=\"http://example.com/%1\">link %1</A></TD>"
               "<TD>cell b</TD><TD>cell c</TD></TR>"
               "<TR><TD>row two</TD><TD>&nbsp;</TD><TD>end</TD></TR></TBODY></TABLE>\r\n")
        .arg(i)
        .arg(i % 200);
}

// Ticks while nothing changes (the engine answers from what it kept), and ticks that each follow
// a change (another engine command in between, whose own round trip is timed and taken off).
void TimeTicks(const char* what, html::Engine& engine, html::StateSync& sync)
{
    sync.Tick();  // the first one reads the current elements
    constexpr int kTicks = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kTicks; ++i)
        sync.Tick();
    std::printf("  %-36s %7.3f ms per tick, unchanged\n", what, timer.nsecsElapsed() / 1e6 / kTicks);
    timer.restart();
    for (int i = 0; i < kTicks; ++i)
        engine.Call(QStringLiteral("ping"));
    const double ping = timer.nsecsElapsed() / 1e6 / kTicks;
    timer.restart();
    for (int i = 0; i < kTicks; ++i) {
        engine.Call(QStringLiteral("ping"));
        sync.Tick();
    }
    std::printf("  %-36s %7.3f ms per tick, after a change\n", what, timer.nsecsElapsed() / 1e6 / kTicks - ping);
}

int LargeFragment(const QString& root)
{
    QWebEngineView view;
    view.resize(1024, 768);
    view.show();
    html::Engine engine(&view);
    html_test::AddProbes(engine);
    engine.Navigate();
    if (!WaitForPage(engine)) {
        std::fprintf(stderr, "the editing page did not load\n");
        return 1;
    }
    QString fragment;
    int blocks = 0;
    while (fragment.size() < 1024 * 1024)
        fragment += Block(blocks++);
    html::SetBaseFolder(engine, root + QStringLiteral("/"));
    html::SetInnerHtml(engine, fragment);
    std::printf("tick on a %lld byte fragment (%d blocks), all four panels shown\n", static_cast<long long>(fragment.size()),
                blocks);

    html::CallState state;
    state.WorkFolder = root + QStringLiteral("/");
    html::FormattingToolbar formatting;
    formatting.FillFontNames();
    html::TablePropertiesPanel table;
    html::ImagePanel image;
    html::HyperlinkPanel link;
    html::CellPropertiesPanel cell;
    QLabel caps, num, insert;
    for (QWidget* panel : std::initializer_list<QWidget*>{&table, &image, &link, &cell})
        panel->show();
    html::StateControls controls{&formatting, &table, &image, &link, &cell, &caps, &num, &insert};
    html::StateSync sync(engine, state, controls);

    const auto uid = [&engine](const QString& selector) {
        return engine.Call(QStringLiteral("elementsBySelector"), {selector}).toList().value(0);
    };
    const QString middle = QString::number(blocks / 2);
    engine.Call(QStringLiteral("setCaret"), {uid(QStringLiteral("p:nth-of-type(%1) strong").arg(blocks / 2)), 2});
    TimeTicks("caret in bold text (full tick):", engine, sync);
    engine.Call(QStringLiteral("setCaret"), {uid(QStringLiteral("#l") + middle), 2});
    TimeTicks("caret in a link in a cell (ends):", engine, sync);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bench_support::PrepareHtmlBench();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    QTemporaryDir root;
    if (const int failed = IdleEditor(seconds, root.path()))
        return failed;
    return LargeFragment(root.path());
}
