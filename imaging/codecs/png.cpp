#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadPng(ByteSpan) { throw Error("not written yet"); }
Bytes WritePng(const Image&) { throw Error("not written yet"); }

}  // namespace imaging
