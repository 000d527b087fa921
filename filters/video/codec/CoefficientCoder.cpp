#include "codec/CoefficientCoder.h"

#include "codec/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace lmvideo {

// --------------------------------------------------------- descendant values

namespace {

// parent[x] |= v[2x] | v[2x + 1]: a row of children into their parents' row,
// each pair read as one 32-bit word (either order of its halves will do).
void OrPairsInto(uint16_t* __restrict parent, const uint16_t* __restrict v, int n) {
    LM_VECTORISE(8)
    for (int x = 0; x < n; ++x) {
        uint32_t pair;
        std::memcpy(&pair, v + 2 * x, sizeof pair);
        parent[x] = static_cast<uint16_t>(parent[x] | pair | pair >> 16);
    }
}

// |c| as 16 bits: 0x8000 for -32768, the one value above 0x7FFF, so that
// an OR of such magnitudes limited to 0x7FFF is the OR of the limited ones.
inline uint16_t Magnitude(int16_t c) { return static_cast<uint16_t>(c < 0 ? -c : c); }

// parent[x] |= the limited magnitudes of the four children (2x, 2x + 1 in
// two rows `stride` apart): finest-level rows straight into their parents,
// the two rows' magnitudes ORed into `v` (2n values) first.
void LeafQuadsInto(uint16_t* __restrict parent, const int16_t* __restrict c, ptrdiff_t stride, int n,
                   uint16_t* __restrict v) {
    const int16_t* __restrict c1 = c + stride;
    LM_VECTORISE_ONCE(16)
    for (int x = 0; x < 2 * n; ++x)
        v[x] = static_cast<uint16_t>(Magnitude(c[x]) | Magnitude(c1[x]));
    LM_VECTORISE(8)
    for (int x = 0; x < n; ++x) {
        uint32_t pair;
        std::memcpy(&pair, v + 2 * x, sizeof pair);
        const uint16_t m = static_cast<uint16_t>(pair | pair >> 16);
        parent[x] = static_cast<uint16_t>(parent[x] | std::min<uint16_t>(m, 0x7FFF));
    }
}

// One band row's v = |c| OR D into `out`, or ORed into it. A row above the
// finest level first turns its slots' ORs into their D = OR >> 1.
template <bool Leaves, bool Accumulate>
void MagnitudeRow(uint16_t* __restrict out, const int16_t* __restrict c, uint16_t* __restrict slot, int n) {
    LM_VECTORISE(8)
    for (int x = 0; x < n; ++x) {
        uint16_t m = LimitedMagnitude(c[x]);
        if constexpr (!Leaves) {
            const uint16_t dn = static_cast<uint16_t>(slot[x] >> 1);
            slot[x] = dn;
            m = static_cast<uint16_t>(m | dn);
        }
        out[x] = Accumulate ? static_cast<uint16_t>(out[x] | m) : m;
    }
}

// MagnitudeRow of two rows `stride` apart with one parent row, ORed.
template <bool Leaves>
void MagnitudeRowPair(uint16_t* __restrict out, const int16_t* __restrict c, uint16_t* __restrict slot,
                      ptrdiff_t stride, int n) {
    const int16_t* __restrict c1 = c + stride;
    uint16_t* __restrict slot1 = slot + stride;
    for (int x = 0; x < n; ++x) {
        uint16_t m = std::min<uint16_t>(static_cast<uint16_t>(Magnitude(c[x]) | Magnitude(c1[x])), 0x7FFF);
        if constexpr (!Leaves) {
            const uint16_t d0 = static_cast<uint16_t>(slot[x] >> 1), d1 = static_cast<uint16_t>(slot1[x] >> 1);
            slot[x] = d0;
            slot1[x] = d1;
            m = static_cast<uint16_t>(m | d0 | d1);
        }
        out[x] = m;
    }
}

// |c| >= t, for t >= 1, as one unsigned comparison.
inline bool AtLeast(int c, int t) { return static_cast<unsigned>(c + (t - 1)) > static_cast<unsigned>(2 * (t - 1)); }

// The bits of a four-child group by its significant children (low four bits)
// and their signs (high four): for one significant child 1, its number
// (3 - k in two bits) and its sign; else 0, then per child 0, or 1 and its sign.
struct GroupCode {
    uint16_t value;
    uint8_t length;
};
constexpr std::array<GroupCode, 256> kGroupCodes = [] {
    std::array<GroupCode, 256> codes{};
    for (unsigned significant = 0; significant < 16; ++significant)
        for (unsigned negative = 0; negative < 16; ++negative) {
            if ((negative & ~significant) != 0)
                continue;
            GroupCode& code = codes[significant | negative << 4];
            if (significant != 0 && (significant & (significant - 1)) == 0) {
                const unsigned only = significant == 1 ? 0 : significant == 2 ? 1 : significant == 4 ? 2 : 3;
                code = {static_cast<uint16_t>(8u | (3 - only) << 1 | ((negative >> only) & 1)), 4};
                continue;
            }
            unsigned value = 0, length = 1;
            for (unsigned k = 0; k < 4; ++k) {
                if ((significant >> k) & 1) {
                    value = value << 2 | 2u | ((negative >> k) & 1);
                    length += 2;
                } else {
                    value <<= 1;
                    length += 1;
                }
            }
            code = {static_cast<uint16_t>(value), static_cast<uint8_t>(length)};
        }
    return codes;
}();

}  // namespace

