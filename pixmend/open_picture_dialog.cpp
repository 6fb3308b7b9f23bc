/*
 * Shows an open-file dialog with a preview pane that draws a small copy of each picture the user
 * selects. The preview reads the whole file, shrinks it to fit a square of kPreviewSide and turns
 * it into a pixmap; files the imaging library cannot read get an empty pixmap.
 */
#include "pixmend/open_picture_dialog.h"

#include "common/interface_texts.h"
#include "common/preview_file_dialog.h"
#include "imaging/error.h"
#include "imaging/formats.h"
#include "imaging/resampling/resample.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace pixmend {
namespace {

constexpr int kPreviewSide = 160;

QPixmap PreviewOf(const QString& path)
{
    try {
        const imaging::Image picture = imaging::ReadImageFile(QFile::encodeName(path).toStdString());
        // Scaling only shrinks and keeps the aspect ratio: a 640x320 picture gives min(1, 0.25,
        // 0.5) = 0.25 and becomes 160x80, while a 100x50 one keeps its size.
        const double scale = std::min(1.0, std::min(double(kPreviewSide) / picture.Width(), double(kPreviewSide) / picture.Height()));
        // A very thin picture such as 1000x2 would scale to a height of 0, so each side is kept at
        // least 1 pixel.
        const int width = std::max(1, int(picture.Width() * scale));
        const int height = std::max(1, int(picture.Height() * scale));
        const imaging::Image small = imaging::Resize(picture, width, height, imaging::StretchFilter::Linear);
        // The QImage uses the resized pixels in place, at four bytes per pixel; copy() gives the
        // pixmap data of its own before small goes out of scope.
        QImage image(reinterpret_cast<const uchar*>(small.Pixels().data()), width, height, width * 4, QImage::Format_RGB32);
        return QPixmap::fromImage(image.copy());
    } catch (const imaging::Error&) {
        return {};
    }
}

}  // namespace

QString ChoosePictureToOpen(QWidget* parent, const QString& initialFolder)
{
    QFileDialog dialog(parent);
    common::SetUpOpenFileDialog(dialog, QStringLiteral("OpenPictureDialog1"), initialFolder,
                                common::DialogNameFilters(common::TranslateText(QString::fromLatin1(kOpenPictureFilter))));
    common::AddPreviewPane(dialog, kPreviewSide, PreviewOf);
    return common::RunFileDialog(dialog);
}

}  // namespace pixmend
