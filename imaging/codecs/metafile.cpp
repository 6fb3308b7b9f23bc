#include "imaging/codecs/codecs.h"
#include "imaging/error.h"

namespace imaging {

// Metafiles are vector pictures that need a renderer of their own; until it exists they are
// refused with a plain statement rather than misread.
Image ReadWmf(ByteSpan)
{
    throw Error("Windows metafiles (.wmf) cannot be opened yet");
}

Image ReadEmf(ByteSpan)
{
    throw Error("Enhanced metafiles (.emf) cannot be opened yet");
}

}  // namespace imaging