// ---------------------------------------------------------------- thresholds

void CLevelThresholds::Set(int topThreshold, int levels) {
    levels_ = levels;
    t_[0] = topThreshold;
    active_ = 0;
    for (int k = 1; k <= levels && t_[k - 1] < 0x4000; ++k) {
        t_[k] = 2 * t_[k - 1];
        active_ = k;
    }
    for (int k = active_ + 1; k <= levels; ++k)
        t_[k] = 0x4000;
}

void CLevelThresholds::EndPass() {
    if (active_ < levels_)
        ++active_;
    for (int k = 0; k <= active_; ++k)
        t_[k] >>= 1;
    for (int k = active_ + 1; k <= levels_; ++k)
        t_[k] = 0x4000;
}

// ------------------------------------------------------------- plane encoder

CPlaneEncoder::CPlaneEncoder(const CSpatialTree& tree, const CSubbandLayout& layout, int width, int dcOffset)
    : tree_(tree),
      layout_(layout),
      width_(width),
      dcOffset_(dcOffset),
      levels_(layout.Levels()),
      llWidth_(layout.LowBandWidth()),
      llHeight_(layout.LowBandHeight()) {}

void CPlaneEncoder::Begin(const int16_t* plane) {
    // Buffers are made on the first picture, so that a coder that only
    // decodes never holds them. Only the levels above the finest have
    // descendants: the finest level's slots stay 0.
    const size_t nodes = tree_.Nodes().size();
    const SubbandLevel finest = levels_ > 0 ? layout_.Level(levels_ - 1) : SubbandLevel{};
    const size_t positions = static_cast<size_t>(width_) * (finest.lowHeight + finest.highHeight);
    if (descendant_.size() != positions) {
        descendant_.assign(positions, 0);
        row_.resize(static_cast<size_t>(width_) + 1);
        lowBand_.resize(static_cast<size_t>(llWidth_) * llHeight_);
        lsp_.reserve(nodes);
        lip_.reserve(nodes);
        lis_.reserve(nodes);
        lisKept_.reserve(nodes);
        changes_.reserve(nodes);
    }
    int maxLow = 0;
    for (int y = 0; y < llHeight_; ++y)
        for (int x = 0; x < llWidth_; ++x) {
            const int u = plane[static_cast<size_t>(y) * width_ + x] - dcOffset_;
            lowBand_[static_cast<size_t>(y) * llWidth_ + x] = u;
            maxLow = std::max(maxLow, u < 0 ? -u : u);
        }
    lowBits_ = BitLength(static_cast<uint32_t>(maxLow));

    // Band by band from the finest level up: v = |c| OR D for every
    // coefficient, ORed into its parent's slot (a child's parent is
    // (x / 2, y / 2), the band's last column or row taking the children
    // beyond); a parent's slot, once complete, becomes its D = OR >> 1.
    plane_ = plane;
    index_ = tree_.Indices();
    uint16_t* descendant = descendant_.data();
    for (int y = 0; y < finest.lowHeight; ++y)
        std::fill_n(descendant + static_cast<size_t>(y) * width_, finest.lowWidth, uint16_t{0});
    uint16_t* v = row_.data();
    unsigned top = 0, highHigh = 0;
    for (int d = levels_ - 1; d >= 0; --d)
        for (int kind = 0; kind < 3; ++kind) {
            const BandGeometry band = BandAt(layout_, kind, d);
            const bool leaves = d == levels_ - 1;
            auto at = [&](int y) { return static_cast<size_t>(band.row + y) * width_ + band.column; };
            if (d == 0) {
                unsigned& sum = kind == kHH ? highHigh : top;
                for (int y = 0; y < band.height; ++y) {
                    (leaves ? MagnitudeRow<true, false> : MagnitudeRow<false, false>)(v, plane + at(y),
                                                                                      descendant + at(y), band.width);
                    for (int x = 0; x < band.width; ++x)
                        sum |= v[x];
                }
                continue;
            }
            // Parent row by parent row: its two rows (the last one takes the
            // rows beyond) ORed together first, then into the parents at once.
            const BandGeometry parent = BandAt(layout_, kind, d - 1);
            const int last = parent.width - 1;
            const int pairs = band.width == 2 * parent.width ? parent.width : last;
            for (int py = 0; py < parent.height && 2 * py < band.height; ++py) {
                const int y0 = 2 * py;
                const int y1 = py + 1 < parent.height ? std::min(y0 + 2, band.height) : band.height;
                const int16_t* c = plane + at(y0);
                uint16_t* slot = descendant + at(y0);
                uint16_t* p = descendant + static_cast<size_t>(parent.row + py) * width_ + parent.column;
                if (y1 - y0 == 2) {
                    // At the finest level, whole pairs straight into the parents.
                    if (leaves && pairs == parent.width) {
                        LeafQuadsInto(p, c, width_, parent.width, v);
                        continue;
                    }
                    (leaves ? MagnitudeRowPair<true> : MagnitudeRowPair<false>)(v, c, slot, width_, band.width);
                } else {
                    (leaves ? MagnitudeRow<true, false> : MagnitudeRow<false, false>)(v, c, slot, band.width);
                    for (int y = y0 + 1; y < y1; ++y)
                        (leaves ? MagnitudeRow<true, true> : MagnitudeRow<false, true>)(v, plane + at(y),
                                                                                        descendant + at(y), band.width);
                }
                // The last parent takes the children beyond its pair.
                OrPairsInto(p, v, pairs);
                for (int x = 2 * pairs; x < band.width; ++x)
                    p[last] = static_cast<uint16_t>(p[last] | v[x]);
            }
        }
    top |= highHigh >> 1;
    planes_ = BitLength(top);

    complete_ = 0;
    bits_ = 0;
    used_ = 0;
    phase_ = Phase::Header;
    cursor_ = 0;
    pass_ = 0;
    kept_ = 0;
    lsp_.clear();
    lip_.clear();
    lis_.clear();
    lisKept_.clear();
    changes_.clear();
}

