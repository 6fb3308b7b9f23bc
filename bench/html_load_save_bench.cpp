// Load and save of a large fragment through the real engine (offscreen), and the time from creating
// the editor window, as EditorInterface does, to an editable page. Once the engine is up: a new
// document's window side by side with a bare QWebEngineView loading an empty page, as a ratio. Then
// a 1 MB fragment of tables, links and pictures that point into another folder, timed step by step:
// fill, localise (copies into the work folder), read, normalise, write; and the window of that
// fragment.

#include "common/text_file.h"
#include "html/call_state.h"
#include "html/document_files.h"
#include "html/document_io.h"
#include "html/dom_helpers.h"
#include "html/editor_form.h"
#include "html/engine.h"
#include "html_bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One block: a table with a few cells, a link to a page and a picture in the other folder.
QString Block(int i, const QString& other)
{
    return QStringLiteral(
               "<P>Paragraph %1 with <STRONG>bold</STRONG> and <EM>italic</EM> text and "
               "<A href=\"%2page%3.html\">a link</A>.</P>\r\n"
               "<TABLE cellPadding=\"2\" cellSpacing=\"0\" border=\"0\" width=\"100%\"><TBODY><TR><TD>cell a %1</TD>"
               "<TD><IMG src=\"%2pic%3.png\" alt=\"picture %1\"></TD><TD>cell c</TD></TR>"
               "<TR><TD>row two</TD><TD>&nbsp;</TD><TD>end</TD></TR></TBODY></TABLE>\r\n")
        .arg(i)
        .arg(other)
        .arg(i % 200);
}

void Report(const char* step, QElapsedTimer& timer)
{
    std::printf("%-12s %8.1f ms\n", step, timer.nsecsElapsed() / 1e6);
    timer.restart();
}

}  // namespace

int main(int argc, char** argv)
{
    bench_support::PrepareHtmlBench();
    QApplication app(argc, argv);

    QTemporaryDir root;
    const QString work = root.path() + "/work/";
    const QString other = root.path() + "/other/";
    QDir().mkpath(work);
    QDir().mkpath(other);
    for (int i = 0; i < 200; ++i) {
        QFile page(other + QStringLiteral("page%1.html").arg(i));
        page.open(QIODevice::WriteOnly);
        page.write("<p>linked page</p>");
        QFile picture(other + QStringLiteral("pic%1.png").arg(i));
        picture.open(QIODevice::WriteOnly);
        picture.write(QByteArray(2048, 'p'));
    }
    QString fragment;
    int blocks = 0;
    while (fragment.size() < 1024 * 1024)
        fragment += Block(blocks++, other);
    html::CallState state;
    state.WorkFolder = work;
    state.DocumentPath = work + "doc.html";
    state.ShowBorders = true;
    common::WriteFileAtomically(state.DocumentPath, fragment.toLocal8Bit());
    std::printf("fragment: %lld bytes, %d blocks (%d links, %d pictures, %d tables)\n",
                static_cast<long long>(fragment.size()), blocks, blocks, blocks, blocks);

    QWebEngineView view;
    view.resize(1024, 768);
    view.show();
    html::Engine engine(&view);
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(&engine, &html::Engine::DocumentComplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    engine.Navigate();
    loop.exec();
    if (!engine.IsReady()) {
        std::fprintf(stderr, "the editing page did not load\n");
        return 1;
    }
    Report("page ready", timer);

    // The window of one editing run: created, shown, and its document loaded (the state timer starts
    // right after the load).
    const auto windowToEditable = [&](const QString& document) {
        html::CallState call;
        call.hostWorkFolder = work;
        call.hostDocument = document;
        QElapsedTimer window;
        window.start();
        html::TEditorForm form(call, root.path() + "/");
        form.show();
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (form.StateTimer->isActive() || window.elapsed() > 120000)
                wait.quit();
        });
        poll.start(1);
        wait.exec();
        return window.nsecsElapsed() / 1e6;
    };
    // The floor for any window showing a web page: a bare view, created, shown and loaded with an
    // empty page.
    const auto bareView = [] {
        QElapsedTimer window;
        window.start();
        QWebEngineView bare;
        bare.resize(1024, 768);
        bare.show();
        QEventLoop wait;
        QObject::connect(&bare, &QWebEngineView::loadFinished, &wait, &QEventLoop::quit);
        QTimer::singleShot(120000, &wait, &QEventLoop::quit);
        bare.setHtml(QString());
        wait.exec();
        return window.nsecsElapsed() / 1e6;
    };
    // Alternated, so that both see the same state of the machine; the medians are compared.
    constexpr int kRounds = 11;
    std::vector<double> editor, bare;
    for (int i = 0; i < kRounds; ++i) {
        editor.push_back(windowToEditable(QString()));
        bare.push_back(bareView());
    }
    std::sort(editor.begin(), editor.end());
    std::sort(bare.begin(), bare.end());
    const double editorMedian = editor[kRounds / 2];
    const double bareMedian = bare[kRounds / 2];
    std::printf("%-28s %8.1f ms (median of %d)\n", "window to editable (new)", editorMedian, kRounds);
    std::printf("%-28s %8.1f ms (median of %d)\n", "bare view, empty page", bareMedian, kRounds);
    std::printf("%-28s %8.2f\n", "ratio new / bare", editorMedian / bareMedian);

    timer.restart();
    if (!html::LoadDocument(engine, state)) {
        std::fprintf(stderr, "the document did not load\n");
        return 1;
    }
    Report("fill", timer);
    html::LocalizeLinks(engine, state);
    html::LocalizeImages(engine, state);
    Report("localise", timer);
    const QString markup = html::InnerHtml(engine);
    Report("read", timer);
    const QByteArray bytes = html::FragmentFileBytes(markup);
    Report("normalise", timer);
    common::WriteFileAtomically(state.DocumentPath, bytes);
    Report("write", timer);
    html::SaveDocument(engine, state);
    Report("second save", timer);
    std::printf("saved: %lld bytes, %lld files in the work folder\n", static_cast<long long>(bytes.size()),
                static_cast<long long>(QDir(work).entryList(QDir::Files).size()));

    std::printf("%-28s %8.1f ms\n", "window to editable (1 MB)", windowToEditable(state.DocumentPath));
    return 0;
}
