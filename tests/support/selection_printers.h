#pragma once

// Lets GoogleTest compare selection rectangles and print them and the panel's location readably.

#include "imaging/operations/crop.h"
#include "pixmend/panels/selection_panel.h"

#include <ostream>

namespace imaging {
inline void PrintTo(const SelectionRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline bool operator==(const SelectionRect& a, const SelectionRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace imaging

namespace pixmend {
inline void PrintTo(const SelectionLocation& l, std::ostream* os)
{
    *os << "{" << l.left << ", " << l.top << ", " << l.width << " x " << l.height << "}";
}
}  // namespace pixmend
