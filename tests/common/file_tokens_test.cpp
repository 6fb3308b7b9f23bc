#include "common/file_tokens.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace {

const QRegularExpression kToken(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}$"));

TEST(FileTokens, HaveFourGroupsOfFourUpperCaseHexDigits)
{
    common::SeedFileTokens(12345);
    for (int i = 0; i < 200; ++i) {
        const QString token = common::NewFileToken();
        EXPECT_EQ(token.size(), 19);
        EXPECT_TRUE(kToken.match(token).hasMatch()) << token.toStdString();
    }
}

TEST(FileTokens, UsersFileNameIsATokenWithTheUsersExtension)
{
    const QString name = common::NewUsersFileName();
    EXPECT_EQ(name.size(), 25);
    EXPECT_TRUE(name.endsWith(".users"));
    EXPECT_TRUE(kToken.match(name.left(19)).hasMatch()) << name.toStdString();
}

TEST(FileTokens, DrawsDiffer)
{
    common::SeedFileTokens(0);
    QSet<QString> seen;
    for (int i = 0; i < 10000; ++i)
        seen.insert(common::NewFileToken());
    EXPECT_EQ(seen.size(), 10000);
}

TEST(FileTokens, TheSameSeedGivesTheSameSequence)
{
    for (std::uint32_t seed : {0u, 1u, 86399999u, 0xFFFFFFFFu}) {
        common::FileTokenGenerator a(seed);
        common::SeedFileTokens(seed);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(common::NewFileToken(), a.NextToken()) << "seed " << seed << " draw " << i;
    }
    EXPECT_NE(common::FileTokenGenerator(1).NextToken(), common::FileTokenGenerator(2).NextToken());
}

TEST(FileTokens, EveryDigitIsDrawnAboutEqually)
{
    common::FileTokenGenerator generator(42);
    std::array<int, 16> counts{};
    for (int i = 0; i < 4000; ++i) {
        const QString digits = generator.NextToken().remove(u'-');
        for (QChar c : digits)
            ++counts[static_cast<std::size_t>(QString("0123456789ABCDEF").indexOf(c))];
    }
    // 64000 draws: 4000 expected per digit; a biased or stuck draw falls far outside this band.
    for (std::size_t digit = 0; digit < counts.size(); ++digit) {
        EXPECT_GT(counts[digit], 3600) << "digit " << digit;
        EXPECT_LT(counts[digit], 4400) << "digit " << digit;
    }
}

TEST(FileTokens, SeedIsTheTimeOfDayInMilliseconds)
{
    EXPECT_LT(common::MillisecondsSinceMidnightUtc(), 24u * 60 * 60 * 1000);
}

}  // namespace
