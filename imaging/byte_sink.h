#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace imaging {

// Where a writer puts an encoded file: pieces in order, of any size. Write throws Error when the
// bytes cannot be stored; writers let that pass.
class ByteSink {
public:
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;

protected:
    ~ByteSink() = default;
};

// Collects what is written in memory.
class MemorySink final : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void Reserve(std::size_t count) { bytes_.reserve(count); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Writes a whole file into the sink it is given; may be called more than once and must write the
// same bytes each time.
using FileContentWriter = std::function<void(ByteSink&)>;

}  // namespace imaging