void CPlaneEncoder::EndPass() {
    thresholds_.EndPass();
    if (pass_++ == 0) {
        const int8_t* childCount = tree_.ChildCounts();
        for (int i = 0; i < tree_.HighHighRoots(); ++i) {
            const int32_t node = tree_.FirstRoots() + i;
            lip_.push_back(node);
            if (childCount[node] > 0)
                lis_.push_back({node, false});
        }
    }
}

// Codes until `words` complete words exist or the plane is done, pausing
// only between two list entries. An entry writes less than one word, so the
// stream never goes past `words` complete words and a slot beyond them.
void CPlaneEncoder::Run(size_t words) {
    if (words_.size() <= words)
        words_.resize(std::max(words + 1, 2 * words_.size()));
    const CSpatialTree::Node* nodes = tree_.Nodes().data();
    const uint8_t* weight = tree_.Weights();
    const int8_t* childCount = tree_.ChildCounts();
    uint32_t* const stop = words_.data() + words;
    BitSink w{bits_, used_, words_.data() + complete_};
    while (phase_ != Phase::Done && w.out < stop) {
        switch (phase_) {
        case Phase::Header:
            w.Put(static_cast<uint32_t>(lowBits_), 8);
            phase_ = lowBand_.empty() ? Phase::PlaneCount : Phase::LowBand;
            cursor_ = 0;
            break;
        case Phase::LowBand:
            while (cursor_ < lowBand_.size() && w.out < stop) {
                const size_t at = cursor_++;
                const int u = lowBand_[at];
                w.Put(u < 0 ? 1u : 0u, 1);
                w.Put(static_cast<uint32_t>(u < 0 ? -u : u), lowBits_);
                const int32_t y = static_cast<int32_t>(at / static_cast<size_t>(llWidth_));
                const int32_t x = static_cast<int32_t>(at % static_cast<size_t>(llWidth_));
                Record(w, y * width_ + x, u + dcOffset_, true);
            }
            if (cursor_ == lowBand_.size())
                phase_ = Phase::PlaneCount;
            break;
        case Phase::PlaneCount:
            w.Put(static_cast<uint32_t>(planes_), 8);
            if (planes_ == 0) {
                phase_ = Phase::Done;
                break;
            }
            thresholds_.Set(1 << (planes_ - 1), levels_);
            for (int i = 0; i < tree_.FirstRoots(); ++i) {
                lip_.push_back(i);
                if (childCount[i] > 0)
                    lis_.push_back({i, false});
            }
            phase_ = Phase::Lsp;
            cursor_ = 0;
            break;
        case Phase::Lsp: {
            // Refinement: one bit per significant coefficient. The entries
            // kept are moved up in place.
            SignificantEntry* const lsp = lsp_.data();
            size_t i = cursor_, kept = kept_;
            for (const size_t n = lsp_.size(); i < n && w.out < stop; ++i) {
                const SignificantEntry e = lsp[i];
                const int t = thresholds_[e.weight];
                const bool bit = (e.magnitude & t) != 0;
                w.Put(bit ? 1u : 0u, 1);
                if (bit)
                    Record(w, e.index, e.negative ? -t : t, false);
                lsp[kept] = e;
                kept += t > 1;
            }
            cursor_ = i;
            kept_ = kept;
            if (i == lsp_.size()) {
                lsp_.resize(kept);
                phase_ = Phase::Lip;
                cursor_ = 0;
                kept_ = 0;
            }
            break;
        }
        case Phase::Lip: {
            // The entries still insignificant are moved up in place.
            int32_t* const lip = lip_.data();
            size_t i = cursor_, kept = kept_;
            for (const size_t end = lip_.size(); i < end && w.out < stop; ++i) {
                const int32_t n = lip[i];
                const int t = thresholds_[weight[n]];
                const int32_t index = index_[n];
                const int16_t c = plane_[index];
                if (AtLeast(c, t)) {
                    const bool negative = c < 0;
                    w.Put(negative ? 3u : 2u, 2);  // significant, then the sign
                    Record(w, index, negative ? -t : t, true);
                    if (t > 1)
                        lsp_.push_back({index, LimitedMagnitude(c), weight[n], negative});
                } else {
                    w.Put(0, 1);
                    lip[kept] = n;
                    kept += t > 1;
                }
            }
            cursor_ = i;
            kept_ = kept;
            if (i == lip_.size()) {
                lip_.resize(kept);
                phase_ = Phase::Lis;
                cursor_ = 0;
                kept_ = 0;
            }
            break;
        }
        case Phase::Lis:
            {
                // Coding a set may append to lis_: its size is read again
                // once the entries known are coded.
                size_t i = cursor_, end = lis_.size();
                while (w.out < stop) {
                    if (i == end && (end = lis_.size()) == i)
                        break;
                    CodeSet(nodes, lis_[i++], w);
                }
                cursor_ = i;
            }
            if (cursor_ == lis_.size()) {
                lis_.swap(lisKept_);
                lisKept_.clear();
                EndPass();
                phase_ = lsp_.empty() && lip_.empty() && lis_.empty() ? Phase::Done : Phase::Lsp;
                cursor_ = 0;
            }
            break;
        case Phase::Done:
            break;
        }
    }
    bits_ = w.bits;
    used_ = w.used;
    complete_ = static_cast<size_t>(w.out - words_.data());
}

