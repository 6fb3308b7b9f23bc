#pragma once

// The pieces the resampler is built from: the filter kernels and the per-index source mappings of
// the three drawing methods. They are exposed so that tests can check each mapping on its own.

#include "imaging/image.h"

#include <utility>
#include <vector>

namespace imaging {

// One destination column (or row) of the separable filter: (source index, weight) pairs in order of
// the kernel position, weights in 1/256ths adding up to exactly 256. An index near an edge may occur
// several times (the edge pixel is repeated beyond the border).
using MappingList = std::vector<std::pair<int, int>>;

// The kernel f(x) of a filter in single precision, and the radius beyond which it is 0.
// Nearest has no kernel: its value is 1 at distance 0 and its radius 0.
float KernelValue(StretchFilter filter, float x);
int KernelRadius(StretchFilter filter);

// The mapping list of destination index `index` (0 .. destinationLength - 1) when sourceLength
// pixels are stretched to destinationLength. Each list stands alone, so a view builds only the lists
// of its visible columns and rows. For Nearest the list is the single nearest source index.
MappingList BuildMappingList(int sourceLength, int destinationLength, int index, StretchFilter filter);
std::vector<MappingList> BuildMappingLists(int sourceLength, int destinationLength, StretchFilter filter);

// Nearest neighbour: the source index of destination index `index`.
int NearestSourceIndex(int sourceLength, int destinationLength, int index);

// Bilinear interpolation: source index `first` weighs `weight` and first + 1 weighs 256 - weight;
// when `first` is the last source index, it is used alone (weight 256).
struct BilinearTap {
    int first = 0;
    int weight = 256;
    friend bool operator==(const BilinearTap&, const BilinearTap&) = default;
};
BilinearTap BilinearSourceTap(int sourceLength, int destinationLength, int index);

// How a drawing picks its method from the sizes and the filter.
enum class ResampleMethod { Copy, Nearest, Bilinear, Separable };
ResampleMethod ChooseResampleMethod(int sourceWidth, int sourceHeight, int destinationWidth,
                                    int destinationHeight, StretchFilter filter);

// Tuning of the drawing routines, for tests: the vector instructions can be switched off so that
// the portable loops are checked too, and the row split over several threads can be forced on
// small pictures (minimumThreadWork is the work, in pixel taps, that justifies each extra thread).
// The result is the same whatever the tuning.
struct ResampleTuning {
    bool useVectorInstructions = true;
    int maxThreads = 0;  // 0: one per processor
    long long minimumThreadWork = 4'000'000;
};
ResampleTuning GetResampleTuning();
void SetResampleTuning(const ResampleTuning& tuning);

}  // namespace imaging
