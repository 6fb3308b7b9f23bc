#pragma once

#include <QString>

class QWidget;

namespace pixmend {

// The open dialog's filter as the catalogue knows it: pairs of a description and its patterns,
// all separated by "|", patterns joined by ";".
inline constexpr const char* kOpenPictureFilter =
    "All Files (*.png;*.gif;*.jpg;*.jpeg;*.bmp)|*.png;*.gif;*.jpg;*.jpeg;*.bmp|Portable Network Graphics "
    "(*.png)|*.png|CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File "
    "(*.jpeg)|*.jpeg|Windows Bitmap (*.bmp)|*.bmp";

// Asks for a picture to open with a preview of the selected file, starting in initialFolder. The
// chosen path, or empty when the user cancelled.
QString ChoosePictureToOpen(QWidget* parent, const QString& initialFolder);

}  // namespace pixmend