// One entry of the list of insignificant sets.
[[gnu::always_inline]] inline void CPlaneEncoder::CodeSet(const CSpatialTree::Node* nodes, SetEntry e, BitSink& w) {
    const CSpatialTree::Node& node = nodes[e.node];
    const int t = thresholds_[node.weight];
    const int tc = thresholds_[node.weight + 1];
    const int32_t first = node.firstChild;
    if (!e.typeB) {
        if (Descendant(e.node) >= t) {
            w.Put(1, 1);
            // The children against the next level's threshold: significance
            // and sign bits, or for four children with exactly one
            // significant, 1, its number (3 - k in two bits) and its sign.
            unsigned significant = 0, negative = 0;
            int16_t value[9];
            // Unrolled for the usual four children.
            auto scan = [&](int count) {
                for (int k = 0; k < count; ++k) {
                    const int16_t c = plane_[index_[first + k]];
                    value[k] = c;
                    significant |= static_cast<unsigned>(AtLeast(c, tc)) << k;
                    negative |= static_cast<unsigned>(c < 0) << k;
                }
            };
            if (node.childCount == 4)
                scan(4);
            else
                scan(node.childCount);
            // A decoder applies a four-child group once all of it is read,
            // other children one by one.
            auto recordChild = [&](int k) {
                Record(w, index_[first + k], (negative >> k) & 1 ? -tc : tc, true);
            };
            if (node.childCount == 4) {
                const GroupCode code = kGroupCodes[significant | (negative & significant) << 4];
                w.Put(code.value, code.length);
                for (unsigned b = significant; b != 0; b &= b - 1)
                    recordChild(std::countr_zero(b));
            } else {
                for (int k = 0; k < node.childCount; ++k) {
                    if ((significant >> k) & 1) {
                        w.Put(2u | ((negative >> k) & 1), 2);
                        recordChild(k);
                    } else {
                        w.Put(0, 1);
                    }
                }
            }
            if (tc > 1) {
                const uint8_t* weight = tree_.Weights();
                for (unsigned b = significant; b != 0; b &= b - 1) {
                    const int k = std::countr_zero(b);
                    lsp_.push_back(
                        {index_[first + k], LimitedMagnitude(value[k]), weight[first + k], ((negative >> k) & 1) != 0});
                }
                const unsigned all = (1u << node.childCount) - 1;
                for (unsigned b = all & ~significant; b != 0; b &= b - 1)
                    lip_.push_back(first + std::countr_zero(b));
            }
            lis_.push_back({e.node, true});
            return;
        }
        w.Put(0, 1);
    } else {
        auto most = [&](int count) {
            uint16_t m = 0;
            for (int k = 0; k < count; ++k)
                m = std::max(m, Descendant(first + k));
            return m;
        };
        const bool significant = (node.childCount == 4 ? most(4) : most(node.childCount)) >= tc;
        w.Put(significant ? 1u : 0u, 1);
        if (significant) {
            // Only nodes with children are listed as sets (one without
            // would code nothing).
            for (int k = 0; k < node.childCount; ++k)
                if (nodes[first + k].childCount > 0)
                    lis_.push_back({first + k, false});
            return;
        }
    }
    if (t > 1) {
        lisKept_.push_back(e);
    } else {
        for (int k = 0; k < node.childCount; ++k)
            if (nodes[first + k].childCount > 0)
                lisKept_.push_back({first + k, e.typeB});
    }
}

