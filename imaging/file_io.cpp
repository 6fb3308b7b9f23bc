#include "imaging/file_io.h"

#include "imaging/error.h"

#include <cerrno>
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
    throw Error("Cannot create file " + path + ". " + reason);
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

// Writes bytes over the existing regular file at path, for a folder that lets the user write the
// file but not put a new one beside it. The bytes are complete before the file is touched, and the
// room they need is reserved first, so a full disk or a file size limit refuses the save while the
// old content is still whole; after that only the device itself can fail the write and leave the
// file damaged. The file keeps its owner, permissions and links.
void OverwriteInPlace(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // No O_CREAT: the file must be the one that was there. No O_TRUNC: see the reservation below.
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        CannotCreate(path, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        CannotCreate(path, errno);
    if (!S_ISREG(info.st_mode))
        CannotCreate(path, "It is not a regular file.");

    const auto size = off_t(bytes.size());
    if (size > info.st_size) {
        const int error = ::posix_fallocate(file.fd, 0, size);
        // A file system without reservations is written unreserved; any other refusal gives the
        // file back its old length, which is all the reservation may have changed.
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            if (::ftruncate(file.fd, info.st_size) != 0) {
                // The old content is whole all the same; only zeros may follow it.
            }
            CannotCreate(path, error);
        }
    }
    if (!WriteAll(file.fd, bytes))
        CannotCreate(path, errno);
    if (::ftruncate(file.fd, size) != 0)
        CannotCreate(path, errno);
    SyncAndClose(file, path);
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

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    ReplaceFile(path, [bytes](ByteSink& sink) { sink.Write(bytes); });
}

void ReplaceFile(const std::string& path, const FileContentWriter& write)
{
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        CannotCreate(path, "It is not a regular file.");

    std::string temp = path + ".XXXXXX";
    Descriptor file{::mkstemp(temp.data())};
    if (file.fd < 0) {
        const int error = errno;
        if (exists && RefusedByFolder(error)) {
            OverwriteInPlace(path, Collect(write));
            return;
        }
        CannotCreate(path, error);
    }
    bool done = false;
    struct Cleanup {
        const std::string& temp;
        bool& done;
        ~Cleanup()
        {
            if (!done)
                ::unlink(temp.c_str());
        }
    } cleanup{temp, done};

    // mkstemp makes the file private; an existing file keeps its permissions, a new one gets the
    // usual ones under the process's umask.
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(file.fd, mode) != 0)
        CannotCreate(path, errno);

    FileSink sink(file.fd, path);
    write(sink);
    sink.Flush();
    SyncAndClose(file, path);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        // A sticky folder lets a user add files but not replace another user's file, even one the
        // user may write to.
        if (exists && RefusedByFolder(error)) {
            ::unlink(temp.c_str());
            done = true;
            OverwriteInPlace(path, Collect(write));
            return;
        }
        CannotCreate(path, error);
    }
    done = true;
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
