#include "common/file_tokens.h"

#include <chrono>
#include <optional>

namespace common {

namespace {

// The process's generator; every deliverable has its own copy because the foundation's symbols
// stay inside each deliverable.
std::optional<FileTokenGenerator>& ProcessGenerator()
{
    static std::optional<FileTokenGenerator> generator;
    return generator;
}

}  // namespace

int FileTokenGenerator::Draw(int range)
{
    // A 32-bit linear congruential step; the draw takes the high bits, which are the well-mixed ones.
    state_ = state_ * 134775813u + 1u;
    return static_cast<int>((static_cast<std::uint64_t>(state_) * static_cast<std::uint64_t>(range)) >> 32);
}

QString FileTokenGenerator::NextToken()
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString token;
    token.reserve(19);
    for (int group = 0; group < 4; ++group) {
        if (group > 0)
            token += u'-';
        for (int i = 0; i < 4; ++i)
            token += QLatin1Char(kDigits[Draw(16)]);
    }
    return token;
}

std::uint32_t MillisecondsSinceMidnightUtc()
{
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(now % (24LL * 60 * 60 * 1000));
}

void SeedFileTokens(std::uint32_t seed)
{
    ProcessGenerator().emplace(seed);
}

QString NewFileToken()
{
    auto& generator = ProcessGenerator();
    if (!generator)
        SeedFileTokens();
    return generator->NextToken();
}

QString NewUsersFileName()
{
    return NewFileToken() + QStringLiteral(".users");
}

}  // namespace common
