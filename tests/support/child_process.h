#pragma once

#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Runs work in a forked child and gives the text it returned, or nothing when the child did not
// end well: no pipe or process, a crash, an exception out of work, or a report cut short. The
// child changes nothing in this process, so work may lower its own limits or privileges; work
// that can throw catches what it wants reported.
std::optional<std::string> OutputOfChild(const std::function<std::string()>& work);

}  // namespace testing_support
