#pragma once
// The embedded bit-plane coefficient coder: each wavelet plane is coded by a
// resumable encoder into its own stream of 32-bit words (the low-low band as
// plain numbers, then bit-plane passes over spatial orientation trees), and
// the three streams are interleaved 8 Y : 1 Cb : 1 Cr behind three word
// counts. Any prefix of a coded picture decodes.

#include "codec/SpatialTree.h"
#include "codec/Wavelet.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

// |c| limited to 0x7FFF: the magnitudes the coder compares.
inline uint16_t LimitedMagnitude(int16_t c) {
    const int m = c < 0 ? -c : c;
    return static_cast<uint16_t>(m < 0x7FFF ? m : 0x7FFF);
}

// Per-level thresholds of the passes: every finer level weighted by one half.
class CLevelThresholds {
public:
    void Set(int topThreshold, int levels);
    void EndPass();
    int operator[](int weight) const { return t_[static_cast<size_t>(weight)]; }

private:
    std::array<int, 20> t_{};
    int levels_ = 0;
    int active_ = 0;
};

// Encoder of one plane, resumable between list entries; writes into an
// unbounded word stream that the interleaver reads in rounds.
class CPlaneEncoder {
public:
    CPlaneEncoder(const CSpatialTree& tree, const CSubbandLayout& layout, int width, int dcOffset);

    void Begin(const int16_t* plane);
    // Codes until at least `words` complete words exist or the plane is done.
    void RunUntil(size_t words) {
        if (phase_ != Phase::Done && complete_ < words)
            Run(words);
    }
    bool Finished() const { return phase_ == Phase::Done; }
    // The plane count N of the plane begun last.
    int PlaneCount() const { return planes_; }
    size_t CompleteWords() const { return complete_; }
    size_t BegunWords() const { return complete_ + (used_ > 0 ? 1 : 0); }
    uint32_t Word(size_t i) const {
        return i < complete_ ? words_[i] : used_ > 0 ? static_cast<uint32_t>(bits_ << (32 - used_)) : 0;
    }
    // Adds to a zeroed plane what a decoder of the stream's first `words`
    // words reconstructs, listing each coefficient it sets in `touched`.
    void Reconstruct(size_t words, int16_t* plane, std::vector<int32_t>& touched) const;

private:
    enum class Phase { Header, LowBand, PlaneCount, Lsp, Lip, Lis, Done };
    struct SetEntry {
        int32_t node;
        bool typeB;
    };
    struct SignificantEntry {
        int32_t index;  // coefficient index
        uint16_t magnitude;
        uint8_t weight;
        bool negative;
    };
    // A change the decoder makes once it has read the stream up to bitEnd:
    // a coefficient set (to value) or refined (by value).
    struct Change {
        uint32_t bitEnd;
        int32_t index;
        int16_t value;
        bool set;
    };

    // The bit accumulator of a RunUntil call, held in locals: the begun word
    // in the low `used` bits of `bits`, complete words stored at `out`.
    struct BitSink {
        uint64_t bits;
        int used;
        uint32_t* out;
        void Put(uint32_t value, int count) {
            bits = (bits << count) | value;
            used += count;
            if (used >= 32) {
                used -= 32;
                *out++ = static_cast<uint32_t>(bits >> used);
            }
        }
    };
    void Run(size_t words);
    void CodeSet(const CSpatialTree::Node* nodes, SetEntry e, BitSink& w);
    void EndPass();
    // Records a change a decoder makes once it has read the bits so far.
    void Record(const BitSink& w, int32_t index, int value, bool set) {
        changes_.push_back({static_cast<uint32_t>(32 * (w.out - words_.data())) + static_cast<uint32_t>(w.used),
                            index, static_cast<int16_t>(value), set});
    }

    const CSpatialTree& tree_;
    const CSubbandLayout& layout_;
    int width_;
    int dcOffset_;
    int levels_;
    int llWidth_;
    int llHeight_;

