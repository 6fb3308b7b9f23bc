#include "html/picture_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace html {
namespace {

// Larger files are not decoded just for a preview: the dialog must stay responsive.
constexpr qint64 kPreviewFileLimit = 32 * 1024 * 1024;

QPixmap PreviewOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kPreviewFileLimit)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kPicturePreviewSide || size.height() > kPicturePreviewSide))
        reader.setScaledSize(size.scaled(kPicturePreviewSide, kPicturePreviewSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > kPicturePreviewSide || image.height() > kPicturePreviewSide)
        image = image.scaled(kPicturePreviewSide, kPicturePreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

std::unique_ptr<QFileDialog> OpenFileDialog(QWidget* parent, const QString& name, const QString& folder,
                                            const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(name);
    // Qt's own dialog has no read-only check box to hide, and it never changes the current folder.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(DialogNameFilters(filter));
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->selectFile(QString());
    return dialog;
}

}  // namespace

QStringList DialogNameFilters(const QString& pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'(')).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters.append(description + QStringLiteral(" (") + patterns.simplified() + u')');
    }
    return filters;
}

std::unique_ptr<QFileDialog> MakePictureDialog(QWidget* parent, const QString& folder, const QString& filter)
{
    std::unique_ptr<QFileDialog> dialog = OpenFileDialog(parent, QStringLiteral("PictureDialog"), folder, filter);
    auto* preview = new QLabel(dialog.get());
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(kPicturePreviewSide + 8, kPicturePreviewSide + 8);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
    QObject::connect(dialog.get(), &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->setPixmap(PreviewOf(path)); });
    return dialog;
}

std::unique_ptr<QFileDialog> MakeHtmlFileDialog(QWidget* parent, const QString& folder, const QString& filter)
{
    return OpenFileDialog(parent, QStringLiteral("OpenDialog"), folder, filter);
}

QString RunFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace html
