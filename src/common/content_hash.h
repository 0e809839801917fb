// A 64-bit hash of a file's bytes (FNV-1a), fed piece by piece as the bytes are read. A save
// compares the deck's bytes now with the hash of the bytes its load read, so only a change of
// content counts as an edit made elsewhere, whatever else touched the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint64_t ContentHashStart = 14695981039346656037ull;

inline uint64_t contentHash(uint64_t hash, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// What a save reads a file back with, chunk by chunk; each returns false to stop the read.
// The hash of the file's bytes:
struct HashOfChunks {
    uint64_t hash = ContentHashStart;
    bool operator()(const char* chunk, size_t n)
    {
        hash = contentHash(hash, chunk, n);
        return true;
    }
};
// Whether the file's bytes are `bytes`, so far (`at` == `length` once all of them matched):
struct SameAsBytes {
    const char* bytes;
    size_t length;
    size_t at = 0;
    bool operator()(const char* chunk, size_t n)
    {
        if (n > length - at || std::memcmp(chunk, bytes + at, n) != 0) return false;
        at += n;
        return true;
    }
};
