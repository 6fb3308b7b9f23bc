#include "imaging/file_io.h"

#include "imaging/error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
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

// Writes every byte, going on after interruptions and short writes; false on an error.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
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

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t maxBytes)
{
    // O_NONBLOCK so that a pipe given by mistake cannot stall the open; it is refused just below.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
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

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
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
    const auto fail = [&] { throw Error("Cannot create file " + path); };

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        fail();

    std::string temp = path + ".XXXXXX";
    Descriptor file{::mkstemp(temp.data())};
    if (file.fd < 0)
        fail();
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
        fail();

    if (!WriteAll(file.fd, bytes))
        fail();
    if (::fsync(file.fd) != 0)
        fail();
    if (::close(file.fd) != 0) {
        file.fd = -1;
        fail();
    }
    file.fd = -1;
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail();
    done = true;
}

void WriteScratchFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    const auto fail = [&] {
        ::unlink(path.c_str());
        throw Error("Cannot create file " + path);
    };
    if (file.fd < 0)
        throw Error("Cannot create file " + path);
    if (!WriteAll(file.fd, bytes))
        fail();
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        fail();
}

}  // namespace imaging
