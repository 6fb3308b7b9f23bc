#pragma once

#include <QString>

#include <cstdint>

namespace common {

// File tokens: nineteen characters, four groups of four upper-case hexadecimal digits joined by
// "-", for file names that no other run is likely to use. Not secret and not cryptographic.

// A pseudo-random sequence of tokens. The same seed always gives the same sequence, so two
// processes seeded in the same millisecond draw the same tokens.
class FileTokenGenerator {
public:
    explicit FileTokenGenerator(std::uint32_t seed) : state_(seed) {}

    QString NextToken();

private:
    // A uniform draw from 0 to range - 1.
    int Draw(int range);

    std::uint32_t state_;
};

// The milliseconds since midnight, universal time: the seed of a process's generator.
std::uint32_t MillisecondsSinceMidnightUtc();

// Seeds the process's generator. Each deliverable calls it once when it starts; without a call,
// the first draw seeds it from the clock.
void SeedFileTokens(std::uint32_t seed = MillisecondsSinceMidnightUtc());

// A new token from the process's generator.
QString NewFileToken();

// A new token followed by ".users" (25 characters). Does not look at the file system.
QString NewUsersFileName();

}  // namespace common
