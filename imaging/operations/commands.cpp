#include "imaging/operations/commands.h"

#include "imaging/operations/operations.h"
#include "imaging/resampling/resample.h"

#include <charconv>
#include <string>
#include <vector>

namespace imaging {
namespace {

[[noreturn]] void Bad(const std::string& why) { throw BadCommandValue(why); }

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A whole decimal number, an optional '+' first, within low ... high.
int Number(std::string_view text, int low, int high, const char* what)
{
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last || value < low || value > high)
        Bad(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

void NoValue(std::string_view value)
{
    if (!value.empty())
        Bad("it takes no value");
}

// A command without a value, with the form that makes its result a band at a time when it has one.
ImageCommand Plain(std::string_view name, bool changesSize, void (*change)(Image&),
                   std::unique_ptr<RowSource> (*rows)(const Image&) = nullptr)
{
    ImageCommand command{name, {}, changesSize, [change](Image& image, std::string_view value) {
                             NoValue(value);
                             change(image);
                         }};
    if (rows)
        command.rows = [rows](const Image& image, std::string_view value) {
            NoValue(value);
            return rows(image);
        };
    return command;
}

void Brightness(Image& image, std::string_view value)
{
    AdjustBrightness(image, Number(value, -255, 255, "N"));
}

void Contrast(Image& image, std::string_view value)
{
    AdjustContrast(image, Number(value, -255, 255, "N"));
}

// border=T,B,L,R[,RRGGBB]: the widths of the four sides, then the colour, red first; black when
// it is left out.
void Border(Image& image, std::string_view value)
{
    const std::vector<std::string_view> parts = Split(value, ',');
    if (parts.size() != 4 && parts.size() != 5)
        Bad("expected border=T,B,L,R[,RRGGBB]");
    const int top = Number(parts[0], 1, 100, "T");
    const int bottom = Number(parts[1], 1, 100, "B");
    const int left = Number(parts[2], 1, 100, "L");
    const int right = Number(parts[3], 1, 100, "R");
    Pixel colour = MakePixel(0, 0, 0);
    if (parts.size() == 5) {
        unsigned rgb = 0;
        const std::string_view hex = parts[4];
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
        if (hex.size() != 6 || error != std::errc() || end != hex.data() + hex.size())
            Bad("the colour must be six hexadecimal digits, red first");
        colour = 0xFF000000u | rgb;
    }
    image = AddBorders(image, top, bottom, left, right, colour);
}

// "a, b, c or d": the names of every resampler, for the message that lists them.
std::string ResamplerNameList()
{
    std::string list;
    const std::span<const Resampler> resamplers = Resamplers();
    for (std::size_t i = 0; i < resamplers.size(); ++i) {
        if (i > 0)
            list += i + 1 == resamplers.size() ? " or " : ", ";
        list += resamplers[i].name;
    }
    return list;
}

// resize=WxH[,FILTER]: the new size and the resampler, linear when it is left out.
void ResizeCommand(Image& image, std::string_view value)
{
    const std::vector<std::string_view> parts = Split(value, ',');
    if (parts.size() > 2)
        Bad("expected resize=WxH[,FILTER]");
    const std::vector<std::string_view> size = Split(parts[0], 'x');
    if (size.size() != 2)
        Bad("expected resize=WxH[,FILTER]");
    const int width = Number(size[0], 1, 9999, "W");
    const int height = Number(size[1], 1, 9999, "H");
    StretchFilter filter = StretchFilter::Linear;
    if (parts.size() == 2) {
        const Resampler* resampler = FindResampler(parts[1]);
        if (!resampler)
            Bad("FILTER must be " + ResamplerNameList());
        filter = resampler->filter;
    }
    image = Resize(image, width, height, filter);
}

// crop=X,Y,W,H: the rectangle kept, limited to the picture as a selection is.
void CropCommand(Image& image, std::string_view value)
{
    const std::vector<std::string_view> parts = Split(value, ',');
    if (parts.size() != 4)
        Bad("expected crop=X,Y,W,H");
    constexpr int kLimit = 1 << 24;  // exact as a float coordinate
    const int x = Number(parts[0], -kLimit, kLimit, "X");
    const int y = Number(parts[1], -kLimit, kLimit, "Y");
    const int w = Number(parts[2], 0, kLimit, "W");
    const int h = Number(parts[3], 0, kLimit, "H");
    const SelectionRect selection{float(x), float(y), float(x) + float(w), float(y) + float(h)};
    if (!CropArea(image.Width(), image.Height(), selection))
        Bad("the rectangle has no area inside the picture");
    image = Crop(image, selection);
}

std::vector<ImageCommand> MakeCommands()
{
    std::vector<ImageCommand> commands = {
        Plain("flip", false, Flip, FlippedRows),
        Plain("mirror", false, Mirror, MirroredRows),
        Plain("rotate", true, RotateQuarterClockwise, RotatedQuarterClockwiseRows),
        Plain("invert", false, Invert),
        Plain("grayscale", false, Grayscale),
        {"brightness", "N", false, Brightness},
        {"contrast", "N", false, Contrast},
        {"border", "T,B,L,R[,RRGGBB]", true, Border},
        {"resize", "WxH[,FILTER]", true, ResizeCommand},
        {"crop", "X,Y,W,H", true, CropCommand},
    };
    // A convolution is a command by the name of its table row, so a new kernel is one row there.
    for (const ConvolutionEffect& effect : ConvolutionEffects()) {
        const Kernel3x3 kernel = effect.kernel;
        commands.push_back({effect.name, {}, false, [kernel](Image& image, std::string_view value) {
                                NoValue(value);
                                Convolve3x3(image, kernel);
                            }});
    }
    return commands;
}

}  // namespace

std::span<const ImageCommand> ImageCommands()
{
    static const std::vector<ImageCommand> commands = MakeCommands();
    return commands;
}

const ImageCommand* FindImageCommand(std::string_view name)
{
    for (const ImageCommand& command : ImageCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

}  // namespace imaging
