// pixmend-batch INPUT OUTPUT [OPERATION]...
// Reads INPUT by its extension, applies the operations in order and writes OUTPUT by its
// extension. Exit status 0 on success; on any failure 1, one line on stderr, OUTPUT untouched.

#include "imaging/error.h"
#include "imaging/formats.h"
#include "tools/batch_operations.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr const char* kUsage = "usage: pixmend-batch INPUT OUTPUT [OPERATION]...";

int Run(int argc, char** argv)
{
    if (argc < 3)
        throw imaging::Error(kUsage);
    const std::string input = argv[1];
    const std::string output = argv[2];
    // Checked before any work: a batch user needs to hear that OUTPUT would never be written.
    if (!imaging::FindImageWriter(output))
        throw imaging::Error("No writer for the file extension (." + imaging::FileExtension(output) + ")");

    imaging::Image image = imaging::ReadImageFile(input);
    for (int i = 3; i < argc; ++i)
        batch::ApplyOperation(image, argv[i]);
    imaging::SaveImageFile(image, output);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pixmend-batch: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "pixmend-batch: unexpected failure\n");
    }
    return 1;
}
