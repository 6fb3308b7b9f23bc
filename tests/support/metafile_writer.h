#pragma once

// Building small Windows metafiles (WMF) and enhanced metafiles (EMF) record by record, for the
// metafile readers' tests.

#include "imaging/codecs/codecs.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

inline void PutLe(imaging::Bytes& b, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// A packed DIB: 40-byte header, 24 bits per pixel, no colour table, rows bottom-up (or top-down
// with topDown), each row padded to four bytes. pixels: rows from the top, 0xRRGGBB.
inline imaging::Bytes PackedDib(const std::vector<std::vector<std::uint32_t>>& rows, bool topDown = false)
{
    imaging::Bytes b;
    const int h = int(rows.size()), w = int(rows[0].size());
    PutLe(b, 40, 4);
    PutLe(b, std::uint32_t(w), 4);
    PutLe(b, std::uint32_t(topDown ? -h : h), 4);
    PutLe(b, 1, 2);
    PutLe(b, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(b, 0, 4);
    for (int r = 0; r < h; ++r) {
        const auto& row = rows[std::size_t(topDown ? r : h - 1 - r)];
        std::size_t written = 0;
        for (std::uint32_t p : row) {
            b.push_back(std::uint8_t(p));
            b.push_back(std::uint8_t(p >> 8));
            b.push_back(std::uint8_t(p >> 16));
            written += 3;
        }
        while (written % 4) {
            b.push_back(0);
            ++written;
        }
    }
    return b;
}

// WMF records: parameters are 16-bit words, written in the order the file stores them.
class WmfWriter {
public:
    WmfWriter& Record(std::uint16_t function, std::initializer_list<int> words, const imaging::Bytes& tail = {})
    {
        imaging::Bytes r;
        for (int w : words)
            PutLe(r, std::uint32_t(w), 2);
        r.insert(r.end(), tail.begin(), tail.end());
        if (r.size() % 2)
            r.push_back(0);
        PutLe(records_, std::uint32_t(3 + r.size() / 2), 4);
        PutLe(records_, function, 2);
        records_.insert(records_.end(), r.begin(), r.end());
        return *this;
    }
    // Bytes appended as they are, for damaged records.
    WmfWriter& Raw(const imaging::Bytes& bytes)
    {
        records_.insert(records_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // With a placeable header of bounding box (0, 0, width, height) in units of 1/inch inch, or
    // none; the end record is added unless endRecord is false.
    imaging::Bytes Build(int width, int height, int inch = 96, bool placeable = true, bool endRecord = true,
                         std::uint16_t objects = 16) const
    {
        imaging::Bytes b;
        if (placeable) {
            PutLe(b, 0x9AC6CDD7, 4);
            PutLe(b, 0, 2);
            PutLe(b, 0, 2);
            PutLe(b, 0, 2);
            PutLe(b, std::uint32_t(width), 2);
            PutLe(b, std::uint32_t(height), 2);
            PutLe(b, std::uint32_t(inch), 2);
            PutLe(b, 0, 4);
            PutLe(b, 0, 2);
        }
        imaging::Bytes records = records_;
        if (endRecord) {
            PutLe(records, 3, 4);
            PutLe(records, 0, 2);
        }
        PutLe(b, 1, 2);
        PutLe(b, 9, 2);
        PutLe(b, 0x0300, 2);
        PutLe(b, std::uint32_t(9 + records.size() / 2), 4);
        PutLe(b, objects, 2);
        PutLe(b, 0, 4);
        PutLe(b, 0, 2);
        b.insert(b.end(), records.begin(), records.end());
        return b;
    }

private:
    imaging::Bytes records_;
};

// EMF records: parameters are 32-bit values after the type and size.
class EmfWriter {
public:
    EmfWriter& Record(std::uint32_t type, std::initializer_list<std::int64_t> values, const imaging::Bytes& tail = {})
    {
        imaging::Bytes r;
        for (std::int64_t v : values)
            PutLe(r, std::uint32_t(v), 4);
        r.insert(r.end(), tail.begin(), tail.end());
        while (r.size() % 4)
            r.push_back(0);
        PutLe(records_, type, 4);
        PutLe(records_, std::uint32_t(8 + r.size()), 4);
        records_.insert(records_.end(), r.begin(), r.end());
        return *this;
    }
    EmfWriter& Raw(const imaging::Bytes& bytes)
    {
        records_.insert(records_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The offset that the next record's first parameter will have from the start of its record.
    static constexpr std::uint32_t kParams = 8;

    // A header whose frame is width x height pixels at 96 pixels per inch on a reference device
    // of 96 pixels per inch, so that logical units are the picture's pixels.
    imaging::Bytes Build(int width, int height, bool endRecord = true, std::uint32_t handles = 16) const
    {
        return BuildWithFrame({0, 0, width - 1, height - 1},
                              {0, 0, width * 2540 / 96, height * 2540 / 96}, endRecord, handles);
    }

    imaging::Bytes BuildWithFrame(std::initializer_list<std::int32_t> bounds, std::initializer_list<std::int32_t> frame,
                                  bool endRecord = true, std::uint32_t handles = 16) const
    {
        imaging::Bytes records = records_;
        if (endRecord) {
            PutLe(records, 14, 4);
            PutLe(records, 20, 4);
            PutLe(records, 0, 4);
            PutLe(records, 16, 4);
            PutLe(records, 20, 4);
        }
        imaging::Bytes b;
        PutLe(b, 1, 4);
        PutLe(b, 88, 4);
        for (std::int32_t v : bounds)
            PutLe(b, std::uint32_t(v), 4);
        for (std::int32_t v : frame)
            PutLe(b, std::uint32_t(v), 4);
        PutLe(b, 0x464D4520, 4);
        PutLe(b, 0x10000, 4);
        PutLe(b, std::uint32_t(88 + records.size()), 4);
        PutLe(b, 0, 4);  // record count: not relied upon
        PutLe(b, handles, 2);
        PutLe(b, 0, 2);
        PutLe(b, 0, 4);
        PutLe(b, 0, 4);
        PutLe(b, 0, 4);
        PutLe(b, 960, 4);
        PutLe(b, 960, 4);
        PutLe(b, 254, 4);
        PutLe(b, 254, 4);
        b.insert(b.end(), records.begin(), records.end());
        return b;
    }

private:
    imaging::Bytes records_;
};

}  // namespace testing_support
