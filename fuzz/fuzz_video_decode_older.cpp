// Decodes a fuzzed sequence of coded frames with the older configuration.
#include "tests/FuzzDecodeSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lmvideo::FuzzDecodeSequence(lmvideo::CodecConfig::Older, data, size);
    return 0;
}
