#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadIco(ByteSpan) { throw Error("not written yet"); }

}  // namespace imaging
