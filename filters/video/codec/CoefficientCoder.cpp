#include "codec/CoefficientCoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lmvideo {

// ------------------------------------------------------------- spatial trees

namespace {

enum BandKind { kHL = 0, kLH = 1, kHH = 2 };

struct BandGeometry {
    int column = 0;  // offset of the band in the plane
    int row = 0;
    int width = 0;
    int height = 0;
};

BandGeometry BandAt(const CSubbandLayout& layout, int kind, int level) {
    const SubbandLevel& l = layout.Level(level);
    switch (kind) {
    case kHL:
        return {l.lowWidth, 0, l.highWidth, l.lowHeight};
    case kLH:
        return {0, l.lowHeight, l.lowWidth, l.highHeight};
    default:
        return {l.lowWidth, l.lowHeight, l.highWidth, l.highHeight};
    }
}

// Child positions along one dimension: {2p, 2p + 1} inside the band, and from
// 2p to the finer band's last position for the band's last position.
int ChildSpan(int p, int last, int finerLast, int* out) {
    int first = 2 * p;
    int end = p < last ? std::min(2 * p + 1, finerLast) : finerLast;
    int n = 0;
    for (int q = first; q <= end && n < 3; ++q)
        out[n++] = q;
    return n;
}

}  // namespace

CSpatialTree::CSpatialTree(const CSubbandLayout& layout, int width) {
    const int levels = layout.Levels();
    if (levels == 0)
        return;
    struct Pending {
        int kind;
        int level;
        int x;
        int y;
    };
    std::vector<Pending> pending;
    const SubbandLevel& top = layout.Level(0);
    for (int y = 0; y < top.lowHeight; ++y)
        for (int x = 0; x < top.highWidth; ++x)
            pending.push_back({kHL, 0, x, y});
    for (int y = 0; y < top.highHeight; ++y)
        for (int x = 0; x < top.lowWidth; ++x)
            pending.push_back({kLH, 0, x, y});
    firstRoots_ = static_cast<int>(pending.size());
    for (int y = 0; y < top.highHeight; ++y)
        for (int x = 0; x < top.highWidth; ++x)
            pending.push_back({kHH, 0, x, y});
    highHighRoots_ = static_cast<int>(pending.size()) - firstRoots_;

    size_t total = 0;
    for (int d = 0; d < levels; ++d) {
        const SubbandLevel& l = layout.Level(d);
        total += static_cast<size_t>(l.lowWidth + l.highWidth) * (l.lowHeight + l.highHeight) -
                 static_cast<size_t>(l.lowWidth) * l.lowHeight;
    }
    pending.reserve(total);
    nodes_.resize(total);

    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending p = pending[i];
        const BandGeometry band = BandAt(layout, p.kind, p.level);
        Node& node = nodes_[i];
        node.index = (band.row + p.y) * width + band.column + p.x;
        node.weight = static_cast<uint8_t>(p.level + (p.kind == kHH ? 1 : 0));
        node.firstChild = static_cast<int32_t>(pending.size());
        if (p.level + 1 >= levels)
            continue;
        const BandGeometry finer = BandAt(layout, p.kind, p.level + 1);
        int cols[3], rows[3];
        const int nc = ChildSpan(p.x, band.width - 1, finer.width - 1, cols);
        const int nr = ChildSpan(p.y, band.height - 1, finer.height - 1, rows);
        // A parent in the last column but not the last row lists its children
        // column by column; every other parent row by row.
        if (p.x == band.width - 1 && p.y < band.height - 1) {
            for (int c = 0; c < nc; ++c)
                for (int r = 0; r < nr; ++r)
                    pending.push_back({p.kind, p.level + 1, cols[c], rows[r]});
        } else {
            for (int r = 0; r < nr; ++r)
                for (int c = 0; c < nc; ++c)
                    pending.push_back({p.kind, p.level + 1, cols[c], rows[r]});
        }
        node.childCount = static_cast<int8_t>(nc * nr);
    }
    nodes_.resize(pending.size());
    indices_.resize(nodes_.size());
    childCounts_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        indices_[i] = nodes_[i].index;
        childCounts_[i] = nodes_[i].childCount;
    }
}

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
    // decodes never holds them.
    const size_t nodes = tree_.Nodes().size();
    const size_t positions = static_cast<size_t>(width_) * (layout_.Levels() > 0
                                 ? layout_.Level(layout_.Levels() - 1).lowHeight + layout_.Level(layout_.Levels() - 1).highHeight
                                 : 0);
    if (magnitude_.size() != positions) {
        magnitude_.resize(positions);
        descendant_.resize(positions);
        lowBand_.resize(static_cast<size_t>(llWidth_) * llHeight_);
        lsp_.reserve(nodes);
        lspKept_.reserve(nodes);
        lip_.reserve(nodes);
        lipKept_.reserve(nodes);
        lis_.reserve(nodes);
        lisKept_.reserve(nodes);
    }
    int maxLow = 0;
    for (int y = 0; y < llHeight_; ++y)
        for (int x = 0; x < llWidth_; ++x) {
            const int u = plane[static_cast<size_t>(y) * width_ + x] - dcOffset_;
            lowBand_[static_cast<size_t>(y) * llWidth_ + x] = u;
            maxLow = std::max(maxLow, u < 0 ? -u : u);
        }
    lowBits_ = BitLength(static_cast<uint32_t>(maxLow));

    // Per coefficient position, band by band from the finest level up:
    // D = (OR of the children's v) >> 1 and v = |c| OR D, each v ORed into
    // its parent's slot (a child's parent is (x / 2, y / 2), the band's last
    // column or row taking the children beyond). Raster walks of the planes.
    plane_ = plane;
    index_ = tree_.Indices();
    uint16_t* magnitude = magnitude_.data();
    uint16_t* descendant = descendant_.data();  // the children's OR until its level is walked
    std::fill(descendant_.begin(), descendant_.end(), uint16_t{0});
    const int levels = layout_.Levels();
    unsigned top = 0, highHigh = 0;
    for (int kind = 0; kind < 3; ++kind)
        for (int d = levels - 1; d >= 0; --d) {
            const BandGeometry band = BandAt(layout_, kind, d);
            const BandGeometry parent = d > 0 ? BandAt(layout_, kind, d - 1) : BandGeometry{};
            for (int y = 0; y < band.height; ++y) {
                const size_t row = static_cast<size_t>(band.row + y) * width_ + band.column;
                const size_t parentRow =
                    d > 0 ? static_cast<size_t>(parent.row + std::min(y >> 1, parent.height - 1)) * width_ + parent.column
                          : 0;
                for (int x = 0; x < band.width; ++x) {
                    const size_t at = row + x;
                    const int c = plane[at];
                    const unsigned m = static_cast<unsigned>(std::min(c < 0 ? -c : c, 0x7FFF));
                    const unsigned dn = d + 1 < levels ? descendant[at] >> 1 : 0;
                    const unsigned v = m | dn;
                    magnitude[at] = static_cast<uint16_t>(m);
                    descendant[at] = static_cast<uint16_t>(dn);
                    if (d > 0) {
                        uint16_t& slot = descendant[parentRow + std::min(x >> 1, parent.width - 1)];
                        slot = static_cast<uint16_t>(slot | v);
                    } else if (kind == kHH) {
                        highHigh |= v;
                    } else {
                        top |= v;
                    }
                }
            }
        }
    top |= highHigh >> 1;
    planes_ = BitLength(top);

    words_.clear();
    current_ = 0;
    used_ = 0;
    phase_ = Phase::Header;
    cursor_ = 0;
    pass_ = 0;
    lsp_.clear();
    lspKept_.clear();
    lip_.clear();
    lipKept_.clear();
    lis_.clear();
    lisKept_.clear();
}

