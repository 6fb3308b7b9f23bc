#pragma once

#include "html/panels/panel_parts.h"

class QAction;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace html {

// The "Image" panel: the picture file, its alternative text, alignment and distance from the
// text, and the button inserting (or updating) the image.
class ImagePanel : public SidePanel {
    Q_OBJECT

public:
    explicit ImagePanel(QWidget* parent = nullptr);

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
};

}  // namespace html
