#pragma once
// The spatial orientation trees of the bit-plane coefficient coder over the
// subbands of one layout, and the geometry of those subbands.

#include "codec/Wavelet.h"

#include <cstdint>
#include <vector>

namespace lmvideo {

enum BandKind { kHL = 0, kLH = 1, kHH = 2 };

// A subband's place in its plane and its size.
struct BandGeometry {
    int column = 0;  // offset of the band in the plane
    int row = 0;
    int width = 0;
    int height = 0;
};

BandGeometry BandAt(const CSubbandLayout& layout, int kind, int level);

// Spatial orientation trees of one layout and plane width. Nodes are stored
// breadth first, so the children of a node are contiguous and follow it.
class CSpatialTree {
public:
    // Plain data, so that sizing the tree only zero-fills it.
    struct Node {
        int32_t index;       // coefficient index: row * width + column
        int32_t firstChild;  // node number of the first child
        int8_t childCount;   // 0...9
        uint8_t weight;      // weight level: thresholds index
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
    const uint8_t* Weights() const { return weights_.data(); }

private:
    std::vector<Node> nodes_;
    std::vector<int32_t> indices_;
    std::vector<int8_t> childCounts_;
    std::vector<uint8_t> weights_;
    int firstRoots_ = 0;
    int highHighRoots_ = 0;
};

}  // namespace lmvideo
