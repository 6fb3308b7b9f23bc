#pragma once

#include "html/panels/file_choice.h"
#include "html/panels/panel_parts.h"

#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace html {

class Engine;
struct CallState;

// The "Image" panel: the picture file, its alternative text, alignment and distance from the
// text, and the button inserting (or updating) the image.
class ImagePanel : public SidePanel {
    Q_OBJECT

public:
    // Asks for a picture starting in a folder: its full path, or empty when the user cancelled.
    using FileChooser = html::FileChooser;

    explicit ImagePanel(QWidget* parent = nullptr);

    // The document the panel works on and the call state giving the work folder. Until bound the
    // commands do nothing.
    void Bind(Engine* engine, CallState* state);
    // The picture dialog's filter in the "|" form, as translated at window creation.
    void SetDialogFilter(const QString& filter) { dialogFilter_ = filter; }
    // Replaces the picture dialog (tests answer it without a modal dialog).
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // The picture whose path the panel holds: the hint of SelectImageFile and, without its
    // folder, the text of ImageSrc.
    void SetPictureFile(const QString& path);
    QString PictureFile() const;

    // Shows a picture's values as the state tick reads them: the alternative text, the alignment
    // (its position in ImageAlignNames without regard to case; an unknown one empties the list),
    // the source (a plain path or address) and the distances (whole numbers as text).
    void ShowImageValues(const QString& alt, const QString& align, const QString& src, const QString& hspace,
                         const QString& vspace);
    // Reads those values from the picture elementId in the engine. Throws common::Error on an
    // engine failure.
    void ShowImage(const QString& elementId);
    // "Update Image" while a picture is selected as an object, "Insert Image" otherwise (translated).
    void SetUpdating(bool updating);

    QScrollArea* TBXPageScroller1() const { return Client(); }
    // The hint (tool tip) of this button holds the chosen picture's full path.
    QToolButton* SelectImageFile() const { return selectFile_; }
    QLineEdit* ImageSrc() const { return source_; }
    QLineEdit* ImageHint() const { return hint_; }
    QComboBox* ImageAlign() const { return align_; }
    QSpinBox* hspace() const { return hspace_; }
    QSpinBox* vspace() const { return vspace_; }
    QToolBar* InsertImageDockBtn() const { return ApplyBar(); }
    QAction* InsertImageBtn() const { return insert_; }

public slots:
    void TBXPageScroller1Resize();
    void SelectImageFileClick();
    void InsertImageBtnClick();

private:
    QToolButton* selectFile_ = nullptr;
    QLineEdit* source_ = nullptr;
    QLineEdit* hint_ = nullptr;
    QComboBox* align_ = nullptr;
    QSpinBox* hspace_ = nullptr;
    QSpinBox* vspace_ = nullptr;
    QAction* insert_ = nullptr;
    Engine* engine_ = nullptr;
    CallState* state_ = nullptr;
    QString dialogFilter_;
    FileChooser chooser_;
};

}  // namespace html