void CPlaneEncoder::PutBit(int bit) {
    if (bit)
        current_ |= 0x80000000u >> used_;
    if (++used_ == 32) {
        words_.push_back(current_);
        current_ = 0;
        used_ = 0;
    }
}

void CPlaneEncoder::PutBits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        PutBit((value >> i) & 1);
}

void CPlaneEncoder::RunUntil(size_t words) {
    while (phase_ != Phase::Done && words_.size() < words)
        Step();
}

// Codes a child against its threshold: significant children go to the LSP,
// insignificant ones to the LIP, both only while the threshold exceeds 1.
void CPlaneEncoder::CodeChild(int32_t child, int threshold) {
    const bool significant = Magnitude(child) >= threshold;
    if (threshold > 1) {
        if (significant)
            lsp_.push_back({Magnitude(child), tree_.Nodes()[static_cast<size_t>(child)].weight});
        else
            lip_.push_back(child);
    }
}

void CPlaneEncoder::EndPass() {
    thresholds_.EndPass();
    if (pass_++ == 0) {
        const std::vector<CSpatialTree::Node>& nodes = tree_.Nodes();
        for (int i = 0; i < tree_.HighHighRoots(); ++i) {
            const int32_t node = tree_.FirstRoots() + i;
            lip_.push_back(node);
            if (nodes[static_cast<size_t>(node)].childCount > 0)
                lis_.push_back({node, false});
        }
    }
}

