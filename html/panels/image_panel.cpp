/*
 * Builds the image side panel: a file choice with a read-only source field, an alternative-text
 * field, an alignment list and two spin boxes for the distances from the text. ShowImage reads an
 * element's attributes through ElementAttribute and passes them to ShowImageValues, which fills
 * the widgets. InsertImageBtnClick reads the widgets back into ImageSettings and passes them to
 * InsertImage. The chosen file's full path is kept in the select button's tool tip, and the engine
 * commands do nothing until Bind has set an engine.
 */
#include "html/panels/image_panel.h"

#include "common/interface_texts.h"
#include "html/call_state.h"
#include "html/document_files.h"
#include "html/dom_helpers.h"
#include "html/engine.h"
#include "html/image_commands.h"
#include "html/panels/file_choice.h"
#include "html/picture_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QFileDialog>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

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
    // The button and the source field share one row widget, so the row goes into the form as a
    // single field.
    selectFile_ = FileChoiceButton(QStringLiteral("SelectImageFile"), file);
    source_ = new QLineEdit(file);
    source_->setObjectName(QStringLiteral("ImageSrc"));
    source_->setReadOnly(true);
    fileLayout->addWidget(selectFile_);
    fileLayout->addWidget(source_, 1);
    // The caption's buddy is the button, so its mnemonic focuses the file choice, not the
    // read-only field.
    AddField(QStringLiteral("File:"), file)->setBuddy(selectFile_);
    hint_ = new QLineEdit(content);
    hint_->setObjectName(QStringLiteral("ImageHint"));
    AddField(QStringLiteral("Hint:"), hint_);

    AddHeading(QStringLiteral("Layout"));
    align_ = DropDownList(QStringLiteral("ImageAlign"), ImageAlignNames(), content);
    AddField(QStringLiteral("Align:"), align_);

    AddHeading(QStringLiteral("Distance from text"));
    // Both distances run from 0 to 100, start at 0 and show a " px" suffix.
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

void ImagePanel::Bind(Engine* engine, CallState* state)
{
    engine_ = engine;
    state_ = state;
}

void ImagePanel::SetPictureFile(const QString& path)
{
    ShowChosenFile(selectFile_, source_, path);
}

QString ImagePanel::PictureFile() const
{
    return selectFile_->toolTip();
}

void ImagePanel::ShowImageValues(const QString& alt, const QString& align, const QString& src, const QString& hspace,
                                 const QString& vspace)
{
    hint_->setText(alt);
    // -1 stays when no name matches; with several matches the loop keeps the last one.
    int index = -1;
    for (int i = 0; i < ImageAlignNames().size(); ++i)
        if (ImageAlignNames()[i].compare(align, Qt::CaseInsensitive) == 0)
            index = i;
    // An index of -1 leaves the list with no entry chosen.
    align_->setCurrentIndex(index);
    SetPictureFile(src);
    hspace_->setValue(PixelTextToInt(hspace));
    vspace_->setValue(PixelTextToInt(vspace));
}

void ImagePanel::ShowImage(const QString& elementId)
{
    if (!engine_)
        return;
    // Each attribute is read by its Latin-1 name from the same element; a throw from the engine
    // leaves this method before any widget is filled.
    auto read = [&](const char* name) { return ElementAttribute(*engine_, elementId, QString::fromLatin1(name)); };
    const QString alt = read("alt");
    const QString align = read("align");
    // Only the source goes through CleanUrl; the other values are shown as read.
    const QString src = CleanUrl(read("src"));
    ShowImageValues(alt, align, src, read("hspace"), read("vspace"));
}

void ImagePanel::SetUpdating(bool updating)
{
    insert_->setText(common::TranslateText(updating ? QStringLiteral("Update Image") : QStringLiteral("Insert Image")));
}

void ImagePanel::SelectImageFileClick()
{
    const QString chosen = ChooseFile(this, state_, chooser_, dialogFilter_, kPictureDialogFilter, MakePictureDialog);
    if (chosen.isEmpty())
        return;
    SetPictureFile(chosen);
}

void ImagePanel::InsertImageBtnClick()
{
    if (!engine_)
        return;
    try {
        FocusEditor(*engine_);
        // The editor is focused even when no picture is chosen; the command then ends there.
        if (PictureFile().isEmpty())
            return;
        ImageSettings settings;
        settings.path = PictureFile();
        settings.alt = hint_->text();
        // ImageAlignValue gets the index together with whether the list shows any text.
        settings.align = ImageAlignValue(align_->currentIndex(), !align_->currentText().isEmpty());
        // The spin boxes' text, with its " px" suffix, goes through PixelTextToInt, not value().
        settings.hspace = PixelTextToInt(hspace_->text());
        settings.vspace = PixelTextToInt(vspace_->text());
        InsertImage(*engine_, settings);
        engine_->FocusPage();
    } catch (const std::exception&) {
        // The command ends silently; what the engine did so far stays.
    }
}

}  // namespace html
