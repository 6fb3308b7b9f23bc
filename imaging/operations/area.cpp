#include "imaging/operations/area.h"

#include "imaging/error.h"

#include <algorithm>

namespace imaging {
namespace {

void CheckKeptSize(const Image& changed, const PixelArea& area)
{
    if (changed.Width() != area.width || changed.Height() != area.height)
        throw Error("A change of an area must keep its size");
}

}  // namespace

void ChangeArea(const Image& source, const PixelArea& area, const std::function<void(Image&)>& change,
                Image& destination)
{
    if (source.Width() != destination.Width() || source.Height() != destination.Height())
        throw Error("An area can only be changed between pictures of one size");
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.width > source.Width() - area.x ||
        area.height > source.Height() - area.y)
        throw Error("The area lies outside the picture");
    if (area.width == source.Width() && area.height == source.Height()) {
        // The whole picture: changed in place of a copy, saving the copy back.
        Image whole = source;
        change(whole);
        CheckKeptSize(whole, area);
        destination = std::move(whole);
        return;
    }
    Image part(area.width, area.height);
    for (int y = 0; y < part.Height(); ++y)
        std::copy_n(source.Row(area.y + y) + area.x, part.Width(), part.Row(y));
    change(part);
    CheckKeptSize(part, area);
    for (int y = 0; y < part.Height(); ++y)
        std::copy_n(part.Row(y), part.Width(), destination.Row(area.y + y) + area.x);
}

}  // namespace imaging
