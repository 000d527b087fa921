#pragma once
// The embedded bit-plane coefficient coder: each wavelet plane is coded by a
// resumable encoder into its own stream of 32-bit words (the low-low band as
// plain numbers, then bit-plane passes over spatial orientation trees), and
// the three streams are interleaved 8 Y : 1 Cb : 1 Cr behind three word
// counts. Any prefix of a coded picture decodes.

#include "codec/Wavelet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

// Spatial orientation trees of one layout and plane width. Nodes are stored
// breadth first, so the children of a node are contiguous and follow it.
class CSpatialTree {
public:
    struct Node {
        int32_t index = 0;       // coefficient index: row * width + column
        int32_t firstChild = 0;  // node number of the first child
        int8_t childCount = 0;   // 0...9
        uint8_t weight = 0;      // weight level: thresholds index
    };

    CSpatialTree(const CSubbandLayout& layout, int width);

    const std::vector<Node>& Nodes() const { return nodes_; }
    // Roots of the HL then LH bands are nodes [0, FirstRoots()); the HH roots
    // follow up to FirstRoots() + HighHighRoots().
    int FirstRoots() const { return firstRoots_; }
    int HighHighRoots() const { return highHighRoots_; }
    // The nodes' coefficient indices and child counts as compact arrays.
    const int32_t* Indices() const { return indices_.data(); }
    const int8_t* ChildCounts() const { return childCounts_.data(); }

private:
    std::vector<Node> nodes_;
    std::vector<int32_t> indices_;
    std::vector<int8_t> childCounts_;
    int firstRoots_ = 0;
    int highHighRoots_ = 0;
};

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
    void RunUntil(size_t words);
    bool Finished() const { return phase_ == Phase::Done; }
    // The plane count N of the plane begun last.
    int PlaneCount() const { return planes_; }
    size_t CompleteWords() const { return words_.size(); }
    size_t BegunWords() const { return words_.size() + (used_ > 0 ? 1 : 0); }
    uint32_t Word(size_t i) const { return i < words_.size() ? words_[i] : current_; }

private:
    enum class Phase { Header, LowBand, PlaneCount, Lsp, Lip, Lis, Done };
    struct SetEntry {
        int32_t node;
        bool typeB;
    };
    struct SignificantEntry {
        uint16_t magnitude;
        uint8_t weight;
    };

    void Step();
    void PutBit(int bit);
    void PutBits(uint32_t value, int count);
    void CodeChild(int32_t child, int threshold);
    void EndPass();

    const CSpatialTree& tree_;
    const CSubbandLayout& layout_;
    int width_;
    int dcOffset_;
    int levels_;
    int llWidth_;
    int llHeight_;

    // By coefficient position (row * width + column) of the picture begun.
    std::vector<uint16_t> magnitude_;   // |coefficient| limited to 0x7FFF
    std::vector<uint16_t> descendant_;  // weighted OR of the descendants
    const int16_t* plane_ = nullptr;
    const int32_t* index_ = nullptr;  // the tree's coefficient index of each node
    uint16_t Magnitude(int32_t node) const { return magnitude_[static_cast<size_t>(index_[node])]; }
    bool Negative(int32_t node) const { return plane_[index_[node]] < 0; }
    uint16_t Descendant(int32_t node) const { return descendant_[static_cast<size_t>(index_[node])]; }
    std::vector<int32_t> lowBand_;     // LL values minus the DC offset

    Phase phase_ = Phase::Done;
    size_t cursor_ = 0;
    int lowBits_ = 0;  // J
    int planes_ = 0;   // N
    int pass_ = 0;
    CLevelThresholds thresholds_;
    std::vector<SignificantEntry> lsp_, lspKept_;
    std::vector<int32_t> lip_, lipKept_;
    std::vector<SetEntry> lis_, lisKept_;

    std::vector<uint32_t> words_;
    uint32_t current_ = 0;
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

    const CSpatialTree& Tree() const { return tree_; }

private:
    void DecodePlane(const std::vector<uint32_t>& words, int16_t* plane, int dcOffset);

    int width_;
    CSubbandLayout layout_;
    CSpatialTree tree_;
    std::array<CPlaneEncoder, 3> encoders_;
    std::array<std::vector<uint32_t>, 3> streamWords_;
};

}  // namespace lmvideo
