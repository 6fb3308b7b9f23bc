// The whole command path of the image editor on a 24-megapixel picture: undo snapshot, effect,
// preview refresh and view repaint, beside the bare effect from the image core; the brightness
// gauge's preview and Apply. Also the time from
// starting the window on a 24-megapixel JPEG to its first painted view. Runs offscreen.

#include "bench_support.h"
#include "imaging/formats.h"
#include "imaging/operations/brightness_contrast.h"
#include "imaging/operations/colour_effects.h"
#include "pixmend/image_view.h"
#include "pixmend/main_window.h"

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

// Invert through the window: snapshot, effect, preview, repaint of the visible view.
void BM_InvertCommand(benchmark::State& state)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    QAction* invert = window.findChild<QAction*>(QStringLiteral("InvertBtn"));
    for (auto _ : state) {
        invert->trigger();
        window.imageView()->viewport()->repaint();
    }
    bench_support::CountPixelBytes(state, window.document().Image());
}
BENCHMARK(BM_InvertCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// Releasing the brightness gauge: the preview recomputed and repainted. Fitted, every pixel of
// the picture shows in the preview, so all are adjusted; at its own size only the part on screen.
void BM_GaugeRelease(benchmark::State& state)
{
    const bool ownSize = state.range(0) != 0;
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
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
    }
}
BENCHMARK(BM_GaugeRelease)->ArgName("own_size")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Apply after a released gauge: one adjustment of the full picture, with its undo snapshot.
void BM_BrightnessApply(benchmark::State& state)
{
    pixmend::TForm1 window(Picture("picture.bmp"), Folder().path());
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    window.findChild<QToolButton*>(QStringLiteral("NoZoomMiniBtn"))->click();
    auto* gauge = window.findChild<QSlider*>(QStringLiteral("Brightness"));
    QAction* apply = window.findChild<QAction*>(QStringLiteral("ApplyBrightness"));
    for (auto _ : state) {
        state.PauseTiming();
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

// From creating the window on a 24-megapixel JPEG to its first painted view.
void BM_OpenJpegToFirstPaint(benchmark::State& state)
{
    const QString jpeg = Picture("picture.jpg");
    for (auto _ : state) {
        pixmend::TForm1 window(jpeg, Folder().path());
        window.resize(1600, 1000);
        window.show();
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
