#pragma once

// The file button of a panel: asking for a file (by the panel's dialog, or by a replacement that
// tests answer without a modal dialog) and showing the chosen one.

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QLineEdit;
class QToolButton;
class QWidget;

namespace html {

struct CallState;

// Asks for a file starting in a folder: its full path, or empty when the user cancelled.
using FileChooser = std::function<QString(const QString& startFolder)>;

// Makes a panel's file dialog starting in folder, filtered by filter (the "|" form).
using FileDialogMaker = std::unique_ptr<QFileDialog> (*)(QWidget* parent, const QString& folder, const QString& filter);

// The part of a path or address after its last "/" or "\\".
QString FileNamePart(const QString& path);

// Shows a chosen file: its full path as the hint of button, its name without the folder in name.
void ShowChosenFile(QToolButton* button, QLineEdit* name, const QString& path);

// Asks for a file starting in the work folder of state (no folder while unbound): by chooser when
// there is one, otherwise by the dialog makeDialog makes, filtered by filter or, while that is
// empty, by defaultFilter translated. The chosen file's full path, or empty when the user cancelled.
QString ChooseFile(QWidget* parent, const CallState* state, const FileChooser& chooser, const QString& filter,
                   const char* defaultFilter, FileDialogMaker makeDialog);

}  // namespace html
