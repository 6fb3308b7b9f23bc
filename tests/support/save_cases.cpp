#include "support/save_cases.h"

#include "support/child_process.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

enum class Link { None, Direct, ToLink };
enum class Disk { Ordinary, Full, ReadOnly };

struct SaveCase {
    const char* name;
    bool savedByRoot;      // the save runs as root and the file belongs to "nobody"; needs root
    Link link;             // how the saved path reaches the file
    mode_t fileMode;       // of the file that is there before the save
    Disk disk;             // Full and ReadOnly mount a small file system of their own; need root
    const char* reason;    // after "Cannot create file <path>. "; null: saved
};

const SaveCase kCases[] = {
    {"ReadOnlyFile", false, Link::None, 0444, Disk::Ordinary, "Permission denied"},
    {"ReadOnlyFileBehindALink", false, Link::Direct, 0444, Disk::Ordinary, "Permission denied"},
    {"AnotherUsersFileSavedByRoot", true, Link::None, 0600, Disk::Ordinary, nullptr},
    {"SymbolicLink", false, Link::Direct, 0640, Disk::Ordinary, nullptr},
    {"LinkToALink", false, Link::ToLink, 0604, Disk::Ordinary, nullptr},
    {"FullDisk", false, Link::None, 0644, Disk::Full, "No space left on device"},
    {"ReadOnlyFileSystem", false, Link::None, 0644, Disk::ReadOnly, "Read-only file system"},
};

// What the child saw after the save; the parent asserts on it.
struct Outcome {
    std::string report;      // "saved", the error's text, or what went wrong in the child
    std::string link;        // the saved path's link target, empty when it is no link
    std::string innerLink;   // for a link to a link, the second link's target
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string bytes;       // of the file the path leads to
    std::vector<std::string> entries;  // of the folder that holds that file
};

void Put(std::string& out, const std::string& field)
{
    out += std::to_string(field.size()) + ':' + field;
}

std::optional<std::string> Take(const std::string& in, std::size_t& at)
{
    const std::size_t colon = in.find(':', at);
    if (colon == std::string::npos)
        return std::nullopt;
    const std::size_t size = std::stoul(in.substr(at, colon - at));
    if (colon + 1 + size > in.size())
        return std::nullopt;
    at = colon + 1 + size;
    return in.substr(colon + 1, size);
}

std::string ReadLink(const std::string& path)
{
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, std::size_t(n));
    ::close(fd);
    return bytes;
}

bool WriteAllTo(const std::string& path, const std::string& bytes, int flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    return done == bytes.size();
}

// Fills the file system that holds folder to its last block.
void FillDisk(const std::string& folder)
{
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
}

