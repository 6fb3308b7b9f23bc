/*
 * Takes a file name from a path, shows a chosen file on a panel's button and name field, and asks
 * for a file by a replacement chooser or a dialog.
 */
#include "html/panels/file_choice.h"

#include "common/interface_texts.h"
#include "html/call_state.h"
#include "html/picture_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace html {

QString FileNamePart(const QString& path)
{
    // With no separator both indexes are -1, so mid(0) keeps the whole path; in a\b/c.png the
    // larger index is 3, giving "c.png".
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

void ShowChosenFile(QToolButton* button, QLineEdit* name, const QString& path)
{
    button->setToolTip(path);
    name->setText(FileNamePart(path));
}

QString ChooseFile(QWidget* parent, const CallState* state, const FileChooser& chooser, const QString& filter,
                   const char* defaultFilter, FileDialogMaker makeDialog)
{
    const QString folder = state ? state->WorkFolder : QString();
    if (chooser)
        return chooser(folder);
    const std::unique_ptr<QFileDialog> dialog =
        makeDialog(parent, folder, filter.isEmpty() ? common::TranslateText(QString::fromLatin1(defaultFilter)) : filter);
    return RunFileDialog(*dialog);
}

}  // namespace html
