#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadTiff(ByteSpan) { throw Error("not written yet"); }
Bytes WriteTiff(const Image&) { throw Error("not written yet"); }

}  // namespace imaging
