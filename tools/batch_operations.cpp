#include "tools/batch_operations.h"

#include "imaging/error.h"
#include "imaging/operations/commands.h"

#include <string>

namespace batch {

void ApplyOperation(imaging::Image& image, std::string_view argument)
{
    const std::size_t eq = argument.find('=');
    const std::string_view name = argument.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : argument.substr(eq + 1);
    const auto bad = [argument](const std::string& why) {
        return imaging::Error("Bad operation \"" + std::string(argument) + "\": " + why);
    };
    if (eq != std::string_view::npos && value.empty())
        throw bad("the value is missing");
    const imaging::ImageCommand* command = imaging::FindImageCommand(name);
    if (!command)
        throw imaging::Error("Unknown operation: " + std::string(argument));
    try {
        command->apply(image, value);
    } catch (const imaging::BadCommandValue& e) {
        throw bad(e.what());
    }
}

}  // namespace batch