void CPlaneEncoder::Reconstruct(size_t words, int16_t* plane, std::vector<int32_t>& touched) const {
    const uint64_t bits = 32 * uint64_t{words};
    for (const Change& c : changes_) {
        if (c.bitEnd > bits)
            break;
        plane[c.index] = static_cast<int16_t>(plane[c.index] + c.value);
        if (c.set)
            touched.push_back(c.index);
    }
}

// --------------------------------------------------------- coefficient coder

CCoefficientCoder::CCoefficientCoder(int width, int height)
    : width_(width),
      layout_(width, height),
      tree_(layout_, width),
      encoders_{CPlaneEncoder(tree_, layout_, width, 128), CPlaneEncoder(tree_, layout_, width, 0),
                CPlaneEncoder(tree_, layout_, width, 0)} {}

int CCoefficientCoder::Encode(const int16_t* const planes[3], uint8_t* output, size_t capacity, size_t budget) {
    encodedWords_ = {0, 0, 0};
    if (!planes || !planes[0] || !planes[1] || !planes[2] || !output)
        return -1;
    // Two-byte count fields hold at most 0x7FFF words in all.
    size_t limit = std::min({budget, capacity, size_t{12} + 4 * size_t{0x7FFF}});
    if (limit < 6)
        return -1;
    const size_t quota = limit >= 12 ? (limit - 12) / 4 : 0;
    for (int s = 0; s < 3; ++s)
        encoders_[s].Begin(planes[s]);
    // The streams' word counts are the encoder's: flat chroma (its top bit
    // plane at least kFlatChromaPlanes below luma's) stops at
    // kFlatChromaPercent of the words each and hands the rest to luma.
    const bool flatChroma = std::max(encoders_[1].PlaneCount(), encoders_[2].PlaneCount()) + kFlatChromaPlanes <=
                            encoders_[0].PlaneCount();
    const size_t chromaCap = flatChroma ? quota * kFlatChromaPercent / 100 : SIZE_MAX;

    const size_t roundWords[3] = {kWordsY, kWordsChroma, kWordsChroma};
    size_t position[3] = {0, 0, 0};
    size_t emitted = 0;
    uint8_t* words = output + 6;
    // Whether stream s has its next word in round r: each round takes at most
    // one writer buffer per stream, whole words from a full writer and the
    // begun words of a finished one. The encoder codes `ahead` words at once,
    // as many as will surely be taken if they exist.
    auto available = [&](int s, size_t round, size_t ahead) {
        const size_t p = position[s];
        const size_t end = (round + 1) * roundWords[s];
        if (p >= end || (s > 0 && p >= chromaCap))
            return false;
        CPlaneEncoder& e = encoders_[s];
        e.RunUntil(p + std::min(ahead, end - p));
        return p < e.CompleteWords() || (e.Finished() && p < e.BegunWords());
    };
    auto emit = [&](int s) {
        const uint32_t w = encoders_[s].Word(position[s]++);
        for (int i = 0; i < 4; ++i)
            *words++ = static_cast<uint8_t>(w >> (8 * i));
        ++emitted;
    };
    for (size_t round = 0; emitted < quota; ++round) {
        for (;;) {
            int run = 0;
            while (run < kRunLength && emitted < quota &&
                   available(0, round, std::min(static_cast<size_t>(kRunLength - run), quota - emitted))) {
                emit(0);
                ++run;
            }
            const bool cb = emitted < quota && available(1, round, 1);
            if (cb)
                emit(1);
            const bool cr = emitted < quota && available(2, round, 1);
            if (cr)
                emit(2);
            if (!cr && run < kRunLength && !cb)
                break;
        }
        bool more = false;
        for (int s = 0; s < 3; ++s)
            more = more || !((encoders_[s].Finished() && position[s] >= encoders_[s].BegunWords()) ||
                             (s > 0 && position[s] >= chromaCap));
        if (!more)
            break;
    }
    for (int s = 0; s < 3; ++s) {
        output[2 * s] = static_cast<uint8_t>(0x80 | (position[s] >> 8));
        output[2 * s + 1] = static_cast<uint8_t>(position[s] & 0xFF);
        encodedWords_[static_cast<size_t>(s)] = position[s];
    }
    return static_cast<int>(6 + 4 * emitted);
}

void CCoefficientCoder::ReconstructEncoded(int16_t* const planes[3]) {
    for (size_t s = 0; s < 3; ++s) {
        touched_[s].clear();
        encoders_[s].Reconstruct(encodedWords_[s], planes[s], touched_[s]);
    }
}

std::vector<int> CCoefficientCoder::Schedule(const uint64_t counts[3], size_t words) {
    std::vector<int> order;
    order.reserve(words);
    uint64_t left[3] = {counts[0], counts[1], counts[2]};
    int state = kRunLength + 2;
    while (order.size() < words) {
        if (state >= 3) {
            if (left[0] == 0) {
                state = 2;
                continue;
            }
            --left[0];
            order.push_back(0);
            --state;
        } else if (state == 2) {
            state = 1;
            if (left[1] > 0) {
                --left[1];
                order.push_back(1);
            }
        } else {
            if (left[2] > 0) {
                --left[2];
                order.push_back(2);
                state = kRunLength + 2;
            } else if (left[0] > 0) {
                state = kRunLength + 2;
            } else if (left[1] > 0) {
                state = 2;
            } else {
                break;
            }
        }
    }
    return order;
}

