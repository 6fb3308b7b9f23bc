#include "imaging/file_io.h"

#include "imaging/error.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {
namespace {

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes every byte, going on after interruptions and short writes; false on an error, with errno
// saying why.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

[[noreturn]] void CannotOpen(const std::string& path, int error)
{
    throw Error("Cannot open file \"" + path + "\". " + std::strerror(error));
}

[[noreturn]] void CannotCreate(const std::string& path, const char* reason)
{
    throw WriteError(path, reason);
}

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    CannotCreate(path, std::strerror(error));
}

// Opens the regular file at path for reading and returns its size. Throws Error naming the file
// when it cannot be opened, is not a regular file or is larger than maxBytes.
std::size_t OpenForReading(const std::string& path, std::uint64_t maxBytes, Descriptor& file)
{
    // O_NONBLOCK so that a pipe given by mistake cannot stall the open; it is refused just below.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0)
        CannotOpen(path, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        CannotOpen(path, errno);
    if (!S_ISREG(info.st_mode))
        throw Error("Cannot open file \"" + path + "\". It is not a regular file.");
    if (std::uint64_t(info.st_size) > maxBytes)
        throw Error("Cannot open file \"" + path + "\". The file is too large (" + std::to_string(info.st_size) +
                    " bytes).");
    return static_cast<std::size_t>(info.st_size);
}

// The folder's permissions (or its attributes) refused a new entry or a rename: the existing file
// itself may still be writable. Other failures (a full or read-only disk) are not worked around.
bool RefusedByFolder(int error) { return error == EACCES || error == EPERM; }

// Puts what was written to file on the disk and closes it; a failure of either names the reason.
void SyncAndClose(Descriptor& file, const std::string& path)
{
    if (::fsync(file.fd) != 0)
        CannotCreate(path, errno);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        CannotCreate(path, errno);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write to path really reaches: path with its symbolic links followed, a link to a
// link included, each relative link read from the folder that holds it. Replacing the link
// itself would cut the file off from wherever else the link points from. A link that leads
// nowhere gives the path where its target would be, so the save creates the target.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    // The kernel's own limit for links followed in one path walk.
    for (int followed = 0; followed <= 40; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return current;
            CannotCreate(path, errno);
        }
        if (!S_ISLNK(info.st_mode))
            return current;
        std::string link(std::size_t(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            CannotCreate(path, errno);
        link.resize(std::size_t(n));
        current = link.starts_with('/') ? link : FolderOf(current) + "/" + link;
    }
    CannotCreate(path, ELOOP);
}

// Writes bytes over the existing regular file at path, for a file that may be written but not
// replaced by a new one: the folder refuses new entries, or a new file could not be given the old
// one's owner. The bytes are complete before the file is touched, and the room they need is
// reserved first, so a full disk or a file size limit refuses the save while the old content is
// still whole; after that only the device itself can fail the write and leave the file damaged.
// The file keeps its owner, permissions and links. Failures name shownPath.
void OverwriteInPlace(const std::string& path, const std::string& shownPath, std::span<const std::uint8_t> bytes)
{
    // No O_CREAT: the file must be the one that was there. No O_TRUNC: see the reservation below.
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        CannotCreate(shownPath, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        CannotCreate(shownPath, errno);
    if (!S_ISREG(info.st_mode))
        CannotCreate(shownPath, "It is not a regular file.");

    const auto size = off_t(bytes.size());
    if (size > info.st_size) {
        const int error = ::posix_fallocate(file.fd, 0, size);
        // A file system without reservations is written unreserved; any other refusal gives the
        // file back its old length, which is all the reservation may have changed.
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            if (::ftruncate(file.fd, info.st_size) != 0) {
                // The old content is whole all the same; only zeros may follow it.
            }
            CannotCreate(shownPath, error);
        }
    }
    if (!WriteAll(file.fd, bytes))
        CannotCreate(shownPath, errno);
    if (::ftruncate(file.fd, size) != 0)
        CannotCreate(shownPath, errno);
    SyncAndClose(file, shownPath);
}

// A replacement of one file under way. Preparing it settles everything that can refuse the save
// before a byte is written (links, permission, a folder that takes no new file, an owner that
// cannot be kept); committing it puts the complete temporary file in the old one's place. Every
// way of producing the new content writes between the two.
struct Replacement {
    std::string shownPath;  // as the caller named it: every message names this
    std::string target;     // the file really replaced, links followed
    bool inPlace = false;   // the old file is written over instead (OverwriteInPlace)
    std::string temp;       // the temporary file beside target while it is written
    Descriptor file;        // open on temp

    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement()
    {
        // Not committed: nothing of the attempt stays behind.
        if (!temp.empty())
            ::unlink(temp.c_str());
    }
};

// Resolves path, checks that the user may write the file there, and creates the temporary file
// beside the real target with the old file's owner, group and permissions (a new file gets
// newFileMode under the umask). Throws WriteError naming the system's reason.
void PrepareReplacement(Replacement& r, const std::string& path, unsigned newFileMode)
{
    r.shownPath = path;
    r.target = FollowLinks(path);
    struct stat existing {};
    const bool exists = ::stat(r.target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        CannotCreate(path, errno);
    if (exists && !S_ISREG(existing.st_mode))
        CannotCreate(path, "It is not a regular file.");
    // A rename needs only the folder's permission; the file's own permission must be asked for,
    // with the effective user's rights, so that a read-only file is refused as it would be by an
    // ordinary write.
    if (exists && ::faccessat(AT_FDCWD, r.target.c_str(), W_OK, AT_EACCESS) != 0)
        CannotCreate(path, errno);

    std::string temp = r.target + ".XXXXXX";
    r.file.fd = ::mkstemp(temp.data());
    if (r.file.fd < 0) {
        if (exists && RefusedByFolder(errno)) {
            r.inPlace = true;
            return;
        }
        CannotCreate(path, errno);
    }
    r.temp = std::move(temp);

    mode_t mode = 0;
    if (exists) {
        // Root saving another user's file must leave it theirs. A user who may write a file but
        // cannot give a new one its owner or group writes the old one in place instead.
        struct stat own {};
        if (::fstat(r.file.fd, &own) != 0)
            CannotCreate(path, errno);
        if ((own.st_uid != existing.st_uid || own.st_gid != existing.st_gid) &&
            ::fchown(r.file.fd, existing.st_uid, existing.st_gid) != 0) {
            if (errno != EPERM)
                CannotCreate(path, errno);
            ::unlink(r.temp.c_str());
            r.temp.clear();
            r.inPlace = true;
            return;
        }
        mode = existing.st_mode & 07777;
    } else {
        // mkstemp makes the file private; a new file gets the usual permissions under the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = mode_t(newFileMode) & ~mask;
    }
    // After fchown, which may clear the set-user and set-group bits.
    if (::fchmod(r.file.fd, mode) != 0)
        CannotCreate(path, errno);
}

// Puts the written temporary file on the disk and renames it over the target; then the folder's
// new entry is put on the disk as well, so the replacement survives a crash.
void CommitReplacement(Replacement& r)
{
    SyncAndClose(r.file, r.shownPath);
    if (::rename(r.temp.c_str(), r.target.c_str()) != 0)
        CannotCreate(r.shownPath, errno);
    r.temp.clear();
    Descriptor folder{::open(FolderOf(r.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0 && ::fsync(folder.fd) != 0) {
        // The file is in place and its content on the disk; only the folder entry's flush failed,
        // which a later flush of the file system completes.
    }
}

// Gathers a writer's small pieces into large writes to the descriptor; a failed write throws
// "Cannot create file" with the reason.
class FileSink final : public ByteSink {
public:
    FileSink(int fd, const std::string& path) : fd_(fd), path_(path) { buffer_.reserve(kBufferSize); }

    void Write(std::span<const std::uint8_t> bytes) override
    {
        // Large pieces go straight to the file rather than through another copy.
        if (bytes.size() >= kDirectSize || buffer_.size() + bytes.size() > kBufferSize)
            Flush();
        if (bytes.size() >= kDirectSize) {
            Put(bytes);
            return;
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }

    void Flush()
    {
        Put(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;
    static constexpr std::size_t kDirectSize = std::size_t(1) << 16;

    void Put(std::span<const std::uint8_t> bytes)
    {
        if (!WriteAll(fd_, bytes))
            CannotCreate(path_, errno);
    }

    int fd_;
    const std::string& path_;
    std::vector<std::uint8_t> buffer_;
};

// The whole content that write gives, in memory.
std::vector<std::uint8_t> Collect(const FileContentWriter& write)
{
    MemorySink sink;
    write(sink);
    return sink.Take();
}

thread_local MappedFile* releasableFile = nullptr;

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    Descriptor file;
    const std::size_t size = OpenForReading(path, maxBytes, file);
    std::vector<std::uint8_t> bytes(size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error("Cannot read file \"" + path + "\". " + std::strerror(errno));
        if (n == 0)
            break;  // the file shrank while it was read
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

WriteError::WriteError(const std::string& path, const std::string& reason)
    : Error("Cannot create file " + path + ". " + reason), path_(path), reason_(reason)
{
}

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, unsigned newFileMode)
{
    ReplaceFile(path, [bytes](ByteSink& sink) { sink.Write(bytes); }, newFileMode);
}

void ReplaceFile(const std::string& path, const FileContentWriter& write, unsigned newFileMode)
{
    Replacement r;
    PrepareReplacement(r, path, newFileMode);
    if (r.inPlace) {
        OverwriteInPlace(r.target, path, Collect(write));
        return;
    }
    FileSink sink(r.file.fd, path);
    write(sink);
    sink.Flush();
    CommitReplacement(r);
}

MappedFile::MappedFile(const std::string& path, std::uint64_t maxBytes)
{
    Descriptor file;
    size_ = OpenForReading(path, maxBytes, file);
    if (size_ == 0)
        return;
    // Populated at once: one pass of the kernel instead of a page fault for every few pages. What
    // the reader is done with is given back as it goes, so the file is never held twice.
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
    if (p == MAP_FAILED)
        throw Error("Cannot read file \"" + path + "\". " + std::strerror(errno));
    data_ = static_cast<const std::uint8_t*>(p);
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

void MappedFile::ReleaseBefore(const std::uint8_t* end) noexcept
{
    // Given back in steps of a few megabytes: one system call per row would cost more than it saves.
    constexpr std::size_t kStep = std::size_t(4) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    const auto at = reinterpret_cast<std::uintptr_t>(end);
    if (!data_ || at < start || at > start + size_)
        return;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t upTo = std::size_t(at - start) / page * page;
    if (upTo < released_ + kStep)
        return;
    ::madvise(const_cast<std::uint8_t*>(data_) + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
}

ScopedFileRelease::ScopedFileRelease(MappedFile& file) : previous_(releasableFile) { releasableFile = &file; }

ScopedFileRelease::~ScopedFileRelease() { releasableFile = previous_; }

void ReleaseFileBytesBefore(const std::uint8_t* end) noexcept
{
    if (releasableFile)
        releasableFile->ReleaseBefore(end);
}

void WriteScratchFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0)
        CannotCreate(path, errno);
    const auto fail = [&](int error) {
        ::unlink(path.c_str());
        CannotCreate(path, error);
    };
    if (!WriteAll(file.fd, bytes))
        fail(errno);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        fail(errno);
}

}  // namespace imaging