void CPlaneEncoder::Step() {
    const std::vector<CSpatialTree::Node>& nodes = tree_.Nodes();
    switch (phase_) {
    case Phase::Header:
        PutBits(static_cast<uint32_t>(lowBits_), 8);
        phase_ = lowBand_.empty() ? Phase::PlaneCount : Phase::LowBand;
        cursor_ = 0;
        break;
    case Phase::LowBand: {
        const int u = lowBand_[cursor_];
        PutBit(u < 0);
        PutBits(static_cast<uint32_t>(u < 0 ? -u : u), lowBits_);
        if (++cursor_ == lowBand_.size())
            phase_ = Phase::PlaneCount;
        break;
    }
    case Phase::PlaneCount:
        PutBits(static_cast<uint32_t>(planes_), 8);
        if (planes_ == 0) {
            phase_ = Phase::Done;
            break;
        }
        thresholds_.Set(1 << (planes_ - 1), levels_);
        for (int i = 0; i < tree_.FirstRoots(); ++i) {
            lip_.push_back(i);
            if (nodes[static_cast<size_t>(i)].childCount > 0)
                lis_.push_back({i, false});
        }
        phase_ = Phase::Lsp;
        cursor_ = 0;
        break;
    case Phase::Lsp:
        if (cursor_ == lsp_.size()) {
            lsp_.swap(lspKept_);
            lspKept_.clear();
            phase_ = Phase::Lip;
            cursor_ = 0;
        } else {
            const SignificantEntry e = lsp_[cursor_++];
            const int t = thresholds_[e.weight];
            PutBit((e.magnitude & t) != 0);
            if (t > 1)
                lspKept_.push_back(e);
        }
        break;
    case Phase::Lip:
        if (cursor_ == lip_.size()) {
            lip_.swap(lipKept_);
            lipKept_.clear();
            phase_ = Phase::Lis;
            cursor_ = 0;
        } else {
            const int32_t n = lip_[cursor_++];
            const int t = thresholds_[nodes[static_cast<size_t>(n)].weight];
            const bool significant = Magnitude(n) >= t;
            PutBit(significant);
            if (significant) {
                PutBit(Negative(n));
                if (t > 1)
                    lsp_.push_back({Magnitude(n), nodes[static_cast<size_t>(n)].weight});
            } else if (t > 1) {
                lipKept_.push_back(n);
            }
        }
        break;
    case Phase::Lis: {
        if (cursor_ == lis_.size()) {
            lis_.swap(lisKept_);
            lisKept_.clear();
            EndPass();
            phase_ = lsp_.empty() && lip_.empty() && lis_.empty() ? Phase::Done : Phase::Lsp;
            cursor_ = 0;
            break;
        }
        const SetEntry e = lis_[cursor_++];
        const CSpatialTree::Node& node = nodes[static_cast<size_t>(e.node)];
        if (node.childCount == 0)
            break;
        const int t = thresholds_[node.weight];
        const int tc = thresholds_[node.weight + 1];
        bool significant;
        if (!e.typeB) {
            significant = Descendant(e.node) >= t;
            PutBit(significant);
            if (significant) {
                const int32_t first = node.firstChild;
                if (node.childCount == 4) {
                    int count = 0, only = 0;
                    for (int k = 0; k < 4; ++k)
                        if (Magnitude(first + k) >= tc) {
                            ++count;
                            only = k;
                        }
                    if (count == 1) {
                        PutBit(1);
                        PutBits(static_cast<uint32_t>(3 - only), 2);
                        PutBit(Negative(first + only));
                    } else {
                        PutBit(0);
                        for (int k = 0; k < 4; ++k) {
                            const bool s = Magnitude(first + k) >= tc;
                            PutBit(s);
                            if (s)
                                PutBit(Negative(first + k));
                        }
                    }
                } else {
                    for (int k = 0; k < node.childCount; ++k) {
                        const bool s = Magnitude(first + k) >= tc;
                        PutBit(s);
                        if (s)
                            PutBit(Negative(first + k));
                    }
                }
                for (int k = 0; k < node.childCount; ++k)
                    CodeChild(first + k, tc);
                lis_.push_back({e.node, true});
                break;
            }
        } else {
            significant = false;
            for (int k = 0; k < node.childCount && !significant; ++k)
                significant = Descendant(node.firstChild + k) >= tc;
            PutBit(significant);
            if (significant) {
                for (int k = 0; k < node.childCount; ++k)
                    lis_.push_back({node.firstChild + k, false});
                break;
            }
        }
        if (t > 1) {
            lisKept_.push_back(e);
        } else {
            for (int k = 0; k < node.childCount; ++k)
                if (nodes[static_cast<size_t>(node.firstChild + k)].childCount > 0)
                    lisKept_.push_back({node.firstChild + k, e.typeB});
        }
        break;
    }
    case Phase::Done:
        break;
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
    // begun words of a finished one.
    auto available = [&](int s, size_t round) {
        const size_t p = position[s];
        if (p >= (round + 1) * roundWords[s] || (s > 0 && p >= chromaCap))
            return false;
        CPlaneEncoder& e = encoders_[s];
        e.RunUntil(p + 1);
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
            while (run < kRunLength && emitted < quota && available(0, round)) {
                emit(0);
                ++run;
            }
            const bool cb = emitted < quota && available(1, round);
            if (cb)
                emit(1);
            const bool cr = emitted < quota && available(2, round);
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
    }
    return static_cast<int>(6 + 4 * emitted);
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
    DecodePlane(streamWords_[0], planes[0], 128);
    DecodePlane(streamWords_[1], planes[1], 0);
    DecodePlane(streamWords_[2], planes[2], 0);
    return true;
}

namespace {

// Reads a plane's words from bit 31 down; past the end it reads 0 and marks
// itself exhausted, and the decoder stops before applying anything read then.
class WordBits {
public:
    explicit WordBits(const std::vector<uint32_t>& words) : words_(words) {}
    int Bit() {
        if (position_ >= words_.size() * 32) {
            exhausted_ = true;
            return 0;
        }
        const int bit = (words_[position_ >> 5] >> (31 - (position_ & 31))) & 1;
        ++position_;
        return bit;
    }
    uint32_t Bits(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 1) | static_cast<uint32_t>(Bit());
        return v;
    }
    bool Exhausted() const { return exhausted_; }

private:
    const std::vector<uint32_t>& words_;
    size_t position_ = 0;
    bool exhausted_ = false;
};

}  // namespace

