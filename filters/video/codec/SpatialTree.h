#pragma once
// The spatial orientation trees of the bit-plane coefficient coder over the
// subbands of one layout, and the geometry of those subbands.

#include "codec/Wavelet.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lmvideo {

// An allocator whose sizing leaves new elements uninitialised, for storage
// that is written before it is read.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T>
using UninitialisedVector = std::vector<T, UninitialisedAllocator<T>>;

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
    struct Node {
        int32_t index;       // coefficient index: row * width + column
        int32_t firstChild;  // node number of the first child
        int8_t childCount;   // 0...9
        uint8_t weight;      // weight level: thresholds index
    };

    CSpatialTree(const CSubbandLayout& layout, int width);

    const UninitialisedVector<Node>& Nodes() const { return nodes_; }
    // Roots of the HL then LH bands are nodes [0, FirstRoots()); the HH roots
    // follow up to FirstRoots() + HighHighRoots().
    int FirstRoots() const { return firstRoots_; }
    int HighHighRoots() const { return highHighRoots_; }
    // The nodes' coefficient indices and child counts as compact arrays.
    const int32_t* Indices() const { return indices_.data(); }
    const int8_t* ChildCounts() const { return childCounts_.data(); }
    const uint8_t* Weights() const { return weights_.data(); }

private:
    UninitialisedVector<Node> nodes_;
    UninitialisedVector<int32_t> indices_;
    UninitialisedVector<int8_t> childCounts_;
    UninitialisedVector<uint8_t> weights_;
    int firstRoots_ = 0;
    int highHighRoots_ = 0;
};

}  // namespace lmvideo
