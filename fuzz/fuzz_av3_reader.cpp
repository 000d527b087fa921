// Walks both streams of an arbitrary ".AV3" file as the file source does:
// every read must lie inside the file and every walk must end.
#include "Av3File.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The file in memory; a read outside it is a fault of the reader.
class StrictFile : public Av3Input {
public:
    StrictFile(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint64_t Size() override { return size_; }
    bool ReadAt(uint64_t offset, void* dest, std::size_t size) override
    {
        if (offset > size_ || size > size_ - offset)
            std::abort();
        auto* out = static_cast<uint8_t*>(dest);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = data_[offset + i];
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    StrictFile file(data, size);
    std::vector<uint8_t> payload(0xFFFF);
    for (auto stream : {Av3Stream::Audio, Av3Stream::Video}) {
        Av3Reader reader;
        if (!reader.Open(file, stream))
            continue;
        // Each record takes at least four bytes of the file.
        std::size_t records = 0;
        uint64_t lastOffset = 0;
        while (auto record = reader.Next()) {
            if (++records > size / 4 || record->payloadOffset <= lastOffset)
                std::abort();
            lastOffset = record->payloadOffset;
            reader.ReadPayload(*record, payload.data());
        }
    }
    return 0;
}
