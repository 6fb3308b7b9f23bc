/*
 * Runs test work in a forked child and turns its result or exception into text. The memory-limited
 * variant caps the child's address space at its present size plus a given number of bytes.
 */
#include "support/memory_limit.h"

#include "support/child_process.h"

#include "imaging/error.h"

#include <cstdio>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {
namespace {

std::uint64_t VirtualSize()
{
    // The first field of statm is the total program size in pages. If it cannot be read, the size
    // is 0.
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
    // The imaging::Error handler comes first, so its message is returned rather than the catch-all
    // text.
    return OutputOfChild([&work]() -> std::string {
               try {
                   return work();
               } catch (const imaging::Error& e) {
                   return e.what();
               } catch (const std::bad_alloc&) {
                   return "(out of memory)";
               } catch (...) {
                   return "(another exception)";
               }
           })
        .value_or("(the child failed)");
}

std::string InChildWithMemoryLimit(std::uint64_t extra, const std::function<std::string()>& work)
{
    return InChildProcess([extra, &work] {
        // The limit is set inside the child, so the test process keeps its own. Both soft and hard
        // limits are set: with 100 MB in use and 16 MB extra, the cap is 116 MB.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = VirtualSize() + extra;
        // If the limit cannot be set, work is not run and the result is "(no limit)".
        return ::setrlimit(RLIMIT_AS, &limit) != 0 ? std::string("(no limit)") : work();
    });
}

}  // namespace testing_support
