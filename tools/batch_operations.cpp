#include "tools/batch_operations.h"

#include "imaging/error.h"
#include "imaging/operations/operations.h"
#include "imaging/resampling/resample.h"

#include <charconv>
#include <string>
#include <vector>

namespace batch {
namespace {

// The text of an operation's argument, for error messages.
thread_local std::string currentArgument;

[[noreturn]] void Bad(const std::string& why)
{
    throw imaging::Error("Bad operation \"" + currentArgument + "\": " + why);
}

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

void Brightness(imaging::Image& image, std::string_view value)
{
    imaging::AdjustBrightness(image, Number(value, -255, 255, "N"));
}

void Contrast(imaging::Image& image, std::string_view value)
{
    imaging::AdjustContrast(image, Number(value, -255, 255, "N"));
}

void Border(imaging::Image& image, std::string_view value)
{
    const std::vector<std::string_view> parts = Split(value, ',');
    if (parts.size() != 4 && parts.size() != 5)
        Bad("expected border=T,B,L,R[,RRGGBB]");
    const int top = Number(parts[0], 1, 100, "T");
    const int bottom = Number(parts[1], 1, 100, "B");
    const int left = Number(parts[2], 1, 100, "L");
    const int right = Number(parts[3], 1, 100, "R");
    imaging::Pixel colour = imaging::MakePixel(0, 0, 0);
    if (parts.size() == 5) {
        unsigned rgb = 0;
        const std::string_view hex = parts[4];
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
        if (hex.size() != 6 || error != std::errc() || end != hex.data() + hex.size())
            Bad("the colour must be six hexadecimal digits, red first");
        colour = 0xFF000000u | rgb;
    }
    image = imaging::AddBorders(image, top, bottom, left, right, colour);
}

void Resize(imaging::Image& image, std::string_view value)
{
    const std::vector<std::string_view> parts = Split(value, ',');
    if (parts.size() > 2)
        Bad("expected resize=WxH[,FILTER]");
    const std::vector<std::string_view> size = Split(parts[0], 'x');
    if (size.size() != 2)
        Bad("expected resize=WxH[,FILTER]");
    const int width = Number(size[0], 1, 9999, "W");
    const int height = Number(size[1], 1, 9999, "H");
    imaging::StretchFilter filter = imaging::StretchFilter::Linear;
    if (parts.size() == 2) {
        static const std::pair<std::string_view, imaging::StretchFilter> kFilters[] = {
            {"nearest", imaging::StretchFilter::Nearest}, {"linear", imaging::StretchFilter::Linear},
            {"spline", imaging::StretchFilter::Spline},   {"lanczos", imaging::StretchFilter::Lanczos},
            {"mitchell", imaging::StretchFilter::Mitchell}};
        bool found = false;
        for (const auto& [name, f] : kFilters) {
            if (parts[1] == name) {
                filter = f;
                found = true;
            }
        }
        if (!found)
            Bad("FILTER must be nearest, linear, spline, lanczos or mitchell");
    }
    image = imaging::Resize(image, width, height, filter);
}

void Crop(imaging::Image& image, std::string_view value)
{
    const std::vector<std::string_view> parts = Split(value, ',');
    if (parts.size() != 4)
        Bad("expected crop=X,Y,W,H");
    constexpr int kLimit = 1 << 24;  // exact as a float coordinate
    const int x = Number(parts[0], -kLimit, kLimit, "X");
    const int y = Number(parts[1], -kLimit, kLimit, "Y");
    const int w = Number(parts[2], 0, kLimit, "W");
    const int h = Number(parts[3], 0, kLimit, "H");
    const imaging::SelectionRect selection{float(x), float(y), float(x) + float(w), float(y) + float(h)};
    if (!imaging::CropArea(image.Width(), image.Height(), selection))
        Bad("the rectangle has no area inside the picture");
    image = imaging::Crop(image, selection);
}

struct Operation {
    const char* name;
    void (*apply)(imaging::Image& image, std::string_view value);
};

const Operation kOperations[] = {
    {"flip", [](imaging::Image& i, std::string_view v) { NoValue(v); imaging::Flip(i); }},
    {"mirror", [](imaging::Image& i, std::string_view v) { NoValue(v); imaging::Mirror(i); }},
    {"rotate", [](imaging::Image& i, std::string_view v) { NoValue(v); imaging::RotateQuarterClockwise(i); }},
    {"invert", [](imaging::Image& i, std::string_view v) { NoValue(v); imaging::Invert(i); }},
    {"grayscale", [](imaging::Image& i, std::string_view v) { NoValue(v); imaging::Grayscale(i); }},
    {"brightness", Brightness},
    {"contrast", Contrast},
    {"border", Border},
    {"resize", Resize},
    {"crop", Crop},
};

}  // namespace

void ApplyOperation(imaging::Image& image, std::string_view argument)
{
    currentArgument = std::string(argument);
    const std::size_t eq = argument.find('=');
    const std::string_view name = argument.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : argument.substr(eq + 1);
    if (eq != std::string_view::npos && value.empty())
        Bad("the value is missing");
    for (const Operation& op : kOperations) {
        if (name == op.name) {
            op.apply(image, value);
            return;
        }
    }
    // The nine convolutions go by the names of their table.
    if (const imaging::ConvolutionEffect* effect = imaging::FindConvolutionEffect(name)) {
        NoValue(value);
        imaging::Convolve3x3(image, effect->tag);
        return;
    }
    throw imaging::Error("Unknown operation: " + std::string(argument));
}

}  // namespace batch
