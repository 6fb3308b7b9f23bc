// Feeds arbitrary bytes to the reader of one extension. A reader may refuse the bytes with
// imaging::Error; anything else (a crash, a sanitizer report, another exception) is a finding.

#include "imaging/error.h"
#include "imaging/formats.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        imaging::DecodeImage("fuzz." FUZZ_EXTENSION, imaging::ByteSpan(data, size));
    } catch (const imaging::Error&) {
    }
    return 0;
}
