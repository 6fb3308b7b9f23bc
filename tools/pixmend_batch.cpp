// pixmend-batch INPUT OUTPUT [OPERATION]...  |  pixmend-batch --help  |  pixmend-batch --version
// Reads INPUT by its extension, applies the operations in order and writes OUTPUT by its
// extension. Exit status 0 on success; on any failure 1, one line on stderr, OUTPUT untouched.
// --help and --version print to stdout and exit with 0.

#include "imaging/error.h"
#include "imaging/formats.h"
#include "imaging/operations/commands.h"
#include "imaging/resampling/resample.h"
#include "imaging/streamed_read.h"
#include "tools/batch_operations.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: pixmend-batch INPUT OUTPUT [OPERATION]...";

// "a, b, c": the names in order.
template <typename Range, typename Name>
std::string NameList(const Range& range, Name name)
{
    std::string list;
    for (const auto& item : range)
        list += (list.empty() ? "" : ", ") + std::string(name(item));
    return list;
}

// The usage with every format and every operation, taken from the registries themselves so that a
// new format or operation shows up here without anyone remembering to add it.
std::string Help()
{
    std::vector<std::string> readable, writable;
    for (const imaging::ImageFormat& format : imaging::ImageFormatRegistry()) {
        readable.push_back(format.extension);
        if (imaging::FindImageWriter(std::string("x.") + format.extension))
            writable.push_back(format.extension);
    }
    std::string help = std::string(kUsage) + "\n       pixmend-batch --help | --version\n\n"
        "Reads INPUT, applies each OPERATION in the order given and writes OUTPUT, each file in the\n"
        "format of its extension. OUTPUT is replaced only when everything succeeded.\n\n";
    help += "Reads:  " + NameList(readable, [](const std::string& e) { return e; }) + "\n";
    help += "Writes: " + NameList(writable, [](const std::string& e) { return e; }) + "\n\nOperations:\n";
    for (const imaging::ImageCommand& command : imaging::ImageCommands()) {
        help += "  " + std::string(command.name);
        if (!command.value.empty())
            help += "=" + std::string(command.value);
        help += "\n";
    }
    help += "\nFILTER: " + NameList(imaging::Resamplers(), [](const imaging::Resampler& r) { return r.name; }) +
            " (linear when left out)\n";
    return help;
}

// One operation at most (null for none): the picture is read on a thread of its own while the
// writer takes the rows that are final, through the operation's row form when it has one, so that
// decoding and encoding run at the same time. Whatever fails, a failure of the read is what is
// reported, as when the picture is read whole before anything else: the read is let finish first.
int ReadOperateAndWrite(const std::string& input, const std::string& output, const char* operation)
{
    imaging::StreamedRead read(input);
    try {
        std::unique_ptr<imaging::RowSource> result =
            operation ? batch::OperationRows(read, operation) : std::make_unique<imaging::ArrivingRows>(read);
        if (result) {
            imaging::SaveImageRows(*result, output);
            return 0;
        }
    } catch (...) {
        read.Take();
        throw;
    }
    imaging::Image image = read.Take();
    batch::ApplyOperation(image, operation);
    imaging::SaveImageFile(image, output);
    return 0;
}

int Run(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Help().c_str(), stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("pixmend-batch %s\n", EDITORS_VERSION);
        return 0;
    }
    if (argc < 3)
        throw imaging::Error(kUsage);
    const std::string input = argv[1];
    const std::string output = argv[2];
    // Checked before any work: a batch user needs to hear that OUTPUT would never be written.
    if (!imaging::FindImageWriter(output))
        throw imaging::Error("No writer for the file extension (." + imaging::FileExtension(output) + ")");

    if (argc <= 4)
        return ReadOperateAndWrite(input, output, argc == 4 ? argv[3] : nullptr);

    imaging::Image image = imaging::ReadImageFile(input);
    // The last operation, when it can make its result a band of rows at a time, feeds the writer
    // directly, so that its result is never held whole beside the picture.
    for (int i = 3; i < argc - 1; ++i)
        batch::ApplyOperation(image, argv[i]);
    imaging::WholeImage whole(image);
    if (const std::unique_ptr<imaging::RowSource> result = batch::OperationRows(whole, argv[argc - 1])) {
        imaging::SaveImageRows(*result, output);
        return 0;
    }
    batch::ApplyOperation(image, argv[argc - 1]);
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
