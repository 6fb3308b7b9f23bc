#pragma once

#include "imaging/image.h"

#include <string>
#include <string_view>

// The operations pixmend-batch applies between reading and writing, each named by one argument:
// a name, or a name, "=" and a value.
namespace batch {

// Applies the operation that argument names to image. Throws imaging::Error for an unknown
// operation or a value outside its range.
void ApplyOperation(imaging::Image& image, std::string_view argument);

}  // namespace batch
