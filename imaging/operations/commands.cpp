#include "imaging/operations/commands.h"

#include "imaging/operations/operations.h"
#include "imaging/resampling/resample.h"

#include <algorithm>
#include <charconv>
#include <cstring>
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

// The result of a change that keeps the size and whose every row depends only on the rows up to
// margin above and below it: each band is the change applied to a copy of the band and its
// margins. A change at the picture's edge sees the same edge in the copy, and a margin row is
// only read, so each band is exactly those rows of the change applied to the whole picture.
class BandwiseRows final : public RowSource {
public:
    BandwiseRows(ArrivingImage& source, int margin, std::function<void(Image&)> change)
        : RowSource(source.View().Width(), source.View().Height()), source_(source), view_(source.View()),
          margin_(margin), change_(std::move(change))
    {
    }
    void Band(int first, int count, const Pixel** rows) override
    {
        const int top = std::max(0, first - margin_);
        const int bottom = std::min(Height(), first + count + margin_);
        source_.Await(bottom);
        if (band_.Height() != bottom - top)
            band_ = Image::Uninitialised(Width(), bottom - top);
        std::memcpy(band_.Row(0), view_.Row(top), band_.PixelCount() * sizeof(Pixel));
        change_(band_);
        for (int i = 0; i < count; ++i)
            rows[i] = band_.Row(first - top + i);
    }

private:
    ArrivingImage& source_;
    const ImageView view_;
    const int margin_;
    const std::function<void(Image&)> change_;
    Image band_;
};

std::unique_ptr<RowSource> Bandwise(ArrivingImage& image, int margin, std::function<void(Image&)> change)
{
    return std::make_unique<BandwiseRows>(image, margin, std::move(change));
}

// The result of a resize, each band drawn on its own from the source rows it reads: a drawing
// computes each pixel as drawing the whole rectangle does.
class ResizedRows final : public RowSource {
public:
    ResizedRows(ArrivingImage& source, int width, int height, StretchFilter filter)
        : RowSource(width, height), source_(source), view_(source.View()), filter_(filter)
    {
    }
    void Band(int first, int count, const Pixel** rows) override
    {
        source_.Await(ScaledSourceRowsEnd(view_.Width(), view_.Height(), Width(), Height(), filter_, first, count));
        if (band_.Height() != count)
            band_ = Image(Width(), count);
        DrawScaled(view_, filter_, band_, 0, -first, Width(), Height());
        for (int i = 0; i < count; ++i)
            rows[i] = band_.Row(i);
    }

private:
    ArrivingImage& source_;
    const ImageView view_;
    const StretchFilter filter_;
    Image band_;
};

// The form that makes a command's result a band at a time: from its rows as they are (bandwise
// with its margin), or from the whole picture once it is read (a turn, a flip).
struct RowForm {
    int margin = -1;  // bandwise with this margin; -1 when not bandwise
    std::unique_ptr<RowSource> (*whole)(ImageView) = nullptr;
};

// A command without a value, with the form that makes its result a band at a time when it has one.
ImageCommand Plain(std::string_view name, bool changesSize, std::function<void(Image&)> change, RowForm form = {})
{
    ImageCommand command{name, {}, changesSize, [change](Image& image, std::string_view value) {
                             NoValue(value);
                             change(image);
                         }};
    if (form.margin >= 0) {
        command.rows = [change, margin = form.margin](ArrivingImage& image, std::string_view value) {
            NoValue(value);
            return Bandwise(image, margin, change);
        };
        command.rowsWhileReading = true;
    }
    else if (form.whole)
        command.rows = [whole = form.whole](ArrivingImage& image, std::string_view value) {
            NoValue(value);
            image.Await(image.View().Height());
            return whole(image.View());
        };
    return command;
}

// A gauge's command: "N" from -255 to 255, changing each pixel on its own, so a band at a time.
ImageCommand Gauge(std::string_view name, void (*adjust)(Image&, int))
{
    return {name, "N", false,
            [adjust](Image& image, std::string_view value) { adjust(image, Number(value, -255, 255, "N")); },
            [adjust](ArrivingImage& image, std::string_view value) {
                const int amount = Number(value, -255, 255, "N");
                return Bandwise(image, 0, [adjust, amount](Image& band) { adjust(band, amount); });
            },
            true};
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

struct ResizeValue {
    int width;
    int height;
    StretchFilter filter;
};

// resize=WxH[,FILTER]: the new size and the resampler, linear when it is left out.
ResizeValue ParseResize(std::string_view value)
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
    return {width, height, filter};
}

void ResizeCommand(Image& image, std::string_view value)
{
    const ResizeValue resize = ParseResize(value);
    image = Resize(image, resize.width, resize.height, resize.filter);
}

std::unique_ptr<RowSource> ResizedRowsOf(ArrivingImage& image, std::string_view value)
{
    const ResizeValue resize = ParseResize(value);
    return std::make_unique<ResizedRows>(image, resize.width, resize.height, resize.filter);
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
        Plain("flip", false, Flip, {.whole = FlippedRows}),
        Plain("mirror", false, Mirror, {.whole = MirroredRows}),
        Plain("rotate", true, RotateQuarterClockwise, {.whole = RotatedQuarterClockwiseRows}),
        Plain("invert", false, Invert, {.margin = 0}),
        Plain("grayscale", false, Grayscale, {.margin = 0}),
        Gauge("brightness", AdjustBrightness),
        Gauge("contrast", AdjustContrast),
        {"border", "T,B,L,R[,RRGGBB]", true, Border},
        {"resize", "WxH[,FILTER]", true, ResizeCommand, ResizedRowsOf, true},
        {"crop", "X,Y,W,H", true, CropCommand},
    };
    // A convolution is a command by the name of its table row, so a new kernel is one row there.
    for (const ConvolutionEffect& effect : ConvolutionEffects()) {
        const Kernel3x3 kernel = effect.kernel;
        // Each row weighs the rows above and below it: bandwise with a margin of one row.
        commands.push_back(Plain(effect.name, false, [kernel](Image& image) { Convolve3x3(image, kernel); }, {.margin = 1}));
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