// The child's part of a row: sets the file up, saves as the row says, and describes the result.
// Only system calls here: the child of a threaded test process must not rely on much else.
std::string RunCaseInChild(const SaveCase& c, const std::string& folder, const SaveCall& save, const std::string& old,
                           const std::string& extension)
{
    const bool root = ::geteuid() == 0;
    const std::string real = folder + "/real";
    if (c.disk != Disk::Ordinary) {
        // A mount namespace of the child's own: the small file system goes away with it.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
            return std::string("cannot mount a small file system: ") + std::strerror(errno);
    }
    if (::mkdir(real.c_str(), 0777) != 0 || ::chmod(real.c_str(), 0777) != 0)
        return "cannot make the folder";
    const std::string file = real + "/file" + extension;
    if (!WriteAllTo(file, old, O_TRUNC) || ::chmod(file.c_str(), c.fileMode) != 0)
        return "cannot write the old file";
    // The saver owns the file unless the row says otherwise; as root the saver is "nobody".
    if (root && ::chown(file.c_str(), kNobody, kNogroup) != 0)
        return "cannot give the file away";

    std::string path = file;
    if (c.link != Link::None) {
        const std::string links = folder + "/links";
        if (::mkdir(links.c_str(), 0777) != 0)
            return "cannot make the links folder";
        path = folder + "/saved" + extension;
        // The first link is absolute, the second relative to the folder that holds it.
        const std::string first = c.link == Link::ToLink ? links + "/hop" : file;
        if (c.link == Link::ToLink && ::symlink(("../real/file" + extension).c_str(), first.c_str()) != 0)
            return "cannot make the inner link";
        if (::symlink(first.c_str(), path.c_str()) != 0)
            return "cannot make the link";
    }
    if (c.disk == Disk::Full)
        FillDisk(folder);
    if (c.disk == Disk::ReadOnly &&
        ::mount("tmpfs", folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k,mode=0777") != 0)
        return std::string("cannot make the file system read-only: ") + std::strerror(errno);

    if (root && !c.savedByRoot &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0))
        return "cannot become nobody";

    Outcome o;
    o.report = save(path);
    o.link = c.link == Link::None ? std::string() : ReadLink(path);
    o.innerLink = c.link == Link::ToLink ? ReadLink(folder + "/links/hop") : std::string();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        o.owner = info.st_uid;
        o.group = info.st_gid;
        o.mode = info.st_mode & 07777;
    }
    o.bytes = ReadAll(path);
    if (DIR* dir = ::opendir(real.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                o.entries.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(o.entries.begin(), o.entries.end());

    std::string out;
    Put(out, o.report);
    Put(out, o.link);
    Put(out, o.innerLink);
    Put(out, std::to_string(o.owner));
    Put(out, std::to_string(o.group));
    Put(out, std::to_string(o.mode));
    Put(out, o.bytes);
    for (const std::string& entry : o.entries)
        Put(out, entry);
    return out;
}

std::optional<Outcome> RunCase(const SaveCase& c, const std::string& folder, const SaveCall& save, const std::string& old,
                               const std::string& extension)
{
    const std::optional<std::string> report = OutputOfChild([&]() -> std::string {
        try {
            return RunCaseInChild(c, folder, save, old, extension);
        } catch (...) {
            return "the save threw something unexpected";
        }
    });
    if (!report)
        return std::nullopt;
    const std::string& in = *report;

    Outcome o;
    std::size_t at = 0;
    std::optional<std::string> fields[7];
    for (auto& field : fields)
        field = Take(in, at);
    if (!fields[6]) {
        o.report = in;  // the child stopped before the save and says why
        return o;
    }
    o.report = *fields[0];
    o.link = *fields[1];
    o.innerLink = *fields[2];
    o.owner = uid_t(std::stoul(*fields[3]));
    o.group = gid_t(std::stoul(*fields[4]));
    o.mode = mode_t(std::stoul(*fields[5]));
    o.bytes = *fields[6];
    while (const std::optional<std::string> entry = Take(in, at))
        o.entries.push_back(*entry);
    return o;
}

}  // namespace

void ExpectSavesKeepWhatTheFileIs(const SaveCall& save, const QByteArray& written, const std::string& extension)
{
    const bool root = ::geteuid() == 0;
    const std::string old(3000, 'o');
    for (const SaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        if (!root && (c.savedByRoot || c.disk != Disk::Ordinary)) {
            std::printf("[  SKIPPED ] row %s: needs root to set up\n", c.name);
            continue;
        }
        TempFolder temp;
        // "nobody" must reach the folder and may add files to it.
        const std::string folder = QFile::encodeName(temp.Path()).toStdString() + "box";
        ASSERT_EQ(::chmod(QFile::encodeName(temp.Path()).constData(), 0755), 0);
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);

        const std::optional<Outcome> o = RunCase(c, folder, save, old, extension);
        ASSERT_TRUE(o) << "the child process failed";
        const std::string file = folder + "/real/file" + extension;
        const std::string path = c.link == Link::None ? file : folder + "/saved" + extension;
        if (c.reason) {
            EXPECT_EQ(o->report, "Cannot create file " + path + ". " + c.reason);
            EXPECT_EQ(o->bytes, old);
        } else {
            EXPECT_EQ(o->report, "saved");
            EXPECT_EQ(o->bytes, written.toStdString());
        }
        // The owner, group and permissions of the old file, whoever saved it.
        EXPECT_EQ(o->owner, root ? kNobody : ::geteuid());
        EXPECT_EQ(o->group, root ? kNogroup : ::getegid());
        EXPECT_EQ(o->mode, c.fileMode);
        if (c.link == Link::Direct) {
            EXPECT_EQ(o->link, file);
        }
        if (c.link == Link::ToLink) {
            EXPECT_EQ(o->link, folder + "/links/hop");
            EXPECT_EQ(o->innerLink, "../real/file" + extension);
        }
        EXPECT_EQ(o->entries, std::vector<std::string>{"file" + extension});
    }
}

}  // namespace testing_support
