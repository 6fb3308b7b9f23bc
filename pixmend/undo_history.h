#pragma once

#include "imaging/image.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace pixmend {

// The undo and redo history of one run, as BMP files in the program's "Temp" folder: undo
// snapshots "<token>-<n>.bmp" and redo snapshots "<token>-r<n>.bmp", n counted from 1 (the oldest)
// in each direction, newest last. 32-bit BMP files keep all four channels, so undo and redo
// restore alpha exactly; the token keeps two running copies out of each other's files.
//
// Each direction keeps at most kDepth files. A new command forgets every redo snapshot and an
// undo or redo moves one state from one side to the other, so the two counts together never pass
// kDepth either: ten steps in all, however they are split between undo and redo.
//
// Writing a snapshot of a large picture takes far longer than most commands, so the newest
// snapshot is written on a thread of its own while the command's result is already shown. Until
// it is safely on disk its image stays in memory: if the write fails, the step is kept there, the
// failure is reported once (TakeSnapshotFailure), and the next step that has to stack a snapshot
// on it writes it again first, refusing when it still cannot. So at most one snapshot is ever
// held in memory, and a failed write loses no step. All methods belong to one thread (the
// window's); only the listener is called on the writing thread.
class UndoHistory {
public:
    static constexpr int kDepth = 10;

    UndoHistory(QString folder, QString token);
    // Waits for the snapshot being written.
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Counts include the snapshot still being written (or held in memory after a failed write).
    int Count() const { return undo_.count; }
    int RedoCount() const { return redo_.count; }
    QString SnapshotPath(int n) const { return PathOf(undo_, n); }
    QString RedoSnapshotPath(int n) const { return PathOf(redo_, n); }

    // Called on the writing thread each time a background write (with the copy made after it)
    // or copy has ended, written or failed;
    // TakeSnapshotFailure then tells which without waiting.
    void SetWrittenListener(std::function<void()> listener) { listener_ = std::move(listener); }

    // Makes room for a new command's snapshot before the command changes anything: waits for the
    // snapshot being written and writes again one held in memory after a failure. Throws
    // imaging::Error when that one still cannot be written; nothing has changed then.
    void PrepareForPush();

    // A copy of current, the image a new command is about to change, after PrepareForPush. Copying
    // a large picture takes longer than many commands, so once a snapshot written with current
    // (Push, Undo, Redo) is on disk, the writing thread copies current into the snapshot's buffer,
    // which is no longer needed, while the user looks at the result; that copy is returned when
    // current has not changed since. Otherwise current is copied here, into the buffer of the last
    // snapshot written when there is one: copying into memory already in use is several times
    // quicker than into fresh memory, which the system has to map and clear page by page.
    imaging::Image CopyForPush(const imaging::Image& current);

    // The same copy for a picture just opened, made on the writing thread without a snapshot, so
    // that the first command need not copy it into fresh memory. current must stay unchanged and
    // alive as for Push. Does nothing while a failed snapshot is held.
    void CopyInBackground(const imaging::Image* current);

    // A new command, after PrepareForPush: before (the image as it was before the command) becomes
    // the newest undo snapshot, written in the background, the oldest dropped beyond ten, and what
    // could be redone is forgotten. Does not throw for a failed write; that is reported later.
    // current is the image after the command, left unchanged, and alive, until the next call
    // here that changes the history (PrepareForPush, Undo, Redo, Clear) or until this history
    // ends; the writing thread reads it for CopyForPush.
    void Push(imaging::Image before, const imaging::Image* current = nullptr);

    // One step back: current becomes the newest undo snapshot, read back once it is complete on
    // disk (or taken from memory when its write failed), and what current held becomes the newest
    // redo snapshot, written in the background. current is then left unchanged, and alive, as
    // after Push. Throws imaging::Error when there is nothing to undo, the snapshot cannot be read,
    // or a redo snapshot held in memory still cannot be written; current and the history are then
    // as they were.
    void Undo(imaging::Image& current);

    // One step forward again: the same with the two directions exchanged.
    void Redo(imaging::Image& current);

    // Waits until the snapshot being written, if any, is on disk or has failed, and the copy for
    // the next command made after it is done. Changes nothing else: the files are complete
    // afterwards.
    void WaitForSnapshot() const;

    // The text of a background write that failed and has not been reported yet, or empty. Does
    // not wait for a write still in progress.
    std::string TakeSnapshotFailure();

    // Removes every file of this run's token from the folder and forgets all snapshots, those held
    // in memory included.
    void Clear();

private:
    struct Stack {
        QString mark;  // between "<token>-" and the number
        int count = 0;
    };

    // The newest snapshot of one stack while it is not known to be on disk, or, without a stack,
    // a copy of the current image being made (CopyInBackground).
    struct Held {
        Stack* stack = nullptr;
        int n = 0;
        std::unique_ptr<imaging::Image> image;  // read by the writing thread until it ends
        std::thread writer;                           // joinable while the write has not been settled
        // Ready when the write ended; throws its failure, else tells whether image became a
        // copy of the current image.
        std::future<bool> written;
    };

    QString PathOf(const Stack& stack, int n) const;
    // Starts writing image as the newest file of stack, the oldest dropped beyond kDepth. Nothing
    // may be held. With current, once the file is written, image's buffer is made a copy of it.
    void WriteInBackground(Stack& stack, imaging::Image image, const imaging::Image* current = nullptr);
    // Takes in the outcome of a background write: with wait, waits for it; without, only when it
    // has ended. A written snapshot is let go; a failed one stays held and is reported.
    void Settle(bool wait);
    // Waits for the write in progress, then writes a held snapshot again. Throws when it fails.
    void SecureHeld();
    // Removes the newest files of stack until it holds none.
    void Forget(Stack& stack);
    void Step(Stack& from, Stack& to, imaging::Image& current);

    QString folder_;
    QString token_;
    Stack undo_;
    Stack redo_{QStringLiteral("r")};
    std::optional<Held> held_;
    std::string unreported_;  // the failure text of the held snapshot, until taken
    imaging::Image spare_;    // the last image written, kept for CopyForPush
    bool spareIsCurrent_ = false;  // spare_ is a copy of the image last given to Push
    std::function<void()> listener_;
};

}  // namespace pixmend
