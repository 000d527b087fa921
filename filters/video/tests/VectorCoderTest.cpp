#include "codec/VectorCoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace lmvideo;

namespace {

std::vector<uint8_t> Compress(CContextModel& model, const std::vector<uint8_t>& bytes) {
    CBitWriter writer(1 << 22);
    model.EncodeBytes(bytes.data(), bytes.size(), writer);
    std::vector<uint8_t> out(writer.OutputSize());
    EXPECT_EQ(writer.Output(out.data(), out.size()), out.size());
    return out;
}

std::vector<uint8_t> Expand(const std::vector<uint8_t>& form, size_t maxLength, size_t* consumed = nullptr) {
    CBitReader reader(1 << 22);
    const size_t used = reader.Load(form.data(), form.size());
    if (consumed)
        *consumed = used;
    std::vector<uint8_t> out(maxLength);
    CContextModel model;
    out.resize(model.DecodeBytes(reader, maxLength, out.data()));
    return out;
}

}  // namespace

TEST(VectorCoder, EmptyArrayCodesOnlyDone) {
    // Escapes from orders 1 and 0 cost nothing, the escape from order -1 eight
    // 1 bits, DONE in the control table a 0; then the end bits 0, 1 and 16 zeros.
    CContextModel model;
    const std::vector<uint8_t> form = Compress(model, {});
    EXPECT_EQ(form, (std::vector<uint8_t>{32, 0, 0, 0, 0x00, 0x00, 0x20, 0xFF, 0x00}));
    size_t consumed = 0;
    EXPECT_TRUE(Expand(form, 100, &consumed).empty());
    EXPECT_EQ(consumed, form.size());
}

TEST(VectorCoder, FortyBitStreamTakesTwoWordsAndAZeroByte) {
    CBitWriter writer(1024);
    for (int i = 0; i < 40; ++i)
        writer.WriteBit(1);
    std::vector<uint8_t> form(64, 0xEE);
    ASSERT_EQ(writer.Output(form.data(), form.size()), 13u);
    EXPECT_EQ(form[0], 64);
    EXPECT_EQ(form[1] | form[2] | form[3], 0);
    const std::vector<uint8_t> data(form.begin() + 4, form.begin() + 13);
    EXPECT_EQ(data, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(form[13], 0xEE);
    writer.WriteBit(1);
    EXPECT_EQ(writer.Output(form.data(), 8), 0u);  // 4 + 5 bytes do not fit 8: refused
}

TEST(VectorCoder, BitGroupsMatchSingleBits) {
    std::mt19937 rng(3);
    for (const size_t capacity : {size_t{4000}, size_t{1000}}) {  // the second overflows
        CBitWriter groups(capacity), single(capacity);
        for (int step = 0; step < 300; ++step) {
            const int n = static_cast<int>(rng() % 33);
            const uint32_t value = rng();
            if (rng() % 4 == 0) {
                groups.WriteRun(value & 1, n + 30);
                for (int i = 0; i < n + 30; ++i)
                    single.WriteBit(value & 1);
                continue;
            }
            groups.WriteBits(value, n);
            for (int i = n - 1; i >= 0; --i)
                single.WriteBit((value >> i) & 1);
        }
        EXPECT_EQ(groups.BitsWritten(), single.BitsWritten());
        EXPECT_EQ(groups.Overflowed(), single.Overflowed());
        std::vector<uint8_t> a(groups.OutputSize()), b(single.OutputSize());
        EXPECT_EQ(groups.Output(a.data(), a.size()), single.Output(b.data(), b.size()));
        EXPECT_EQ(a, b);
    }
    // Bits past the count read as 0, though the fifth byte (bits 56 to 63) is set.
    const std::vector<uint8_t> form = {36, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    CBitReader reader(1 << 10);
    reader.Load(form.data(), form.size());
    EXPECT_EQ(reader.ReadBits(30), (1u << 30) - 1);
    EXPECT_EQ(reader.ReadBits(2), 3u);
    EXPECT_EQ(reader.ReadBits(32), 0u);
}

TEST(VectorCoder, RoundTrips) {
    std::mt19937 rng(11);
    auto vectors = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v)
            b = static_cast<uint8_t>(static_cast<int>(rng() % 15) - 7);
        return v;
    };
    std::vector<std::vector<uint8_t>> arrays = {vectors(1), vectors(255), vectors(256), vectors(257), vectors(3168)};
    arrays.emplace_back(3000, 0);  // drives one count to 255: rescales
    std::vector<uint8_t> noise(3000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(rng());
    arrays.push_back(noise);  // incompressible: FLUSH symbols every 255 steps
    CContextModel model;  // one encoder for all: the check markers carry over
    for (const auto& bytes : arrays) {
        const std::vector<uint8_t> form = Compress(model, bytes);
        EXPECT_EQ(Expand(form, bytes.size()), bytes) << bytes.size();
        EXPECT_EQ(Expand(form, bytes.size() + 100), bytes) << bytes.size();
    }
    EXPECT_LT(Compress(model, arrays[5]).size(), 100u);
}

TEST(VectorCoder, DecoderStopsAtItsMaximumLength) {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i % 5);
    CContextModel model;
    const std::vector<uint8_t> form = Compress(model, bytes);
    EXPECT_EQ(Expand(form, 10), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
    EXPECT_TRUE(Expand(form, 0).empty());
    // Runs of one byte, long enough to rescale, stopped within them and at their ends.
    std::vector<uint8_t> runs(900, 0);
    for (size_t i = 0; i < runs.size(); i += 97)
        runs[i] = static_cast<uint8_t>(i % 3 + 1);
    const std::vector<uint8_t> runForm = Compress(model, runs);
    for (const size_t limit : {size_t{1}, size_t{2}, size_t{96}, size_t{97}, size_t{300}, size_t{899}})
        EXPECT_EQ(Expand(runForm, limit), std::vector<uint8_t>(runs.begin(), runs.begin() + limit)) << limit;
}

TEST(VectorCoder, DamagedArraysStayWithinTheirLimits) {
    std::mt19937 rng(5);
    // What the arrays decode to, folded together (FNV-1a): decoders must
    // agree on damaged arrays too.
    uint32_t folded = 2166136261u;
    auto fold = [&folded](uint32_t v) { folded = (folded ^ v) * 16777619u; };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> form(4 + rng() % 64);
        for (auto& b : form)
            b = static_cast<uint8_t>(rng());
        if (trial % 2)
            form[3] = 0;  // plausible bit counts as well as huge ones
        const size_t limit = rng() % 600;
        const std::vector<uint8_t> bytes = Expand(form, limit);
        EXPECT_LE(bytes.size(), limit);
        for (const uint8_t b : bytes)
            fold(b);
        fold(static_cast<uint32_t>(bytes.size()));
    }
    EXPECT_EQ(folded, 0x270d5082u);
    // A block cut before its bit count is complete.
    const std::vector<uint8_t> cut = {8, 0};
    size_t consumed = 0;
    Expand(cut, 10, &consumed);
    EXPECT_EQ(consumed, 4u + 2);
}
