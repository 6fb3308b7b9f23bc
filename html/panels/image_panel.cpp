#include "html/panels/image_panel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace html {

ImagePanel::ImagePanel(QWidget* parent)
    : SidePanel(QStringLiteral("ImagePanel"), QStringLiteral("Image"), QStringLiteral("TBXPageScroller1"), parent)
{
    QWidget* content = Content();

    AddHeading(QStringLiteral("Image"));
    auto* file = new QWidget(content);
    auto* fileLayout = new QHBoxLayout(file);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->setSpacing(2);
    selectFile_ = FileChoiceButton(QStringLiteral("SelectImageFile"), file);
    source_ = new QLineEdit(file);
    source_->setObjectName(QStringLiteral("ImageSrc"));
    source_->setReadOnly(true);
    fileLayout->addWidget(selectFile_);
    fileLayout->addWidget(source_, 1);
    AddField(QStringLiteral("File:"), file)->setBuddy(selectFile_);
    hint_ = new QLineEdit(content);
    hint_->setObjectName(QStringLiteral("ImageHint"));
    AddField(QStringLiteral("Hint:"), hint_);

    AddHeading(QStringLiteral("Layout"));
    align_ = DropDownList(QStringLiteral("ImageAlign"),
                          {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top"), QStringLiteral("Middle"),
                           QStringLiteral("Bottom")},
                          content);
    AddField(QStringLiteral("Align:"), align_);

    AddHeading(QStringLiteral("Distance from text"));
    hspace_ = SpinEdit(QStringLiteral("hspace"), 0, 100, 0, QStringLiteral(" px"), content);
    vspace_ = SpinEdit(QStringLiteral("vspace"), 0, 100, 0, QStringLiteral(" px"), content);
    AddField(QStringLiteral("Horizontal:"), hspace_);
    AddField(QStringLiteral("Vertical:"), vspace_);

    insert_ = AddApplyBar(QStringLiteral("InsertImageDockBtn"), QStringLiteral("InsertImageBtn"), QStringLiteral("Insert Image"));

    connect(selectFile_, &QToolButton::clicked, this, &ImagePanel::SelectImageFileClick);
    connect(insert_, &QAction::triggered, this, &ImagePanel::InsertImageBtnClick);
    connect(this, &SidePanel::ClientResized, this, &ImagePanel::TBXPageScroller1Resize);
    FinishLayout();
}

void ImagePanel::TBXPageScroller1Resize()
{
    CentreApplyBar();
}

void ImagePanel::SelectImageFileClick() {}
void ImagePanel::InsertImageBtnClick() {}

}  // namespace html
