#pragma once

// File access of the image core: bounded reads and atomic replacement. Qt-free.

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

// Creates or truncates path and writes bytes, without the atomic replacement or the flush to disk:
// for scratch files such as undo snapshots, which are worthless after a crash. A failed write
// removes the partial file and throws WriteError.
void WriteScratchFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace imaging
