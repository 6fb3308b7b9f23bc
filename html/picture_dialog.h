#pragma once

// The two file dialogs of the editor's panels: the picture dialog with a preview of the selected
// picture, and the HTML file dialog of the hyperlink panel. Both are Qt's own (non-native) dialog,
// accept only an existing file, and never change the process's current folder.

#include "common/preview_file_dialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

namespace html {

// The dialogs' filters as the catalogue knows them: pairs of a description and its patterns, all
// separated by "|", patterns joined by ";".
inline constexpr const char* kPictureDialogFilter =
    "All (*.jpg;*.jpeg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png|JPEG Image File (*.jpg)|*.jpg|"
    "JPEG Image File (*.jpeg)|*.jpeg|CompuServe Graphics Interchange (*.gif)|*.gif|"
    "Portable Network Graphics (*.png)|*.png";
inline constexpr const char* kHtmlDialogFilter = "HTML Files (*.htm;*.html)|*.htm;*html";

// That form turned into Qt's name filters, "Description (*.a *.b)", one per complete pair. A
// description's own "(…)" is replaced by the pair's patterns.
using common::DialogNameFilters;

// The side of the square the preview fits a picture into.
inline constexpr int kPicturePreviewSide = 160;

// The picture dialog ("PictureDialog"), starting in folder with no file name, filtered by filter
// (the "|" form). Its preview label "PicturePreview" shows the file the dialog has current.
std::unique_ptr<QFileDialog> MakePictureDialog(QWidget* parent, const QString& folder, const QString& filter);

// The HTML file dialog ("OpenDialog"), starting in folder with no file name.
std::unique_ptr<QFileDialog> MakeHtmlFileDialog(QWidget* parent, const QString& folder, const QString& filter);

// Runs a dialog made above: the chosen file's full path, or empty when the user cancelled.
using common::RunFileDialog;

}  // namespace html
