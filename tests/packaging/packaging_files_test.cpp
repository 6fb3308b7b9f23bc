// The packaging files against the registries they describe: a desktop that offers Pixmend for a
// picture must be offering a type Pixmend reads, and every format it reads must be offered; the
// manual page of pixmend-batch must name every operation the program takes.

#include "imaging/formats.h"
#include "imaging/operations/commands.h"
#include "imaging/resampling/resample.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

using testing_support::ReadBytes;

namespace {

const QString kPackaging = QStringLiteral(PACKAGING_DIR "/");

QSet<QString> Set(const QStringList& list) { return {list.begin(), list.end()}; }

QStringList ReadExtensions()
{
    QStringList extensions;
    for (const imaging::ImageFormat& format : imaging::ImageFormatRegistry())
        extensions << QString::fromLatin1(format.extension);
    return extensions;
}

// The MIME types listed by the desktop entry and by the AppStream file.
struct Listing {
    const char* name;
    QStringList (*read)();
};

QStringList DesktopEntryTypes()
{
    const QString text = QString::fromUtf8(ReadBytes(kPackaging + QStringLiteral("com.corvane.pixmend.desktop")));
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("^MimeType=(.*)$"),
                                                            QRegularExpression::MultilineOption).match(text);
    return line.hasMatch() ? line.captured(1).split(u';', Qt::SkipEmptyParts) : QStringList();
}

QStringList MetainfoTypes()
{
    const QString text = QString::fromUtf8(ReadBytes(kPackaging + QStringLiteral("com.corvane.pixmend.metainfo.xml.in")));
    QStringList types;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("<mediatype>([^<]*)</mediatype>")).globalMatch(text))
        types << m.captured(1);
    return types;
}

class MimeTypeListing : public testing::TestWithParam<Listing> {};

// The shared MIME database names the type of each extension; that type, or one of its aliases
// (image/x-bmp for image/bmp), must be listed, or the desktop never offers Pixmend for it.
TEST_P(MimeTypeListing, OffersEveryFormatThatPixmendReads)
{
    const QSet<QString> listed = Set(GetParam().read());
    ASSERT_FALSE(listed.isEmpty());
    const QMimeDatabase database;
    for (const QString& extension : ReadExtensions()) {
        const QMimeType type = database.mimeTypeForFile(QStringLiteral("picture.") + extension, QMimeDatabase::MatchExtension);
        ASSERT_FALSE(type.isDefault()) << "the MIME database knows no type for ." << extension.toStdString();
        const QSet<QString> names = Set(type.aliases() << type.name());
        EXPECT_TRUE(names.intersects(listed)) << "." << extension.toStdString() << " (" << type.name().toStdString()
                                              << ") is not listed";
    }
}

// A listed type must be one whose files Pixmend can read by their extension.
TEST_P(MimeTypeListing, ListsOnlyTypesPixmendReads)
{
    const QSet<QString> extensions = Set(ReadExtensions());
    const QMimeDatabase database;
    for (const QString& name : GetParam().read()) {
        const QMimeType type = database.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << name.toStdString() << " is not a known MIME type";
        EXPECT_TRUE(Set(type.suffixes()).intersects(extensions)) << name.toStdString() << " has no extension Pixmend reads";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MimeTypeListing,
                         testing::Values(Listing{"DesktopEntry", DesktopEntryTypes}, Listing{"AppStream", MetainfoTypes}),
                         [](const testing::TestParamInfo<Listing>& info) { return std::string(info.param.name); });

// The manual page names every operation as pixmend-batch takes it, its value as --help writes it,
// and every resampler.
TEST(ManualPage, NamesEveryOperationOfPixmendBatch)
{
    // roff escapes and font changes removed: "\fB,\fIRRGGBB\fR" reads ",RRGGBB"; .BI alternates
    // fonts between words, so "border= T , B" stands for "border=T,B".
    QString text = QString::fromUtf8(ReadBytes(kPackaging + QStringLiteral("man/pixmend-batch.1")));
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QString joined;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral(".BI ")) || line.startsWith(QStringLiteral(".BR ")))
            joined += line.mid(4).remove(u' ').remove(u'"') + u'\n';
        else
            joined += line + u'\n';
    }
    for (const imaging::ImageCommand& command : imaging::ImageCommands()) {
        QString written = QString::fromLatin1(command.name.data(), qsizetype(command.name.size()));
        if (!command.value.empty())
            written += u'=' + QString::fromLatin1(command.value.data(), qsizetype(command.value.size()));
        const QRegularExpression word(QStringLiteral(R"((^|[\s,.])%1($|[\s,.]))").arg(QRegularExpression::escape(written)),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(word.match(joined).hasMatch()) << written.toStdString() << " is not in the manual page";
    }
    for (const imaging::Resampler& resampler : imaging::Resamplers())
        EXPECT_TRUE(text.contains(QString::fromLatin1(resampler.name.data(), qsizetype(resampler.name.size()))))
            << resampler.name << " is not in the manual page";
}

}  // namespace
