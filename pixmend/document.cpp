/*
 * Carries out the document's commands, calling the changing listener before each change to the
 * pixels and keeping the undo history in step. Apply takes its undo copy of the image first, lets
 * the change run, then hands the copy to the history. Undo and Redo return false before touching
 * anything when the history has no step.
 */
#include "pixmend/document.h"

#include "imaging/formats.h"

#include <QFile>

namespace pixmend {
namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

Document::Document(QString snapshotFolder, QString token) : history_(std::move(snapshotFolder), std::move(token)) {}

void Document::Open(const QString& path)
{
    // The file is read while the argument is built, before the other Open runs, so a read that
    // throws leaves everything as it was.
    Open(path, imaging::ReadImageFile(Native(path)));
}

void Document::Open(const QString& path, imaging::Image image)
{
    // The history first: its writing thread may still be reading the image being replaced.
    Changing();
    history_.Clear();
    image_ = std::move(image);
    path_ = path;
    loaded_ = true;
    modified_ = false;
    history_.CopyInBackground(&image_);
}

void Document::Changing() const
{
    if (changing_)
        changing_();
}

void Document::Save()
{
    if (!loaded_)
        return;
    imaging::SaveImageFile(image_, Native(path_));
    modified_ = false;
}

void Document::Apply(const std::function<void(imaging::Image&)>& change)
{
    if (!loaded_)
        return;
    history_.PrepareForPush();
    imaging::Image before = history_.CopyForPush(image_);
    Changing();
    change(image_);
    history_.Push(std::move(before), &image_);
    modified_ = true;
}

bool Document::Undo()
{
    if (!loaded_ || history_.Count() == 0)
        return false;
    Changing();
    history_.Undo(image_);
    return true;
}

bool Document::Redo()
{
    if (!loaded_ || history_.RedoCount() == 0)
        return false;
    Changing();
    history_.Redo(image_);
    modified_ = true;
    return true;
}

}  // namespace pixmend
