#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadPcd(ByteSpan) { throw Error("not written yet"); }

}  // namespace imaging
