#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadBmp(ByteSpan) { throw Error("not written yet"); }
Bytes WriteBmp(const Image&) { throw Error("not written yet"); }

}  // namespace imaging
