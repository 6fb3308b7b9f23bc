#pragma once

#include "imaging/error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace imaging {

// Bounds-checked reading of a file's bytes. Every read past the end, and every seek outside the
// data, throws Error with the failure text the reader was made with, so a codec never reads out of
// bounds and reports damage in its format's own words.
class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> data, std::string failure) : data_(data), failure_(std::move(failure)) {}

    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    void Seek(std::uint64_t offset)
    {
        if (offset > data_.size())
            Fail();
        pos_ = static_cast<std::size_t>(offset);
    }
    void Skip(std::uint64_t count) { Seek(pos_ + Checked(count)); }

    std::uint8_t U8() { return Take(1)[0]; }
    std::uint16_t U16LE() { auto b = Take(2); return std::uint16_t(b[0] | (b[1] << 8)); }
    std::uint16_t U16BE() { auto b = Take(2); return std::uint16_t((b[0] << 8) | b[1]); }
    std::uint32_t U32LE() { auto b = Take(4); return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24); }
    std::uint32_t U32BE() { auto b = Take(4); return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]); }
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }

    // The next count bytes, consumed.
    std::span<const std::uint8_t> Take(std::uint64_t count)
    {
        Checked(count);
        auto bytes = data_.subspan(pos_, static_cast<std::size_t>(count));
        pos_ += static_cast<std::size_t>(count);
        return bytes;
    }

    // count bytes at offset, without moving.
    std::span<const std::uint8_t> At(std::uint64_t offset, std::uint64_t count) const
    {
        if (offset > data_.size() || count > data_.size() - offset)
            Fail();
        return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    }

    [[noreturn]] void Fail() const { throw Error(failure_); }
    const std::string& FailureText() const { return failure_; }

private:
    std::uint64_t Checked(std::uint64_t count) const
    {
        if (count > data_.size() - pos_)
            Fail();
        return count;
    }

    std::span<const std::uint8_t> data_;
    std::string failure_;
    std::size_t pos_ = 0;
};

// Little-endian building of a file in memory, for the writers.
class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16LE(std::uint16_t v) { U8(std::uint8_t(v)); U8(std::uint8_t(v >> 8)); }
    void U32LE(std::uint32_t v) { U16LE(std::uint16_t(v)); U16LE(std::uint16_t(v >> 16)); }
    void Bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void Fill(std::size_t count, std::uint8_t v) { bytes_.insert(bytes_.end(), count, v); }
    void Reserve(std::size_t n) { bytes_.reserve(n); }
    std::size_t Size() const { return bytes_.size(); }
    std::uint8_t* Data() { return bytes_.data(); }
    // Overwrites a little-endian 32-bit value already written at offset.
    void PatchU32LE(std::size_t offset, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[offset + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace imaging
