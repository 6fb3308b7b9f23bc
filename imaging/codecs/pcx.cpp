#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadPcx(ByteSpan) { throw Error("not written yet"); }
Bytes WritePcx(const Image&) { throw Error("not written yet"); }

}  // namespace imaging
