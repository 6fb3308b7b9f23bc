#include "common/preview_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace common {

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

void SetUpOpenFileDialog(QFileDialog& dialog, const QString& name, const QString& folder, const QStringList& nameFilters)
{
    dialog.setObjectName(name);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
}

void AddPreviewPane(QFileDialog& dialog, int side, std::function<QPixmap(const QString& path)> preview)
{
    auto* pane = new QLabel(&dialog);
    pane->setObjectName(QStringLiteral("PicturePreview"));
    pane->setFixedSize(side + 8, side + 8);
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(pane, 1, grid->columnCount(), 2, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, [pane, preview = std::move(preview)](const QString& path) {
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > kPreviewFileLimit)
            pane->setPixmap(QPixmap());
        else
            pane->setPixmap(preview(path));
    });
}

QString RunFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace common
