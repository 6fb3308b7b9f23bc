#pragma once

#include "imaging/image.h"
#include "pixmend/undo_history.h"

#include <QString>

#include <functional>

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

    // Writes the image to its path in the format of the extension (nothing for an extension without
    // a writer) and marks it unchanged. Does nothing without an image. Throws imaging::Error when
    // the file cannot be written; the document then stays changed.
    void Save();

    // Takes a snapshot, marks the document changed and lets change work on the pixels. A snapshot
    // that cannot be written throws before anything changes. Does nothing without an image.
    // change must leave the image as it was when it throws.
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

private:
    imaging::Image image_;
    QString path_;
    bool loaded_ = false;
    bool modified_ = false;
    UndoHistory history_;
};

}  // namespace pixmend
