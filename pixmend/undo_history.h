#pragma once

#include "imaging/image.h"

#include <QString>

namespace pixmend {

// The undo history of one run: up to ten snapshots of the whole image, newest last, kept as BMP
// files "<token>-<n>.bmp" in the program's "Temp" folder. 32-bit BMP files keep all four channels,
// so undo restores alpha exactly; the token keeps two running copies out of each other's files.
class UndoHistory {
public:
    static constexpr int kDepth = 10;

    UndoHistory(QString folder, QString token);

    int Count() const { return count_; }
    QString SnapshotPath(int n) const;

    // Saves image as the newest snapshot, dropping the oldest beyond ten. Throws imaging::Error when
    // the snapshot cannot be written; the count then still names only files that were written.
    void Push(const imaging::Image& image);

    // The newest snapshot, read back and then removed. Throws imaging::Error when there is none or
    // it cannot be read; the history is then unchanged.
    imaging::Image Pop();

    // Removes every file of this run's token from the folder and forgets the snapshots.
    void Clear();

private:
    QString folder_;
    QString token_;
    int count_ = 0;
};

}  // namespace pixmend