bool CCoefficientCoder::Decode(int16_t* const planes[3], const uint8_t* input, size_t length) {
    for (auto& t : touched_)
        t.clear();
    if (!planes || !planes[0] || !planes[1] || !planes[2] || !input || length == 0)
        return false;
    uint64_t counts[3];
    size_t pos = 0;
    for (int s = 0; s < 3; ++s) {
        if (pos >= length)
            return false;
        if (input[pos] & 0x80) {
            if (pos + 2 > length)
                return false;
            counts[s] = (static_cast<uint64_t>(input[pos] & 0x7F) << 8) | input[pos + 1];
            pos += 2;
        } else {
            if (pos + 4 > length)
                return false;
            counts[s] = static_cast<uint64_t>(input[pos]) | static_cast<uint64_t>(input[pos + 1]) << 8 |
                        static_cast<uint64_t>(input[pos + 2]) << 16 | static_cast<uint64_t>(input[pos + 3]) << 24;
            pos += 4;
        }
    }
    if (counts[0] == 0 && counts[1] == 0 && counts[2] == 0)
        return false;
    // The word area is the input minus 12 bytes, whatever the count fields
    // took, capped by the counts.
    uint64_t area = length > 12 ? length - 12 : 0;
    area = std::min(area, 4 * (counts[0] + counts[1] + counts[2]));
    const size_t words = static_cast<size_t>(area / 4);
    const std::vector<int> order = Schedule(counts, words);
    for (auto& w : streamWords_)
        w.clear();
    const uint8_t* p = input + pos;
    for (int s : order) {
        streamWords_[static_cast<size_t>(s)].push_back(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                                       static_cast<uint32_t>(p[2]) << 16 |
                                                       static_cast<uint32_t>(p[3]) << 24);
        p += 4;
    }
    DecodePlane(streamWords_[0], planes[0], 128, touched_[0]);
    DecodePlane(streamWords_[1], planes[1], 0, touched_[1]);
    DecodePlane(streamWords_[2], planes[2], 0, touched_[2]);
    return true;
}

namespace {

// Reads a plane's words from bit 31 down through a 64-bit cache. Fill
// makes at least 33 bits readable (a set entry reads at most 19, a low band
// value 17); past the end it reads 0, and Left turns negative once a read
// went beyond the words, so that the decoder stops before applying it.
class WordBits {
public:
    explicit WordBits(const std::vector<uint32_t>& words) : next_(words.data()), end_(words.data() + words.size()) {}
    void Fill() {
        while (available_ <= 32) {
            uint64_t word = 0;
            if (next_ != end_)
                word = *next_++;
            else
                padding_ += 32;
            cache_ |= word << (32 - available_);
            available_ += 32;
        }
    }
    // count: 1 to 17, within what the last Fill made readable.
    uint32_t Peek(int count) const { return static_cast<uint32_t>(cache_ >> (64 - count)); }
    void Skip(int count) {
        cache_ <<= count;
        available_ -= count;
    }
    uint32_t Bits(int count) {
        const uint32_t value = Peek(count);
        Skip(count);
        return value;
    }
    int Bit() { return static_cast<int>(Bits(1)); }
    // Bits of the words not read yet: negative once a read went beyond them.
    int64_t Left() const { return available_ - padding_ + int64_t{32} * (end_ - next_); }
    // How many entries of at most `bits` bits each surely lie within the words.
    size_t Safe(int bits) const {
        const int64_t left = Left();
        return left > 0 ? static_cast<size_t>(left / bits) : 0;
    }

private:
    const uint32_t* next_;
    const uint32_t* end_;
    uint64_t cache_ = 0;  // the next bits from bit 63 down
    int available_ = 0;
    int64_t padding_ = 0;  // zero bits read into the cache past the end
};

// The most bits one entry of the list of insignificant sets reads: its
// significance bit and two for each of up to nine children; so it adds at
// most nine entries to any list.
constexpr int kMaxSetBits = 19;
constexpr size_t kMaxSetAdds = 9;
// Set entries read between two checks of the lists' room.
constexpr size_t kSetRun = 64;

// A four-child group by its first nine bits: which children are significant
// (bits 0-3), their signs (4-7) and the group's length in bits (8-11).
struct GroupDecodes {
    std::array<uint16_t, 512> code{};
    constexpr GroupDecodes() {
        for (unsigned p = 0; p < 512; ++p) {
            auto bit = [p](int i) { return (p >> (8 - i)) & 1u; };
            unsigned sig = 0, neg = 0, length = 1;
            if (bit(0)) {
                const unsigned only = 3 - (bit(1) << 1 | bit(2));
                sig = 1u << only;
                neg = bit(3) << only;
                length = 4;
            } else {
                for (unsigned k = 0; k < 4; ++k) {
                    const unsigned s = bit(static_cast<int>(length++));
                    sig |= s << k;
                    if (s)
                        neg |= bit(static_cast<int>(length++)) << k;
                }
            }
            code[p] = static_cast<uint16_t>(sig | neg << 4 | length << 8);
        }
    }
};
constexpr GroupDecodes kGroupDecodes;

// The decoder keeps each list in a vector used as storage, its end apart:
// room for `more` entries after `end`; returns the end, moved with the
// storage.
template <class T>
T* Room(std::vector<T>& storage, T* end, size_t more) {
    const size_t used = static_cast<size_t>(end - storage.data());
    if (storage.size() < used + more)
        storage.resize(std::max(2 * storage.size(), used + more));
    return storage.data() + used;
}

}  // namespace

