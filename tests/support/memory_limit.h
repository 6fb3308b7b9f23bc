#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

// Runs work in a forked child whose address space may grow by at most extra bytes, and gives
// what it returned, the text of the imaging::Error it threw, or "(out of memory)".
std::string InChildWithMemoryLimit(std::uint64_t extra, const std::function<std::string()>& work);

}  // namespace testing_support
