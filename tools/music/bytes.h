// Little-endian byte buffer used by the XM and IT writers.
#ifndef SNOW_BYTES_H
#define SNOW_BYTES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "safefile.h"

struct Bytes {
    std::vector<uint8_t> data;

    size_t size() const { return data.size(); }
    void u8(int v) { data.push_back((uint8_t)v); }
    void u16(int v)
    {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(uint32_t v)
    {
        u16((int)(v & 0xffff));
        u16((int)(v >> 16));
    }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
    // A text field of exactly n bytes, cut or padded with pad.
    void text(const std::string &s, size_t n, char pad = '\0')
    {
        for (size_t i = 0; i < n; i++)
            u8(i < s.size() ? s[i] : pad);
    }
    void put_u16_at(size_t at, int v)
    {
        data[at] = (uint8_t)(v & 0xff);
        data[at + 1] = (uint8_t)((v >> 8) & 0xff);
    }
    void put_u32_at(size_t at, uint32_t v)
    {
        put_u16_at(at, (int)(v & 0xffff));
        put_u16_at(at + 2, (int)(v >> 16));
    }
    void append(const Bytes &other) { data.insert(data.end(), other.data.begin(), other.data.end()); }

    // Through a temporary file (safefile.h): false, the file there before
    // kept whole, with the reason on stderr.
    bool save(const char *path) const
    {
        std::string reason;
        if (safefile_write(path, data.data(), data.size(), &reason))
            return true;
        std::fprintf(stderr, "%s\n", reason.c_str());
        return false;
    }
};

#endif
