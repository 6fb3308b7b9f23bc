#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadTga(ByteSpan) { throw Error("not written yet"); }
Bytes WriteTga(const Image&) { throw Error("not written yet"); }

}  // namespace imaging
