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
// writer asks for it, each band once the rows it needs are final (image must outlive it); null
// when the operation has no such form, or one worth it only while image is still being read, and
// has to be applied. Throws as ApplyOperation does.
std::unique_ptr<imaging::RowSource> OperationRows(imaging::ArrivingImage& image, std::string_view argument);

}  // namespace batch
