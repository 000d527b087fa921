// Feeds arbitrary bytes to the speech decoder in packet and stream mode, with output
// capacities that are often too small, and checks that nothing is written past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SpeechCodec.h"

namespace {

constexpr std::int16_t kCanary = 0x5A5A;

void CheckCanary(const std::vector<std::int16_t>& out, int capacity) {
    for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i)
        if (out[i] != kCanary) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int mode = data[0];
    const int capacity = (data[1] % 12) * speech::kFrameSamples + data[1] / 12 % 3;
    data += 2;
    size -= 2;
    speech::SpeechCodec codec;
    std::vector<std::int16_t> out(static_cast<size_t>(capacity) + 64, kCanary);

    if (mode & 1) {
        const int frames = (mode >> 1) % 12;
        const int samples = codec.DecodePacket(data, static_cast<int>(size), out.data(), capacity, frames);
        if (samples != -1 && samples != frames * speech::kFrameSamples) std::abort();
        if (samples > capacity) std::abort();
    } else {
        // Stream mode in chunks, then empty calls that drain what is carried.
        const size_t chunk = static_cast<size_t>(mode >> 1) % 9 + 1;
        for (size_t at = 0; at < size; at += chunk) {
            const int n = static_cast<int>(size - at < chunk ? size - at : chunk);
            const int samples = codec.DecodeStream(data + at, n, out.data(), capacity);
            if (samples > capacity || samples % speech::kFrameSamples != 0) std::abort();
        }
        for (int i = 0; i < 64; ++i) {
            const int samples = codec.DecodeStream(nullptr, 0, out.data(), capacity);
            if (samples > capacity || samples < 0) std::abort();
            if (samples == 0) break;
        }
    }
    CheckCanary(out, capacity);
    codec.TakeDecoderLevel();
    return 0;
}
