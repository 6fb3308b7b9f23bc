#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadJpeg(ByteSpan) { throw Error("not written yet"); }
Bytes WriteJpeg(const Image&) { throw Error("not written yet"); }

}  // namespace imaging
