#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

Image ReadGif(ByteSpan) { throw Error("not written yet"); }
Bytes WriteGif(const Image&) { throw Error("not written yet"); }
int GifPaletteIndex(Pixel) { return 0; }

}  // namespace imaging
