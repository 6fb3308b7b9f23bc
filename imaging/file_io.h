#pragma once

// File access of the image core: bounded reads and atomic replacement. Qt-free.

#include "imaging/byte_sink.h"
#include "imaging/error.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imaging {

// No image file the editor accepts comes near this size; larger files are refused unread.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t(2) << 30;

// The whole content of a regular file. Throws Error naming the file when it cannot be read, is not
// a regular file or is larger than maxBytes.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes = kMaxImageFileBytes);

// A file that could not be written: what() is "Cannot create file %s. " followed by the reason,
// which is the system's own text (strerror) where the system refused.
class WriteError : public Error {
public:
    WriteError(const std::string& path, const std::string& reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Replaces the file at path with bytes, atomically: the bytes go to a new file beside the file
// that path really names (symbolic links followed, links to links too), which is flushed to the
// disk and renamed over it. A file the user may not write (its permissions, a read-only file
// system) is refused. The file keeps its owner, group and permissions, also when root saves
// another user's file; a new file gets newFileMode under the umask. When the folder refuses the
// new file, or the new file cannot be given the old one's owner, a file the user may write is
// written over in place instead (see the source for how its old content is protected). Throws
// WriteError naming path and the system's reason; path is then unchanged, unless the device
// failed during an in place write, and no temporary file is left behind.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, unsigned newFileMode = 0666);

// As above, with the content written by write straight into the new file in pieces, so that it
// never needs to be whole in memory; the new file only replaces path once write has returned and
// the file is on the disk. A failure of write (its Error passes on) leaves path as it was. Where
// the file has to be written over in place, write is called for the whole content in memory first.
void ReplaceFile(const std::string& path, const FileContentWriter& write, unsigned newFileMode = 0666);

// A regular file's bytes mapped read-only into memory, for readers that take all of a file's bytes
// at once without them all being held in memory: pages are read from the file when first touched,
// and the reader hands back those it is done with (ReleaseFileBytesBefore). Throws Error naming
// the file as ReadWholeFile does. The file must not be cut short by another program while it is
// mapped (the process would be stopped); files are replaced by renaming, which is safe.
class MappedFile {
public:
    explicit MappedFile(const std::string& path, std::uint64_t maxBytes = kMaxImageFileBytes);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

    // Gives back the memory of the whole pages before end (a pointer into Bytes()). Reading them
    // again later reads the file again.
    void ReleaseBefore(const std::uint8_t* end) noexcept;

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0;  // bytes from the start already given back
};

// Makes file the one that ReleaseFileBytesBefore on this thread refers to, while this object lives.
class ScopedFileRelease {
public:
    explicit ScopedFileRelease(MappedFile& file);
    ~ScopedFileRelease();
    ScopedFileRelease(const ScopedFileRelease&) = delete;
    ScopedFileRelease& operator=(const ScopedFileRelease&) = delete;

private:
    MappedFile* previous_;
};

// Called by readers as they move through their input: the bytes before end are done with. When
// they belong to the mapped file installed on this thread, its memory up to there may be given
// back; otherwise (bytes in memory, no file installed) nothing happens. Cheap enough to call for
// every row.
void ReleaseFileBytesBefore(const std::uint8_t* end) noexcept;

// Creates or truncates path and writes bytes, without the atomic replacement or the flush to disk:
// for scratch files such as undo snapshots, which are worthless after a crash. A failed write
// removes the partial file and throws WriteError.
void WriteScratchFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace imaging
