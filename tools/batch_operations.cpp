#include "tools/batch_operations.h"

#include "imaging/error.h"

#include <string>

namespace batch {
namespace {

struct Operation {
    const char* name;
    // Applies the operation; value is the text after "=" (empty when there is none).
    void (*apply)(imaging::Image& image, std::string_view value);
};

// One line per operation.
const Operation kOperations[] = {
    {"", nullptr},
};

}  // namespace

void ApplyOperation(imaging::Image& image, std::string_view argument)
{
    const std::size_t eq = argument.find('=');
    const std::string_view name = argument.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : argument.substr(eq + 1);
    for (const Operation& op : kOperations) {
        if (op.apply && name == op.name) {
            op.apply(image, value);
            return;
        }
    }
    throw imaging::Error("Unknown operation: " + std::string(argument));
}

}  // namespace batch