    // By coefficient position (row * width + column) of the picture begun:
    // the weighted OR of the descendants.
    std::vector<uint16_t> descendant_;
    std::vector<uint16_t> row_;  // one band row's |c| OR D
    const int16_t* plane_ = nullptr;
    const int32_t* index_ = nullptr;  // the tree's coefficient index of each node
    uint16_t Descendant(int32_t node) const { return descendant_[static_cast<size_t>(index_[node])]; }
    std::vector<int32_t> lowBand_;     // LL values minus the DC offset

    Phase phase_ = Phase::Done;
    size_t cursor_ = 0;
    int lowBits_ = 0;  // J
    int planes_ = 0;   // N
    int pass_ = 0;
    CLevelThresholds thresholds_;
    std::vector<SignificantEntry> lsp_;
    std::vector<int32_t> lip_;
    size_t kept_ = 0;  // entries of lsp_ or lip_ kept while it is coded
    std::vector<SetEntry> lis_, lisKept_;
    std::vector<Change> changes_;  // in stream order

    std::vector<uint32_t> words_;  // the first complete_ are the stream's
    size_t complete_ = 0;
    uint64_t bits_ = 0;  // the begun word in its low used_ bits
    int used_ = 0;
};

// Encoder and decoder of a coded picture (three planes of one size).
class CCoefficientCoder {
public:
    static constexpr int kRunLength = 8;
    static constexpr size_t kWordsY = 2048;
    static constexpr size_t kWordsChroma = 256;
    static constexpr int kFlatChromaPlanes = 2;
    static constexpr size_t kFlatChromaPercent = 5;

    CCoefficientCoder(int width, int height);

    // Codes the planes (Y, Cb, Cr) within `budget` bytes, the count record
    // counting as 12; writes at most min(budget, capacity) bytes. Returns the
    // bytes written, count fields included, or -1 for missing arguments.
    int Encode(const int16_t* const planes[3], uint8_t* output, size_t capacity, size_t budget);

    // Decodes a coded picture into three zeroed planes. False when the input
    // is empty, shorter than its count fields or all three counts are 0; a
    // picture cut anywhere decodes what precedes the cut.
    bool Decode(int16_t* const planes[3], const uint8_t* input, size_t length);

    // Stream (0 Y, 1 Cb, 2 Cr) of each successive word of a coded picture,
    // from the three counts alone; stops when every count is used up.
    static std::vector<int> Schedule(const uint64_t counts[3], size_t words);

    // What a decoder of the last Encode's output reconstructs, added to three
    // zeroed planes, as Decode would write them (Touched lists them too).
    void ReconstructEncoded(int16_t* const planes[3]);

    const CSpatialTree& Tree() const { return tree_; }
    // The coefficient indices (row * width + column) of each plane that the
    // last Decode wrote, each once.
    const std::vector<int32_t>& Touched(int plane) const { return touched_[static_cast<size_t>(plane)]; }

private:
    // Both of two 32-bit fields, so that an entry moves as one 64-bit word.
    struct Coefficient {
        int32_t index;   // row * width + column
        int32_t weight;  // thresholds index
    };
    struct SetEntry {
        int32_t node;
        int32_t typeB;  // 0 or 1
    };
    void DecodePlane(const std::vector<uint32_t>& words, int16_t* plane, int dcOffset, std::vector<int32_t>& touched);

    int width_;
    CSubbandLayout layout_;
    CSpatialTree tree_;
    std::array<CPlaneEncoder, 3> encoders_;
    std::array<std::vector<uint32_t>, 3> streamWords_;
    std::array<std::vector<int32_t>, 3> touched_;
    std::array<size_t, 3> encodedWords_{};  // each stream's words in the last Encode's output
    // The decoder's lists, kept between pictures (as storage: DecodePlane
    // counts their entries apart).
    std::vector<Coefficient> lsp_, lip_;
    std::vector<SetEntry> lis_, lisKept_;
};

}  // namespace lmvideo