void CCoefficientCoder::DecodePlane(const std::vector<uint32_t>& words, int16_t* plane, int dcOffset,
                                    std::vector<int32_t>& touched) {
    // Touched (empty: Decode clears it) is filled as storage too, and cut
    // to what was written.
    int32_t* touchedEnd = touched.data();
    auto decode = [&] {
        WordBits in(words);
        const int llWidth = layout_.LowBandWidth();
        const int llHeight = layout_.LowBandHeight();
        in.Fill();
        const int lowBits = static_cast<int>(in.Bits(8));
        if (in.Left() < 0 || lowBits > 16)
            return;
        touchedEnd = Room(touched, touchedEnd, static_cast<size_t>(llWidth) * llHeight);
        for (int y = 0; y < llHeight; ++y)
            for (int x = 0; x < llWidth; ++x) {
                in.Fill();
                const int negative = in.Bit();
                const int magnitude = lowBits > 0 ? static_cast<int>(in.Bits(lowBits)) : 0;
                if (in.Left() < 0)
                    return;
                plane[static_cast<size_t>(y) * width_ + x] =
                    static_cast<int16_t>(negative ? dcOffset - magnitude : dcOffset + magnitude);
                *touchedEnd++ = y * width_ + x;
            }
        in.Fill();
        const int planeCount = static_cast<int>(in.Bits(8));
        if (in.Left() < 0 || planeCount == 0 || planeCount > 15)
            return;

        // The significant and insignificant coefficients by position and
        // weight level; the sets by tree node.
        const int32_t* index = tree_.Indices();
        const uint8_t* weight = tree_.Weights();
        const int8_t* childCount = tree_.ChildCounts();
        const CSpatialTree::Node* nodes = tree_.Nodes().data();
        CLevelThresholds thresholds;
        thresholds.Set(1 << (planeCount - 1), layout_.Levels());
        Coefficient* lspEnd = lsp_.data();
        Coefficient* lipEnd = lip_.data();
        SetEntry* lisEnd = lis_.data();
        SetEntry* lisKeptEnd = lisKept_.data();
        // Lists the roots (the first or the high-high ones) from `begin`.
        auto addRoots = [&](int32_t begin, int32_t count) {
            lipEnd = Room(lip_, lipEnd, static_cast<size_t>(count));
            lisEnd = Room(lis_, lisEnd, static_cast<size_t>(count));
            for (int32_t node = begin; node < begin + count; ++node) {
                *lipEnd++ = {index[node], weight[node]};
                if (childCount[node] > 0)
                    *lisEnd++ = {node, false};
            }
        };
        addRoots(0, tree_.FirstRoots());

        // One entry of the list of insignificant sets. Unchecked, its bits
        // lie within the words; checked, it stops (false) where they end.
        auto set = [&](const SetEntry e, auto checked) {
            constexpr bool kChecked = decltype(checked)::value;
            const CSpatialTree::Node node = nodes[e.node];
            if (node.childCount == 0)
                return true;
            const int t = thresholds[node.weight];
            const int tc = thresholds[node.weight + 1];
            const int32_t first = node.firstChild;
            const int significant = in.Bit();
            if constexpr (kChecked)
                if (in.Left() < 0)
                    return false;
            if (significant && !e.typeB) {
                // The children against the next level's threshold, applied
                // as far as their bits are complete; a four-child group
                // that is cut applies none of them. Each child joins the
                // significant or the insignificant list.
                auto apply = [&](unsigned sig, unsigned neg, int complete) {
                    for (int k = 0; k < complete; ++k) {
                        const Coefficient child{index[first + k], weight[first + k]};
                        const unsigned s = sig >> k & 1;
                        if (s) {
                            plane[child.index] = static_cast<int16_t>(neg >> k & 1 ? -tc : tc);
                            *touchedEnd++ = child.index;
                        }
                        if (tc > 1)
                            *(s ? lspEnd++ : lipEnd++) = child;
                    }
                };
                const int children = node.childCount;
                if (children == 4) {
                    const unsigned code = kGroupDecodes.code[in.Peek(9)];
                    in.Skip(static_cast<int>(code >> 8));
                    if constexpr (kChecked)
                        if (in.Left() < 0)
                            return false;
                    apply(code & 15, code >> 4 & 15, 4);
                } else {
                    unsigned sig = 0, neg = 0;
                    int complete = 0;
                    for (; complete < children; ++complete) {
                        const unsigned s = static_cast<unsigned>(in.Bit());
                        const unsigned n = s ? static_cast<unsigned>(in.Bit()) : 0u;
                        if constexpr (kChecked)
                            if (in.Left() < 0)
                                break;
                        sig |= s << complete;
                        neg |= n << complete;
                    }
                    apply(sig, neg, complete);
                    if (complete < children)
                        return false;
                }
                *lisEnd++ = {e.node, true};
            } else if (significant) {
                // Unrolled for the usual four children.
                auto list = [&](int children) {
                    for (int k = 0; k < children; ++k)
                        lisEnd[k] = {first + k, false};
                    lisEnd += children;
                };
                if (node.childCount == 4)
                    list(4);
                else
                    list(node.childCount);
            } else if (t > 1) {
                *lisKeptEnd++ = e;
            } else {
                for (int k = 0; k < node.childCount; ++k)
                    if (childCount[first + k] > 0)
                        *lisKeptEnd++ = {first + k, e.typeB};
            }
            return true;
        };

        for (int pass = 0;; ++pass) {
            // Refinement: one bit each, up to 32 from one Fill; the entries
            // kept are moved up in place.
            const Coefficient* const lsp = lsp_.data();
            const size_t lspCount = static_cast<size_t>(lspEnd - lsp);
            lspEnd = lsp_.data();
            for (size_t i = 0; i < lspCount;) {
                const size_t run = std::min({lspCount - i, in.Safe(1), size_t{32}});
                if (run == 0)
                    return;
                in.Fill();
                for (const size_t stop = i + run; i < stop; ++i) {
                    const Coefficient c = lsp[i];
                    const int t = thresholds[c.weight];
                    if (in.Bit()) {
                        int16_t& v = plane[c.index];
                        v = static_cast<int16_t>(v <= 0 ? v - t : v + t);
                    }
                    *lspEnd = c;
                    lspEnd += t > 1;
                }
            }
            // One or two bits each, up to 16 entries from one Fill; the
            // entries still insignificant are moved up in place.
            const Coefficient* const lip = lip_.data();
            const size_t lipCount = static_cast<size_t>(lipEnd - lip);
            lspEnd = Room(lsp_, lspEnd, lipCount);
            touchedEnd = Room(touched, touchedEnd, lipCount);
            lipEnd = lip_.data();
            auto insignificant = [&](const Coefficient c, auto checked) {
                const int t = thresholds[c.weight];
                const int significant = in.Bit();
                const int negative = significant ? in.Bit() : 0;
                if constexpr (decltype(checked)::value)
                    if (in.Left() < 0)
                        return false;
                if (significant) {
                    plane[c.index] = static_cast<int16_t>(negative ? -t : t);
                    *touchedEnd++ = c.index;
                    *lspEnd = c;
                    lspEnd += t > 1;
                } else {
                    *lipEnd = c;
                    lipEnd += t > 1;
                }
                return true;
            };
            for (size_t i = 0; i < lipCount;) {
                const size_t run = std::min({lipCount - i, in.Safe(2), size_t{16}});
                in.Fill();
                if (run == 0) {
                    if (!insignificant(lip[i++], std::true_type{}))
                        return;
                    continue;
                }
                for (const size_t stop = i + run; i < stop; ++i)
                    insignificant(lip[i], std::false_type{});
            }
            // The list grows while it is read; room is made per run.
            for (size_t i = 0; i < static_cast<size_t>(lisEnd - lis_.data());) {
                const size_t left = static_cast<size_t>(lisEnd - lis_.data()) - i;
                const size_t run = std::min({left, in.Safe(kMaxSetBits), kSetRun});
                const size_t room = kMaxSetAdds * std::max(run, size_t{1});
                lspEnd = Room(lsp_, lspEnd, room);
                lipEnd = Room(lip_, lipEnd, room);
                lisEnd = Room(lis_, lisEnd, room);
                lisKeptEnd = Room(lisKept_, lisKeptEnd, room);
                touchedEnd = Room(touched, touchedEnd, room);
                const SetEntry* const lis = lis_.data();
                if (run == 0) {
                    in.Fill();
                    if (!set(lis[i++], std::true_type{}))
                        return;
                    continue;
                }
                for (const size_t stop = i + run; i < stop; ++i) {
                    in.Fill();
                    set(lis[i], std::false_type{});
                }
            }
            lis_.swap(lisKept_);
            lisEnd = lisKeptEnd;
            lisKeptEnd = lisKept_.data();
            thresholds.EndPass();
            if (pass == 0)
                addRoots(tree_.FirstRoots(), tree_.HighHighRoots());
            if (lspEnd == lsp_.data() && lipEnd == lip_.data() && lisEnd == lis_.data())
                return;
        }
    };
    decode();
    touched.resize(static_cast<size_t>(touchedEnd - touched.data()));
}

}  // namespace lmvideo
