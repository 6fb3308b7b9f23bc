#pragma once

#include "imaging/image.h"

#include <QString>

namespace pixmend {

// The undo and redo history of one run, as BMP files in the program's "Temp" folder: undo
// snapshots "<token>-<n>.bmp" and redo snapshots "<token>-r<n>.bmp", n counted from 1 (the oldest)
// in each direction, newest last. 32-bit BMP files keep all four channels, so undo and redo
// restore alpha exactly; the token keeps two running copies out of each other's files.
//
// Each direction keeps at most kDepth files. A new command forgets every redo snapshot and an
// undo or redo moves one state from one side to the other, so the two counts together never pass
// kDepth either: ten steps in all, however they are split between undo and redo.
class UndoHistory {
public:
    static constexpr int kDepth = 10;

    UndoHistory(QString folder, QString token);

    int Count() const { return undo_.count; }
    int RedoCount() const { return redo_.count; }
    QString SnapshotPath(int n) const { return PathOf(undo_, n); }
    QString RedoSnapshotPath(int n) const { return PathOf(redo_, n); }

    // A new command: saves image as the newest undo snapshot, dropping the oldest beyond ten, and
    // forgets what could be redone. Throws imaging::Error when the snapshot cannot be written; the
    // count then still names only files that were written and the redo snapshots are kept.
    void Push(const imaging::Image& image);

    // One step back: returns the newest undo snapshot, read back, and keeps current (the image
    // being replaced) as the newest redo snapshot. Throws imaging::Error when there is nothing to
    // undo, the snapshot cannot be read or current cannot be written; the history is then as it was.
    imaging::Image Undo(const imaging::Image& current);

    // One step forward again: the same with the two directions exchanged.
    imaging::Image Redo(const imaging::Image& current);

    // Removes every file of this run's token from the folder and forgets all snapshots.
    void Clear();

private:
    struct Stack {
        QString mark;  // between "<token>-" and the number
        int count = 0;
    };

    QString PathOf(const Stack& stack, int n) const;
    // Writes image as the newest file of stack, the oldest dropped beyond kDepth.
    void Write(Stack& stack, const imaging::Image& image);
    // Removes the newest files of stack until it holds none.
    void Forget(Stack& stack);
    imaging::Image Step(Stack& from, Stack& to, const imaging::Image& current);

    QString folder_;
    QString token_;
    Stack undo_;
    Stack redo_{QStringLiteral("r")};
};

}  // namespace pixmend
