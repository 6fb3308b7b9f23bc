#include "support/child_process.h"

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

std::optional<std::string> OutputOfChild(const std::function<std::string()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        std::string out;
        try {
            out = work();
        } catch (...) {
            ::_exit(1);
        }
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::write(channel[1], out.data() + sent, out.size() - sent);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        ::_exit(sent == out.size() ? 0 : 1);
    }
    ::close(channel[1]);
    std::string in;
    char buffer[65536];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        in.append(buffer, std::size_t(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return in;
}

}  // namespace testing_support
