#include "pixmend/open_picture_dialog.h"

#include "common/interface_texts.h"
#include "imaging/error.h"
#include "imaging/formats.h"
#include "imaging/resampling/resample.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace pixmend {
namespace {

constexpr int kPreviewSide = 160;
// Larger files are not decoded just to show a preview: the dialog must stay responsive.
constexpr qint64 kPreviewFileLimit = 32 * 1024 * 1024;

QPixmap PreviewOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kPreviewFileLimit)
        return {};
    try {
        const imaging::Image picture = imaging::ReadImageFile(QFile::encodeName(path).toStdString());
        const double scale = std::min(1.0, std::min(double(kPreviewSide) / picture.Width(), double(kPreviewSide) / picture.Height()));
        const int width = std::max(1, int(picture.Width() * scale));
        const int height = std::max(1, int(picture.Height() * scale));
        const imaging::Image small = imaging::Resize(picture, width, height, imaging::StretchFilter::Linear);
        QImage image(reinterpret_cast<const uchar*>(small.Pixels().data()), width, height, width * 4, QImage::Format_RGB32);
        return QPixmap::fromImage(image.copy());
    } catch (const imaging::Error&) {
        return {};
    }
}

}  // namespace

QStringList NameFilters(const QString& pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'(')).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters.append(description + QStringLiteral(" (") + patterns.trimmed() + u')');
    }
    return filters;
}

QString ChoosePictureToOpen(QWidget* parent, const QString& initialFolder)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(NameFilters(TranslateText(QString::fromLatin1(kOpenPictureFilter))));
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);

    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(kPreviewSide + 8, kPreviewSide + 8);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->setPixmap(PreviewOf(path)); });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace pixmend
