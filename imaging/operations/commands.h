#pragma once

#include "imaging/error.h"
#include "imaging/image.h"
#include "imaging/row_source.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace imaging {

// A value a command does not take; what() says why, without naming the command, so the caller
// can name it the way its user wrote it.
class BadCommandValue : public Error {
public:
    using Error::Error;
};

// One image command: the name pixmend-batch takes it by and the image editor's command table
// refers to, how it is applied, and whether it may change the picture's size.
struct ImageCommand {
    std::string_view name;  // e.g. "flip", "gaussian-blur", "resize"
    // How the value is written after "=", for usage texts (e.g. "WxH[,FILTER]"); empty for a
    // command that takes none.
    std::string_view value;
    // The result may have another size than the picture (a view showing it fits it again).
    bool changesSize;
    // Applies the command with its value, written as on pixmend-batch's command line after "=";
    // empty when there is none. Throws BadCommandValue for a value the command does not take
    // (a command without a value takes only the empty one), Error when the work itself fails.
    std::function<void(Image& image, std::string_view value)> apply;
    // The same result made a band of rows at a time from the picture as a writer asks for it, for
    // a last command whose result goes straight to a file; each band waits only for the rows of
    // the picture it needs, so it can be made while the picture is still read. Null for a command
    // without that form. Throws as apply does. The picture must outlive the source.
    std::function<std::unique_ptr<RowSource>(ArrivingImage& image, std::string_view value)> rows = nullptr;
    // The row form is worth it only while the picture is still being read: with the whole picture
    // at hand, applying the command is faster (it runs on every core) and holds no more memory
    // than the bands do, or little more.
    bool rowsWhileReading = false;
};

// Every command: flip, mirror, rotate, invert, grayscale, brightness, contrast, border, resize,
// crop, then the convolution effects in the order of their table, each by its table name.
std::span<const ImageCommand> ImageCommands();

// The command of this name, or nullptr.
const ImageCommand* FindImageCommand(std::string_view name);

}  // namespace imaging
