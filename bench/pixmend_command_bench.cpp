// The whole command path of the image editor on a 24-megapixel picture: undo copy, effect,
// preview refresh and view repaint, beside the bare effect from the image core; the brightness
// gauge's preview and Apply. Also the time from starting the window on a 24-megapixel JPEG to its
// first painted view, beside the JPEG's decode alone. Runs offscreen.

#include "bench_support.h"
#include "imaging/formats.h"
#include "imaging/operations/brightness_contrast.h"
#include "imaging/operations/colour_effects.h"
#include "imaging/operations/commands.h"
#include "pixmend/image_view.h"
#include "pixmend/main_window.h"
#include "pixmend/picture_loader.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString Picture(const char* name)
{
    const QString path = Folder().path() + u'/' + QString::fromLatin1(name);
    if (!QFile::exists(path))
        imaging::SaveImageFile(bench_support::NoisePicture(7), QFile::encodeName(path).toStdString());
    return path;
}

// Shows the window as the user sees it and waits until its picture is open: a read that takes
// longer than a moment ends in the background.
void ShowOpened(pixmend::TForm1& window)
{
    window.resize(1600, 1000);
    window.show();
    while (window.Loader().Busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

void BM_InvertBare(benchmark::State& state)
{
    imaging::Image image = bench_support::NoisePicture(7);
    for (auto _ : state) {
        imaging::Invert(image);
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    bench_support::CountPixelBytes(state, image);
}
BENCHMARK(BM_InvertBare)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotWrite(benchmark::State& state)
{
    const imaging::Image image = bench_support::NoisePicture(7);
    const std::string path = QFile::encodeName(Folder().path() + QStringLiteral("/snapshot.bmp")).toStdString();
    for (auto _ : state)
        imaging::SaveImageFile(image, path);
    bench_support::CountPixelBytes(state, image);
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GaussianBlurBare(benchmark::State& state)
{
    imaging::Image image = bench_support::NoisePicture(7);
    const imaging::ImageCommand* blur = imaging::FindImageCommand("gaussian-blur");
    for (auto _ : state) {
        blur->apply(image, {});
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    bench_support::CountPixelBytes(state, image);
}
BENCHMARK(BM_GaussianBlurBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// An effect through the window, from the click until its result is painted: the copy kept for
// undo, the effect and the repaint of the visible view. The snapshot of the state before it is
// written in the background, and then the copy the next command keeps is made there; each click
// here comes once that work has ended, as for a user who looks at the result before the next
// command (a quicker click waits for it). The copy the first click after opening keeps is made
// there too, once the picture is open. The brightness preview's reduced copy is made in the
// background after the view shows the result: with untilPreview the click is timed until the
// preview shows it too, without it the repaint only starts that copy.
void TimeEffect(benchmark::State& state, const char* button, bool untilPreview)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    ShowOpened(window);
    QAction* effect = window.findChild<QAction*>(QString::fromLatin1(button));
    auto* preview = window.findChild<pixmend::ImageView*>(QStringLiteral("ImgView321"));
    for (auto _ : state) {
        state.PauseTiming();
        window.document().History().WaitForSnapshot();
        QApplication::processEvents();
        state.ResumeTiming();
        effect->trigger();
        window.imageView()->viewport()->repaint();
        if (untilPreview) {
            while (preview->Reducing())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            preview->viewport()->repaint();
        }
    }
    bench_support::CountPixelBytes(state, window.document().Image());
}

void EffectCommand(benchmark::State& state, const char* button) { TimeEffect(state, button, false); }
BENCHMARK_CAPTURE(EffectCommand, invert, "InvertBtn")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(EffectCommand, gaussian_blur, "GaussianBlurBtn")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void EffectCommandUntilPreview(benchmark::State& state, const char* button) { TimeEffect(state, button, true); }
BENCHMARK_CAPTURE(EffectCommandUntilPreview, invert, "InvertBtn")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(EffectCommandUntilPreview, gaussian_blur, "GaussianBlurBtn")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The part of every command that shows its result: the fitted view drawn again from the picture.
void BM_ViewRepaint(benchmark::State& state)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    ShowOpened(window);
    for (auto _ : state) {
        window.imageView()->Refresh();
        window.imageView()->viewport()->repaint();
    }
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The brightness preview drawn again from the picture, fitted into its 150 x 150 square, until it
// shows: its reduced copy is made in the background.
void BM_PreviewRepaint(benchmark::State& state)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    ShowOpened(window);
    auto* preview = window.findChild<pixmend::ImageView*>(QStringLiteral("ImgView321"));
    for (auto _ : state) {
        preview->Refresh();
        preview->viewport()->repaint();
        while (preview->Reducing())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        preview->viewport()->repaint();
    }
}
BENCHMARK(BM_PreviewRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Effects clicked back to back: each waits for the snapshot of the one before.
void BM_InvertCommandBackToBack(benchmark::State& state)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    ShowOpened(window);
    QAction* invert = window.findChild<QAction*>(QStringLiteral("InvertBtn"));
    for (auto _ : state) {
        invert->trigger();
        window.imageView()->viewport()->repaint();
    }
    bench_support::CountPixelBytes(state, window.document().Image());
}
BENCHMARK(BM_InvertCommandBackToBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Releasing the brightness gauge: the preview recomputed and repainted, until it shows. Fitted,
// every pixel of the picture shows in the preview, so all are adjusted; at its own size only the
// part on screen.
void BM_GaugeRelease(benchmark::State& state)
{
    const bool ownSize = state.range(0) != 0;
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    ShowOpened(window);
    if (ownSize)
        window.findChild<QToolButton*>(QStringLiteral("NoZoomMiniBtn"))->click();
    auto* gauge = window.findChild<QSlider*>(QStringLiteral("Brightness"));
    auto* preview = window.findChild<pixmend::ImageView*>(QStringLiteral("ImgView321"));
    int value = 0;
    for (auto _ : state) {
        value = value == 40 ? -40 : 40;
        gauge->setValue(value);
        QTest::mouseRelease(gauge, Qt::LeftButton, {}, gauge->rect().center());
        preview->viewport()->repaint();
        // Fitted, the preview's reduced copy is made in the background: until it shows.
        while (preview->Reducing())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        preview->viewport()->repaint();
    }
}
BENCHMARK(BM_GaugeRelease)->ArgName("own_size")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Apply after a released gauge: one adjustment of the full picture, with its undo snapshot.
void BM_BrightnessApply(benchmark::State& state)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    ShowOpened(window);
    window.findChild<QToolButton*>(QStringLiteral("NoZoomMiniBtn"))->click();
    auto* gauge = window.findChild<QSlider*>(QStringLiteral("Brightness"));
    QAction* apply = window.findChild<QAction*>(QStringLiteral("ApplyBrightness"));
    for (auto _ : state) {
        state.PauseTiming();
        window.document().History().WaitForSnapshot();
        QApplication::processEvents();
        gauge->setValue(10);
        QTest::mouseRelease(gauge, Qt::LeftButton, {}, gauge->rect().center());
        state.ResumeTiming();
        apply->trigger();
    }
    bench_support::CountPixelBytes(state, window.document().Image());
}
BENCHMARK(BM_BrightnessApply)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare adjustment of the full picture, for comparison.
void BM_BrightnessBare(benchmark::State& state)
{
    imaging::Image image = bench_support::NoisePicture(7);
    for (auto _ : state) {
        imaging::AdjustBrightness(image, 10);
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    bench_support::CountPixelBytes(state, image);
}
BENCHMARK(BM_BrightnessBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode that opening the JPEG below cannot avoid, for comparison: file to pixels.
void BM_DecodeJpeg(benchmark::State& state)
{
    const std::string jpeg = QFile::encodeName(Picture("picture.jpg")).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::ReadImageFile(jpeg).Pixels().data());
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From creating the window on a 24-megapixel JPEG to its first painted view of the picture.
void BM_OpenJpegToFirstPaint(benchmark::State& state)
{
    const QString jpeg = Picture("picture.jpg");
    for (auto _ : state) {
        pixmend::TForm1 window(jpeg, Folder().path());
        ShowOpened(window);
        window.imageView()->viewport()->repaint();
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenJpegToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
