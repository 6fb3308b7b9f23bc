// Every fixture file, whole and cut short at many lengths, goes through the reader of its folder's
// format. Each must decode or fail with imaging::Error: no crash, no other exception, and in the
// sanitizer build no read outside the file. The fuzzers start from the same files. Photo CD has no
// fixtures: a valid file is most of a megabyte, so its tests build their files in code.

#include "imaging/error.h"
#include "imaging/formats.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <exception>
#include <string>

namespace {

struct CorpusCase {
    const char* folder;     // under tests/data
    const char* extension;  // the reader the files go through
};

class CorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusTest, EveryFileAndEveryTruncationDecodesOrFailsCleanly)
{
    const QString folder = QStringLiteral(TEST_DATA_DIR "/") + QString::fromLatin1(GetParam().folder);
    const std::string name = std::string("corpus.") + GetParam().extension;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(".sh"))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        ++count;
        // The whole file, then prefixes at 64 evenly spread lengths and the first 64 lengths.
        std::vector<std::size_t> lengths{std::size_t(bytes.size())};
        for (std::size_t i = 0; i < 64; ++i) {
            lengths.push_back(i);
            lengths.push_back(std::size_t(bytes.size()) * i / 64);
        }
        for (std::size_t length : lengths) {
            if (length > std::size_t(bytes.size()))
                continue;
            try {
                imaging::DecodeImage(name, imaging::ByteSpan(data, length));
            } catch (const imaging::Error&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << path.toStdString() << " cut at " << length << ": unexpected " << e.what();
            }
        }
    }
    if (count == 0)
        GTEST_SKIP() << "no fixtures in " << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, CorpusTest,
                         ::testing::Values(CorpusCase{"bmp", "bmp"}, CorpusCase{"ico", "ico"}, CorpusCase{"jpeg", "jpg"},
                                           CorpusCase{"gif", "gif"}, CorpusCase{"png", "png"}, CorpusCase{"tiff", "tif"},
                                           CorpusCase{"tga", "tga"}, CorpusCase{"pcx", "pcx"}, CorpusCase{"wmf", "wmf"},
                                           CorpusCase{"emf", "emf"}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
