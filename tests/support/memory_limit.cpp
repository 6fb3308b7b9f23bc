#include "support/memory_limit.h"

#include "imaging/error.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

std::uint64_t VirtualSize()
{
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::string InChildProcess(const std::function<std::string()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        try {
            result = work();
        } catch (const imaging::Error& e) {
            result = e.what();
        } catch (const std::bad_alloc&) {
            result = "(out of memory)";
        } catch (...) {
            result = "(another exception)";
        }
        const ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == ssize_t(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        result.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "(the child failed)";
}

std::string InChildWithMemoryLimit(std::uint64_t extra, const std::function<std::string()>& work)
{
    return InChildProcess([extra, &work] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = VirtualSize() + extra;
        return ::setrlimit(RLIMIT_AS, &limit) != 0 ? std::string("(no limit)") : work();
    });
}

}  // namespace testing_support
