#pragma once

#include "imaging/image.h"

namespace imaging {

// The largest factor ReduceByArea takes: block sums of one channel then still fit 16 bits.
inline constexpr int kMaximumAreaReduction = 256;

// A copy of source made smaller by a whole factor: each pixel of the result is the average of a
// factor x factor block of the source, channel by channel (alpha too), rounded to nearest. The
// blocks at the right and bottom edges hold what is left of the source and average that. The
// result is ceil(width / factor) x ceil(height / factor); an empty source gives an empty image.
// Reading every source pixel once, it is a cheap first stage before a finer filter when a large
// picture is drawn many times smaller. Throws Error for a factor outside 1 ... 256.
Image ReduceByArea(const Image& source, int factor);

}  // namespace imaging
