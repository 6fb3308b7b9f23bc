#pragma once

#include "imaging/image.h"
#include "pixmend/undo_history.h"

#include <QString>

#include <functional>
#include <string>

namespace pixmend {

// The one image being edited: its pixels, the file they came from, whether they are loaded and
// changed, and the undo history. The window wires commands to it; it does no drawing.
class Document {
public:
    Document(QString snapshotFolder, QString token);

    bool ImageLoaded() const { return loaded_; }
    bool Modified() const { return modified_; }
    const QString& ImagePath() const { return path_; }
    const imaging::Image& Image() const { return image_; }
    const UndoHistory& History() const { return history_; }

    // Names the file without reading it (a path given at start whose file does not exist).
    void SetImagePath(const QString& path) { path_ = path; }

    // Reads path and makes it the document: loaded, unchanged, with an empty history. Throws
    // imaging::Error when the file cannot be read; the document is then as it was.
    void Open(const QString& path);
    // The same with the picture already read from path (on another thread, say).
    void Open(const QString& path, imaging::Image image);

    // Writes the image to its path in the format of the extension (nothing for an extension without
    // a writer) and marks it unchanged. Does nothing without an image. Throws imaging::Error when
    // the file cannot be written; the document then stays changed.
    void Save();

    // Lets change work on the pixels, keeps the image from before as the newest undo step and
    // marks the document changed. The step's snapshot is written in the background (see
    // UndoHistory), so the change shows without waiting for the disk. Throws imaging::Error before
    // anything changes when an earlier step held in memory still cannot be written. Does nothing
    // without an image. change must leave the image as it was when it throws; nothing is kept then.
    void Apply(const std::function<void(imaging::Image&)>& change);

    // Brings back the newest snapshot; the image it replaces can be redone. False when there is
    // none or no image. Throws imaging::Error when the snapshot cannot be read or the redo snapshot
    // cannot be written; nothing changes then. The document stays changed or unchanged as it was.
    bool Undo();

    // Brings back the state the last undo replaced, keeping an undo snapshot of the image it
    // replaces. A command after the undo forgets it. False when there is nothing to redo or no
    // image. Throws imaging::Error as Undo does. Like every step that takes an undo snapshot, it
    // marks the document changed.
    bool Redo();

    // Removes this run's snapshot files.
    void DeleteUndoSnapshots() { history_.Clear(); }

    // Called on this object's thread before the image's pixels change or it is replaced, so that
    // whatever reads it elsewhere can stop first.
    void SetChangingListener(std::function<void()> listener) { changing_ = std::move(listener); }

    // Called on the writing thread whenever a snapshot written in the background has ended.
    void SetSnapshotListener(std::function<void()> listener) { history_.SetWrittenListener(std::move(listener)); }
    // The text of a snapshot that could not be written, once, or empty (see UndoHistory).
    std::string TakeSnapshotFailure() { return history_.TakeSnapshotFailure(); }

private:
    void Changing() const;

    imaging::Image image_;
    QString path_;
    bool loaded_ = false;
    bool modified_ = false;
    UndoHistory history_;
    std::function<void()> changing_;
};

}  // namespace pixmend
