/*
 * Turns one operation argument into a call on the matching registered image command, either
 * applied to a whole image or as a source of row bands. Both entry points go through WithCommand,
 * which splits "name=value", looks up the command and rewrites its value errors to quote the
 * argument. OperationRows returns null where the caller has to use ApplyOperation instead.
 */
#include "tools/batch_operations.h"

#include "imaging/error.h"
#include "imaging/operations/commands.h"

#include <string>

namespace batch {
namespace {

// Runs use with the command that argument names and its value, turning a value the command does
// not take into an error that quotes the argument.
template <typename Use>
auto WithCommand(std::string_view argument, Use use)
{
    const std::size_t eq = argument.find('=');
    const std::string_view name = argument.substr(0, eq);
    // With no '=' the whole argument is the name and the value is empty; "name=" with nothing
    // after it is refused.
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
        return use(*command, value);
    } catch (const imaging::BadCommandValue& e) {
        throw bad(e.what());
    }
}

}  // namespace

void ApplyOperation(imaging::Image& image, std::string_view argument)
{
    WithCommand(argument, [&image](const imaging::ImageCommand& command, std::string_view value) {
        command.apply(image, value);
    });
}

std::unique_ptr<imaging::RowSource> OperationRows(imaging::ArrivingImage& image, std::string_view argument)
{
    return WithCommand(argument, [&image](const imaging::ImageCommand& command, std::string_view value) {
        // Null when the command has no row form, or when its row form is meant only for reading in
        // progress and the image is already whole.
        if (!command.rows || (command.rowsWhileReading && image.Whole()))
            return std::unique_ptr<imaging::RowSource>();
        return command.rows(image, value);
    });
}

}  // namespace batch
