#pragma once

// The open dialogs of both editors: Qt's own (non-native) file dialog accepting one existing file,
// optionally with a pane previewing the picture the dialog has current.

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

namespace common {

// A filter in the "|" form (pairs of a description and its patterns, all separated by "|",
// patterns joined by ";") turned into Qt's name filters, "Description (*.a *.b)", one per complete
// pair. A description's own "(…)" is replaced by the pair's patterns.
QStringList DialogNameFilters(const QString& pairs);

// Makes dialog (named name) Qt's own open dialog for one existing file, filtered by nameFilters and
// starting in folder (or where Qt chooses when folder is empty). Qt's own dialog has no read-only
// check box to hide, and it never changes the process's current folder.
void SetUpOpenFileDialog(QFileDialog& dialog, const QString& name, const QString& folder, const QStringList& nameFilters);

// Files larger than this are not decoded just for a preview: the dialog must stay responsive.
inline constexpr qint64 kPreviewFileLimit = 32 * 1024 * 1024;

// Adds the preview pane "PicturePreview" (a framed label side + 8 pixels square) to the right of
// dialog's file list. It shows preview(path) for the file the dialog has current, or nothing when
// that is no file or a file beyond kPreviewFileLimit; preview returns a null pixmap for a file it
// cannot read and fits the picture into side x side pixels.
void AddPreviewPane(QFileDialog& dialog, int side, std::function<QPixmap(const QString& path)> preview);

// Runs dialog: the chosen file's full path, or empty when the user cancelled.
QString RunFileDialog(QFileDialog& dialog);

}  // namespace common
