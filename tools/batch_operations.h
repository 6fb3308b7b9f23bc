#pragma once

#include "imaging/image.h"
#include "imaging/row_source.h"

#include <memory>
#include <string_view>

// The operations pixmend-batch applies between reading and writing, each named by one argument:
// a name, or a name, "=" and a value.
namespace batch {

// Applies the operation that argument names to image. Throws imaging::Error for an unknown
// operation or a value outside its range.
void ApplyOperation(imaging::Image& image, std::string_view argument);

// The result of the operation that argument names, made a band of rows at a time from image as a
// writer asks for it (image must outlive it, unchanged); null when the operation has no such form
// and has to be applied. Throws as ApplyOperation does.
std::unique_ptr<imaging::RowSource> OperationRows(const imaging::Image& image, std::string_view argument);

}  // namespace batch
