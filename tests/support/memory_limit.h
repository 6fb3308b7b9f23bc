#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

// Runs work in a forked child and gives what it returned, the text of the imaging::Error it threw,
// "(out of memory)", or "(the child failed)" when it did not end well; the child changes nothing
// in this process, so work may lower its own limits or privileges.
std::string InChildProcess(const std::function<std::string()>& work);

// Runs work in a forked child whose address space may grow by at most extra bytes, and gives
// what it returned, the text of the imaging::Error it threw, or "(out of memory)".
std::string InChildWithMemoryLimit(std::uint64_t extra, const std::function<std::string()>& work);

}  // namespace testing_support
