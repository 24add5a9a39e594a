// An LZB encoder for the tests of the terrain decompressor and the terrain
// reader: greedy fills, matches and literal runs. Header-only; any thread.
#pragma once

#include "util/lzb_decompress.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A small encoder for the tests: greedy fills, matches and literal runs, in
// blocks of at most `blockBody` bytes of codes.
class Test_Encoder {
public:
    explicit Test_Encoder(size_t blockBody = 30000) : blockBody_(blockBody) {}

    std::vector<uint8_t> encode(const std::vector<uint8_t> &data)
    {
        data_ = &data;
        for (size_t at = 0; at < data.size();)
            at = step(at);
        flush_literals();
        close_block();
        return file_;
    }

private:
    size_t run_length(size_t at) const
    {
        size_t n = 1;
        while (at + n < data_->size() && (*data_)[at + n] == (*data_)[at] && n < 2066)
            ++n;
        return n;
    }

    // The longest match, the nearest of equal length. It reads through a
    // plain pointer: the sanitizer build compiles tests unoptimised, where
    // each element access would be a checked call, and terrain tests encode
    // megabytes with it.
    void best_match(size_t at, size_t &distance, size_t &length) const
    {
        const uint8_t *bytes = data_->data();
        const size_t longest = data_->size() - at < 259 ? data_->size() - at : 259;
        distance = length = 0;
        size_t farthest = at < 8192 ? at : 8192;
        for (size_t d = 1; d <= farthest && length < longest; d = d < 64 ? d + 1 : d + 61) {
            const uint8_t *here = bytes + at, *there = here - d;
            size_t n = 0;
            while (n < longest && here[n] == there[n])
                ++n;
            if (n > length) {
                length = n;
                distance = d;
            }
        }
    }

    size_t step(size_t at)
    {
        size_t run = run_length(at);
        if (run >= 3) {
            flush_literals();
            emit_fill((*data_)[at], run);
            return at + run;
        }
        size_t distance, length;
        best_match(at, distance, length);
        if (length >= 4 || (length == 3 && distance <= 2048)) {
            flush_literals();
            emit_match(distance, length);
            return at + length;
        }
        literals_.push_back((*data_)[at]);
        if (literals_.size() == 2112)
            flush_literals();
        return at + 1;
    }

    void emit(const std::vector<uint8_t> &code)
    {
        if (body_.size() + code.size() > blockBody_)
            close_block();
        body_.insert(body_.end(), code.begin(), code.end());
    }

    void emit_fill(uint8_t value, size_t n)
    {
        if (n <= 18) {
            emit({uint8_t(n + 61), value});
        } else {
            int v = int(n) + 0x57ED;
            emit({uint8_t(v >> 8), uint8_t(v & 0xFF), value});
        }
    }

    void emit_match(size_t distance, size_t length)
    {
        size_t d = distance - 1;
        if (length <= 18 && distance <= 2048)
            emit({uint8_t(((length + 13) << 3) | (d >> 8)), uint8_t(d & 0xFF)});
        else
            emit({uint8_t(0x60 | (d >> 8)), uint8_t(d & 0xFF), uint8_t(length - 4)});
    }

    void flush_literals()
    {
        if (literals_.empty())
            return;
        std::vector<uint8_t> code;
        size_t n = literals_.size();
        if (n <= 64) {
            code = {uint8_t(n - 1)};
        } else {
            int v = int(n) + 0x4FBF;
            code = {uint8_t(v >> 8), uint8_t(v & 0xFF)};
        }
        code.insert(code.end(), literals_.begin(), literals_.end());
        literals_.clear();
        emit(code);
    }

    void close_block()
    {
        if (body_.empty())
            return;
        std::vector<uint8_t> b = {uint8_t(LZB_COMPRESSED), uint8_t((body_.size() + 3) & 0xFF), uint8_t((body_.size() + 3) >> 8)};
        b.insert(b.end(), body_.begin(), body_.end());
        file_.insert(file_.end(), b.begin(), b.end());
        body_.clear();
    }

    size_t blockBody_;
    const std::vector<uint8_t> *data_ = nullptr;
    std::vector<uint8_t> literals_;
    std::vector<uint8_t> body_;
    std::vector<uint8_t> file_;
};

