#include "codec/CoefficientCoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace lmvideo;

namespace {

// Packs a string of '0' and '1' into 32-bit words, most significant bit first,
// each stored little-endian.
std::vector<uint8_t> WordBytes(const std::string& bits) {
    std::vector<uint8_t> out(((bits.size() + 31) / 32) * 4, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') {
            const size_t word = i / 32, bit = 31 - i % 32;
            out[word * 4 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Planes {
    Planes(int w, int h) {
        for (auto& p : data)
            p.assign(static_cast<size_t>(w) * h, 0);
    }
    const int16_t* const* In() {
        for (int c = 0; c < 3; ++c)
            in[c] = data[c].data();
        return in;
    }
    int16_t* const* Out() {
        for (int c = 0; c < 3; ++c)
            out[c] = data[c].data();
        return out;
    }
    std::vector<int16_t> data[3];
    const int16_t* in[3];
    int16_t* out[3];
};

std::vector<uint8_t> Encode(CCoefficientCoder& coder, Planes& planes, size_t budget) {
    std::vector<uint8_t> out(budget + 16);
    const int n = coder.Encode(planes.In(), out.data(), out.size(), budget);
    EXPECT_GE(n, 6);
    out.resize(static_cast<size_t>(n));
    return out;
}

// A smooth picture with texture, already in the wavelet domain's value range.
Planes TexturedPlanes(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Planes p(w, h);
    for (int c = 0; c < 3; ++c)
        for (auto& v : p.data[c])
            v = static_cast<int16_t>(static_cast<int>(rng() % 61) - 30 + (c == 0 ? 128 : 0));
    return p;
}

}  // namespace

TEST(CoefficientCoder, AllZeroPlanesCodeTheirLowBandAndNothingElse) {
    // Y: J = 8, four LL values of -128 (sign 1, 1000 0000), plane count 0.
    // Cb and Cr: J = 0, four zero sign bits, plane count 0.
    CCoefficientCoder coder(8, 8);
    Planes planes(8, 8);
    const std::vector<uint8_t> coded = Encode(coder, planes, 1000);
    const std::vector<uint8_t> y = WordBytes("00001000" + Repeat("110000000", 4) + "00000000");
    const std::vector<uint8_t> chroma = WordBytes("00000000" "0000" "00000000");
    std::vector<uint8_t> expected = {0x80, 2, 0x80, 1, 0x80, 1};
    expected.insert(expected.end(), y.begin(), y.end());
    expected.insert(expected.end(), chroma.begin(), chroma.end());
    expected.insert(expected.end(), chroma.begin(), chroma.end());
    EXPECT_EQ(coded, expected);

    Planes decoded(8, 8);
    ASSERT_TRUE(coder.Decode(decoded.Out(), coded.data(), coded.size()));
    EXPECT_EQ(decoded.data[0], planes.data[0]);
}

TEST(CoefficientCoder, BudgetBelowTheCountRecordLeavesOnlyTheCounts) {
    CCoefficientCoder coder(16, 16);
    Planes planes = TexturedPlanes(16, 16, 1);
    const std::vector<uint8_t> coded = Encode(coder, planes, 11);
    EXPECT_EQ(coded, (std::vector<uint8_t>{0x80, 0, 0x80, 0, 0x80, 0}));
    Planes decoded(16, 16);
    EXPECT_FALSE(coder.Decode(decoded.Out(), coded.data(), coded.size()));
}

TEST(CoefficientCoder, OutputKeepsTheBudgetInWholeWords) {
    CCoefficientCoder coder(160, 120);
    Planes planes = TexturedPlanes(160, 120, 2);
    for (size_t budget : {16u, 17u, 100u, 250u, 893u, 5000u, 16256u}) {
        const std::vector<uint8_t> coded = Encode(coder, planes, budget);
        EXPECT_EQ(coded.size(), 6 + 4 * ((budget - 12) / 4)) << budget;
    }
}

TEST(CoefficientCoder, ParentInTheLastColumnListsChildrenColumnByColumn) {
    // 176 x 144: the coarsest LH band is 3 x 2 and the next one 6 x 4, so the
    // parent (2, 0) has four children, listed (4,0), (4,1), (5,0), (5,1).
    const int width = 176;
    CCoefficientCoder coder(width, 144);
    const auto& nodes = coder.Tree().Nodes();
    const int parentIndex = 3 * width + 2;  // LH band rows start at low height 3
    auto parent = std::find_if(nodes.begin(), nodes.end(),
                               [&](const CSpatialTree::Node& n) { return n.index == parentIndex; });
    ASSERT_NE(parent, nodes.end());
    ASSERT_EQ(parent->childCount, 4);
    const int childRow = 5;  // LH rows of the next level start at its low height 5
    const int expected[4] = {childRow * width + 4, (childRow + 1) * width + 4, childRow * width + 5,
                             (childRow + 1) * width + 5};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(nodes[static_cast<size_t>(parent->firstChild + k)].index, expected[k]) << k;
    EXPECT_EQ(nodes[static_cast<size_t>(parent->firstChild)].weight, parent->weight + 1);

    // Every coefficient outside the low-low band belongs to exactly one tree.
    std::vector<int> seen(static_cast<size_t>(width) * 144, 0);
    for (const auto& n : nodes)
        ++seen[static_cast<size_t>(n.index)];
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(seen[static_cast<size_t>(y) * width + x], x < 3 && y < 3 ? 0 : 1) << x << "," << y;
}

TEST(CoefficientCoder, ScheduleFollowsTheCountsAlone) {
    struct Case {
        uint64_t counts[3];
        std::string order;
    };
    const Case cases[] = {
        {{10, 1, 1}, "YYYYYYYYBRYY"},
        {{3, 2, 0}, "YYYBB"},
        {{16, 3, 1}, "YYYYYYYYBRYYYYYYYYBB"},
        {{0, 2, 3}, "BRBRR"},
        {{9, 0, 2}, "YYYYYYYYRYR"},
    };
    for (const Case& c : cases) {
        std::string order;
        for (int s : CCoefficientCoder::Schedule(c.counts, 100))
            order += "YBR"[s];
        EXPECT_EQ(order, c.order);
    }
}

TEST(CoefficientCoder, EveryPrefixDecodesAndMoreBytesNeverHurt) {
    CCoefficientCoder coder(32, 24);
    Planes planes = TexturedPlanes(32, 24, 4);
    const std::vector<uint8_t> coded = Encode(coder, planes, 1500);
    double previous = 1e30;
    for (size_t cut = 0; cut <= coded.size(); ++cut) {
        Planes decoded(32, 24);
        const bool ok = coder.Decode(decoded.Out(), coded.data(), cut);
        EXPECT_EQ(ok, cut >= 6) << cut;
        if (cut % 4 == 2 && cut >= 18) {
            double error = 0;
            for (int c = 0; c < 3; ++c)
                for (size_t i = 0; i < planes.data[c].size(); ++i) {
                    const double d = decoded.data[c][i] - planes.data[c][i];
                    error += d * d;
                }
            EXPECT_LE(error, previous * 1.05 + 1) << cut;
            previous = error;
        }
    }
}

TEST(CoefficientCoder, EncoderReconstructionEqualsTheDecodersAtEveryCut) {
    // Odd sizes give trees with one, two, three and six children; wide
    // magnitudes (the extremes among them) many passes; one sparse set makes
    // the chroma flat. Every word count cuts somewhere in some pass.
    struct Case {
        int width, height;
        int spread;   // magnitudes up to 2^spread
        int density;  // one coefficient in `density` is not 0
    };
    for (const Case& c : {Case{21, 17, 15, 1}, Case{16, 12, 9, 1}, Case{27, 11, 12, 5}}) {
        std::mt19937 rng(static_cast<unsigned>(c.width * 131 + c.spread));
        Planes planes(c.width, c.height);
        for (int p = 0; p < 3; ++p)
            for (auto& v : planes.data[p])
                if (rng() % static_cast<unsigned>(c.density) == 0 || (p > 0 && c.density == 1))
                    v = static_cast<int16_t>(static_cast<int>(rng() % (2u << c.spread)) - (1 << c.spread));
        planes.data[0][5] = -32768;
        planes.data[0][static_cast<size_t>(c.width) * 3 + 4] = 32767;
        CCoefficientCoder coder(c.width, c.height);
        for (size_t budget = 8;; budget += 4) {
            std::vector<uint8_t> coded = Encode(coder, planes, budget);
            const bool whole = budget >= 12 && coded.size() < 6 + 4 * ((budget - 12) / 4);
            coded.resize(coded.size() + 6, 0);  // what a frame adds after a picture
            Planes rebuilt(c.width, c.height), decoded(c.width, c.height);
            coder.ReconstructEncoded(rebuilt.Out());
            std::vector<int32_t> touched[3];
            for (int p = 0; p < 3; ++p)
                touched[p] = coder.Touched(p);
            coder.Decode(decoded.Out(), coded.data(), coded.size());
            for (int p = 0; p < 3; ++p) {
                ASSERT_EQ(rebuilt.data[p], decoded.data[p]) << c.width << " budget " << budget << " plane " << p;
                ASSERT_EQ(touched[p], coder.Touched(p)) << c.width << " budget " << budget << " plane " << p;
            }
            if (whole)
                break;
        }
    }
}

TEST(CoefficientCoder, LargestNegativeValueCodesAsItsLimit) {
    // -32768 has the magnitude 0x7FFF of -32767: alone or beside other
    // children, at the finest level (pairs of rows straight into their
    // parents) and above it, with odd band ends.
    for (auto [w, h] : {std::pair{32, 24}, {27, 19}}) {
        std::mt19937 rng(static_cast<unsigned>(w));
        Planes a(w, h);
        for (auto& v : a.data[0])
            v = static_cast<int16_t>(rng() % 64 - 32);
        for (int k = 0; k < 40; ++k)
            a.data[0][rng() % a.data[0].size()] = -32768;
        Planes b = a;
        for (auto& v : b.data[0])
            v = v == -32768 ? int16_t{-32767} : v;
        CCoefficientCoder coder(w, h);
        for (size_t budget : {size_t{64}, size_t{4000}})
            EXPECT_EQ(Encode(coder, a, budget), Encode(coder, b, budget)) << w << " budget " << budget;
    }
}

TEST(CoefficientCoder, OverLongCountsOnlyCapWhatIsRead) {
    CCoefficientCoder coder(32, 24);
    Planes planes = TexturedPlanes(32, 24, 5);
    std::vector<uint8_t> coded = Encode(coder, planes, 600);
    Planes reference(32, 24);
    ASSERT_TRUE(coder.Decode(reference.Out(), coded.data(), coded.size()));
    // Counts in the four-byte form promising far more words than are there.
    std::vector<uint8_t> inflated = {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F};
    inflated.insert(inflated.end(), coded.begin() + 6, coded.end());
    Planes decoded(32, 24);
    EXPECT_TRUE(coder.Decode(decoded.Out(), inflated.data(), inflated.size()));
}

TEST(CoefficientCoder, LowBandBitLengthAbove16AndPlaneCountAbove15AreIgnored) {
    CCoefficientCoder coder(8, 8);
    // Y stream: J = 17. Cb stream: J = 0, four LL values, plane count 16.
    const std::vector<uint8_t> y = WordBytes("00010001" + Repeat("1", 24));
    const std::vector<uint8_t> cb = WordBytes("00000000" "0000" "00010000" + Repeat("1", 12));
    std::vector<uint8_t> coded = {0x80, 1, 0x80, 1, 0x80, 0};
    coded.insert(coded.end(), y.begin(), y.end());
    coded.insert(coded.end(), cb.begin(), cb.end());
    coded.resize(coded.size() + 12, 0);  // the decoder leaves the last 12 bytes unread
    Planes decoded(8, 8);
    ASSERT_TRUE(coder.Decode(decoded.Out(), coded.data(), coded.size()));
    for (const auto& p : decoded.data)
        for (int16_t v : p)
            ASSERT_EQ(v, 0);
}

TEST(CoefficientCoder, FlatChromaHandsItsWordsToLuma) {
    // Busy luma, chroma with small values (top bit planes well below luma's):
    // each chroma stream stops at 5% of the words; chroma as busy as luma
    // keeps the interleaver's share. Either picture decodes.
    const int w = 64, h = 48;
    const size_t budget = 12 + 4 * 200;
    for (bool flat : {true, false}) {
        Planes planes = TexturedPlanes(w, h, 5);
        std::mt19937 rng(6);
        for (auto& v : planes.data[0])
            v = static_cast<int16_t>(static_cast<int>(rng() % 801) - 400 + 128);
        if (flat)
            for (int c = 1; c < 3; ++c)
                for (auto& v : planes.data[c])
                    v = static_cast<int16_t>(static_cast<int>(rng() % 5) - 2);
        else
            for (int c = 1; c < 3; ++c)
                planes.data[c] = planes.data[0];
        CCoefficientCoder coder(w, h);
        const std::vector<uint8_t> coded = Encode(coder, planes, budget);
        const unsigned counts[3] = {(coded[0] & 0x7Fu) << 8 | coded[1], (coded[2] & 0x7Fu) << 8 | coded[3],
                                    (coded[4] & 0x7Fu) << 8 | coded[5]};
        EXPECT_EQ(counts[0] + counts[1] + counts[2], 200u);
        if (flat) {
            EXPECT_EQ(counts[1], 10u);
            EXPECT_EQ(counts[2], 10u);
        } else {
            EXPECT_GE(counts[1], 19u);
        }
        Planes decoded(w, h);
        std::vector<uint8_t> readable = coded;
        readable.resize(coded.size() + 6);
        EXPECT_TRUE(coder.Decode(decoded.Out(), readable.data(), readable.size()));
    }
}

TEST(CoefficientCoder, UnlimitedBudgetKeepsWhatTheLevelThresholdsReach) {
    // A sparse 90 x 70 luma plane (five levels, weight levels 0 to 5) coded
    // to its end. Every coefficient comes back while no |c| >> weight level
    // reaches 2^(15 - 5) and the high-high trees stay below the top plane.
    // Beyond that the format itself loses a top bit: a top threshold of 1024
    // caps level 5's at 0x4000, which leaves levels 4 and 5 with equal
    // thresholds, so the HH 2500 at level 5 is first tested against 1024;
    // and high-high trees join one pass late, so an HH 100 leading the plane
    // is first tested against 32. Decoded values from the reference model.
    struct Coefficient {
        int x, y, value, decoded;
    };
    const struct {
        const char* name;
        std::vector<Coefficient> coefficients;
    } cases[] = {
        {"within the thresholds",
         {{3, 0, 1023, 1023},
          {14, 1, -2047, -2047},
          {7, 10, 4095, 4095},
          {27, 21, 8191, 8191},
          {75, 5, -16383, -16383},
          {55, 42, 16383, 16383}}},
        {"capped finest level", {{3, 0, 1500, 1500}, {55, 42, 2500, 1476}, {75, 5, -700, -700}, {27, 21, 300, 300}}},
        {"high-high leading", {{3, 3, 100, 36}, {3, 0, 40, 40}}},
    };
    const int w = 90, h = 70;
    CCoefficientCoder coder(w, h);
    for (const auto& c : cases) {
        Planes planes(w, h);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                planes.data[0][static_cast<size_t>(y) * w + x] = 128;
        for (const Coefficient& k : c.coefficients)
            planes.data[0][static_cast<size_t>(k.y) * w + k.x] = static_cast<int16_t>(k.value);
        std::vector<uint8_t> coded = Encode(coder, planes, 16000);
        coded.resize(coded.size() + 6);
        Planes decoded(w, h);
        ASSERT_TRUE(coder.Decode(decoded.Out(), coded.data(), coded.size())) << c.name;
        std::vector<int16_t> expected = planes.data[0];
        for (const Coefficient& k : c.coefficients)
            expected[static_cast<size_t>(k.y) * w + k.x] = static_cast<int16_t>(k.decoded);
        EXPECT_EQ(decoded.data[0], expected) << c.name;
    }
}
