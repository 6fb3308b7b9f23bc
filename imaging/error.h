#pragma once

#include <stdexcept>
#include <string>

namespace imaging {

// A failure of an image command, with the user-facing text (UTF-8) as what().
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace imaging
