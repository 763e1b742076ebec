// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz harness shares: taking the input apart and failing loudly on a broken rule.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points, which each harness defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

// A broken rule is a finding: it stops the run like a crash, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? void(0) : fuzzCheckFailed(#condition, __FILE__, __LINE__))

[[noreturn]] inline void fuzzCheckFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

// The fuzzer's input taken apart: byte strings from the front, choices from the back, so that
// bytes inserted into the middle of a string leave the choices as they were.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : FData(data), FSize(size) {}

    size_t remaining() const { return FSize; }

    // A choice in [0, count); 0 once the input is used up.
    uint32_t choose(uint32_t count)
    {
        uint64_t value = 0;
        for (uint64_t range = 1; range < count && FSize > 0; range <<= 8)
            value = (value << 8) | FData[--FSize];
        return count ? uint32_t(value % count) : 0;
    }
    bool flag() { return choose(2) == 1; }

    // The next length bytes from the front, fewer when the input ends.
    QByteArray take(size_t length)
    {
        if (length > FSize)
            length = FSize;
        const QByteArray bytes(reinterpret_cast<const char *>(FData), qsizetype(length));
        FData += length;
        FSize -= length;
        return bytes;
    }
    // A string of a chosen length, at most maxLength.
    QByteArray string(uint32_t maxLength) { return take(choose(maxLength + 1)); }
    QByteArray rest() { return take(FSize); }

private:
    const uint8_t *FData;
    size_t FSize;
};
