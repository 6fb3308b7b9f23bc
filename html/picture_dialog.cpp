/*
 * Builds the editor's file dialogs on the shared common setup, and adds a preview pane to the
 * picture dialog whose pictures are decoded already shrunk to fit a kPicturePreviewSide square.
 */
#include "html/picture_dialog.h"

#include "common/preview_file_dialog.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPixmap>

namespace html {
namespace {

QPixmap PreviewOf(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // When the header gives the size, the picture is scaled while it is decoded: a 640×320 file
    // reads as 160×80, and one within 160 on both sides keeps its size.
    if (size.isValid() && (size.width() > kPicturePreviewSide || size.height() > kPicturePreviewSide))
        reader.setScaledSize(size.scaled(kPicturePreviewSide, kPicturePreviewSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // An unreadable file shows as an empty preview.
    if (image.isNull())
        return {};
    // Covers readers that cannot report the size before reading.
    if (image.width() > kPicturePreviewSide || image.height() > kPicturePreviewSide)
        image = image.scaled(kPicturePreviewSide, kPicturePreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

std::unique_ptr<QFileDialog> OpenFileDialog(QWidget* parent, const QString& name, const QString& folder,
                                            const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    common::SetUpOpenFileDialog(*dialog, name, folder, DialogNameFilters(filter));
    // Clears any file name, so the dialog starts with none.
    dialog->selectFile(QString());
    return dialog;
}

}  // namespace

std::unique_ptr<QFileDialog> MakePictureDialog(QWidget* parent, const QString& folder, const QString& filter)
{
    std::unique_ptr<QFileDialog> dialog = OpenFileDialog(parent, QStringLiteral("PictureDialog"), folder, filter);
    common::AddPreviewPane(*dialog, kPicturePreviewSide, PreviewOf);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeHtmlFileDialog(QWidget* parent, const QString& folder, const QString& filter)
{
    return OpenFileDialog(parent, QStringLiteral("OpenDialog"), folder, filter);
}

}  // namespace html
