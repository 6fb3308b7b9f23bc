#pragma once

// File access of the image core: bounded reads and atomic replacement. Qt-free.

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

// Writes bytes to a new file beside path and renames it over path, keeping an existing file's
// permissions. When the folder refuses the new file or the rename but the existing file is writable,
// the file is written over in place instead (keeping its owner and links too). Throws Error
// "Cannot create file %s" (with the path), followed by ". " and the system's reason, when it
// cannot; path is then unchanged, unless the device failed during an in place write, and no
// temporary file is left behind.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Creates or truncates path and writes bytes, without the atomic replacement or the flush to disk:
// for scratch files such as undo snapshots, which are worthless after a crash. A failed write
// removes the partial file and throws Error "Cannot create file %s" followed by the reason.
void WriteScratchFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace imaging