void CCoefficientCoder::DecodePlane(const std::vector<uint32_t>& words, int16_t* plane, int dcOffset) {
    WordBits in(words);
    const int llWidth = layout_.LowBandWidth();
    const int llHeight = layout_.LowBandHeight();
    const int lowBits = static_cast<int>(in.Bits(8));
    if (in.Exhausted() || lowBits > 16)
        return;
    for (int y = 0; y < llHeight; ++y)
        for (int x = 0; x < llWidth; ++x) {
            const int negative = in.Bit();
            const int magnitude = static_cast<int>(in.Bits(lowBits));
            if (in.Exhausted())
                return;
            plane[static_cast<size_t>(y) * width_ + x] =
                static_cast<int16_t>(negative ? dcOffset - magnitude : dcOffset + magnitude);
        }
    const int planeCount = static_cast<int>(in.Bits(8));
    if (in.Exhausted() || planeCount == 0 || planeCount > 15)
        return;

    const std::vector<CSpatialTree::Node>& nodes = tree_.Nodes();
    auto value = [&](int32_t node) -> int16_t& { return plane[nodes[static_cast<size_t>(node)].index]; };
    CLevelThresholds thresholds;
    thresholds.Set(1 << (planeCount - 1), layout_.Levels());
    struct SetEntry {
        int32_t node;
        bool typeB;
    };
    std::vector<int32_t> lsp, lspKept, lip, lipKept;
    std::vector<SetEntry> lis, lisKept;
    for (int i = 0; i < tree_.FirstRoots(); ++i) {
        lip.push_back(i);
        if (nodes[static_cast<size_t>(i)].childCount > 0)
            lis.push_back({i, false});
    }
    auto placeChild = [&](int32_t child, bool significant, int threshold) {
        if (threshold > 1)
            (significant ? lsp : lip).push_back(child);
    };
    for (int pass = 0;; ++pass) {
        for (int32_t n : lsp) {
            const int t = thresholds[nodes[static_cast<size_t>(n)].weight];
            const int bit = in.Bit();
            if (in.Exhausted())
                return;
            if (bit) {
                int16_t& v = value(n);
                v = static_cast<int16_t>(v <= 0 ? v - t : v + t);
            }
            if (t > 1)
                lspKept.push_back(n);
        }
        lsp.swap(lspKept);
        lspKept.clear();
        for (int32_t n : lip) {
            const int t = thresholds[nodes[static_cast<size_t>(n)].weight];
            const int significant = in.Bit();
            const int negative = significant ? in.Bit() : 0;
            if (in.Exhausted())
                return;
            if (significant) {
                value(n) = static_cast<int16_t>(negative ? -t : t);
                if (t > 1)
                    lsp.push_back(n);
            } else if (t > 1) {
                lipKept.push_back(n);
            }
        }
        lip.swap(lipKept);
        lipKept.clear();
        for (size_t i = 0; i < lis.size(); ++i) {
            const SetEntry e = lis[i];
            const CSpatialTree::Node& node = nodes[static_cast<size_t>(e.node)];
            if (node.childCount == 0)
                continue;
            const int t = thresholds[node.weight];
            const int tc = thresholds[node.weight + 1];
            const int32_t first = node.firstChild;
            const int significant = in.Bit();
            if (in.Exhausted())
                return;
            if (significant && !e.typeB) {
                int sig[9] = {}, neg[9] = {};
                if (node.childCount == 4) {
                    if (in.Bit()) {
                        const int only = 3 - static_cast<int>(in.Bits(2));
                        sig[only] = 1;
                        neg[only] = in.Bit();
                    } else {
                        for (int k = 0; k < 4; ++k) {
                            sig[k] = in.Bit();
                            neg[k] = sig[k] ? in.Bit() : 0;
                        }
                    }
                    if (in.Exhausted())
                        return;
                    for (int k = 0; k < 4; ++k) {
                        if (sig[k])
                            value(first + k) = static_cast<int16_t>(neg[k] ? -tc : tc);
                        placeChild(first + k, sig[k], tc);
                    }
                } else {
                    for (int k = 0; k < node.childCount; ++k) {
                        sig[k] = in.Bit();
                        neg[k] = sig[k] ? in.Bit() : 0;
                        if (in.Exhausted())
                            return;
                        if (sig[k])
                            value(first + k) = static_cast<int16_t>(neg[k] ? -tc : tc);
                        placeChild(first + k, sig[k], tc);
                    }
                }
                lis.push_back({e.node, true});
            } else if (significant) {
                for (int k = 0; k < node.childCount; ++k)
                    lis.push_back({first + k, false});
            } else if (t > 1) {
                lisKept.push_back(e);
            } else {
                for (int k = 0; k < node.childCount; ++k)
                    if (nodes[static_cast<size_t>(first + k)].childCount > 0)
                        lisKept.push_back({first + k, e.typeB});
            }
        }
        lis.swap(lisKept);
        lisKept.clear();
        thresholds.EndPass();
        if (pass == 0)
            for (int i = 0; i < tree_.HighHighRoots(); ++i) {
                const int32_t node = tree_.FirstRoots() + i;
                lip.push_back(node);
                if (nodes[static_cast<size_t>(node)].childCount > 0)
                    lis.push_back({node, false});
            }
        if (lsp.empty() && lip.empty() && lis.empty())
            return;
    }
}

}  // namespace lmvideo
