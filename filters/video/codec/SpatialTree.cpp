#include "codec/SpatialTree.h"

#include <algorithm>
#include <memory>

namespace lmvideo {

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

namespace {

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
    size_t total = 0;
    for (int d = 0; d < levels; ++d)
        for (int kind = 0; kind < 3; ++kind) {
            const BandGeometry b = BandAt(layout, kind, d);
            total += static_cast<size_t>(b.width) * b.height;
        }
    // Every entry is written before it is read. Room for one parent's
    // children (at most 9) beyond the coefficients, so that only a parent
    // checks it.
    nodes_.resize(total);
    indices_.resize(total + 9);
    childCounts_.resize(total);
    weights_.resize(total);
    // Breadth first, the nodes come level by level, and within a level as
    // the HL, LH and HH bands' nodes in turn, since children follow their
    // parents' order. Each node's position in its band: x | y << 16; a node
    // of the finest level is written whole at once, its first child (it has
    // none) taken as `total`, which is the count of nodes when every
    // coefficient has its parent.
    const auto places = std::make_unique_for_overwrite<uint32_t[]>(total + 9);
    uint32_t* place = places.get();
    Node* nodes = nodes_.data();
    int32_t* indices = indices_.data();
    size_t count = 0;
    const int32_t noChild = static_cast<int32_t>(total);
    auto leaf = [nodes, indices, noChild, &count](int32_t index, uint8_t weight) {
        nodes[count] = {index, noChild, 0, weight};
        indices[count++] = index;
    };
    // The node at (x, y) of a band whose first coefficient is `base`, of
    // weight `weight` at the finest level.
    auto add = [&](bool finest, uint8_t weight, int32_t base, int x, int y) {
        if (finest)
            leaf(base + y * width + x, weight);
        else
            place[count++] = static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16;
    };
    for (int kind = 0; kind < 3; ++kind) {
        if (kind == kHH)
            firstRoots_ = static_cast<int>(count);
        const BandGeometry b = BandAt(layout, kind, 0);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                add(levels == 1, kind == kHH ? 1 : 0, b.row * width + b.column, x, y);
    }
    highHighRoots_ = static_cast<int>(count) - firstRoots_;

    int8_t* childCounts = childCounts_.data();
    uint8_t* weights = weights_.data();
    size_t i = 0;
    for (int d = 0; d < levels; ++d)
        for (int kind = 0; kind < 3; ++kind) {
            const BandGeometry band = BandAt(layout, kind, d);
            const bool leaves = d + 1 == levels;
            const BandGeometry finer = leaves ? BandGeometry{} : BandAt(layout, kind, d + 1);
            const uint8_t weight = static_cast<uint8_t>(d + (kind == kHH ? 1 : 0));
            const size_t end = std::min({i + static_cast<size_t>(band.width) * band.height, count, total});
            if (leaves) {
                // No children; the nodes are there.
                std::fill(weights + i, weights + end, weight);
                std::fill(childCounts + i, childCounts + end, int8_t{0});
                if (count != total)
                    for (size_t k = i; k < end; ++k)
                        nodes[k].firstChild = static_cast<int32_t>(count);
                i = end;
                continue;
            }
            const bool leafChildren = d + 2 == levels;
            const uint8_t childWeight = static_cast<uint8_t>(weight + 1);
            const int32_t finerBase = finer.row * width + finer.column;
            // A parent inside the band, whose 2 x 2 block lies in the finer
            // band: x < width - 1 and 2x + 1 < the finer width (x below half
            // of it), and so for y.
            const unsigned insideX = static_cast<unsigned>(std::min(band.width - 1, finer.width / 2));
            const unsigned insideY = static_cast<unsigned>(std::min(band.height - 1, finer.height / 2));
            for (; i < end; ++i) {
                const int x = static_cast<int>(place[i] & 0xFFFF), y = static_cast<int>(place[i] >> 16);
                const int32_t index = (band.row + y) * width + band.column + x;
                int childCount = 0;
                if (count <= total) {
                    const int x2 = 2 * x, y2 = 2 * y;
                    if (static_cast<unsigned>(x) < insideX && static_cast<unsigned>(y) < insideY) {
                        // Inside the band: the 2 x 2 block at (2x, 2y), row by row.
                        if (leafChildren) {
                            const int32_t first = finerBase + y2 * width + x2;
                            leaf(first, childWeight);
                            leaf(first + 1, childWeight);
                            leaf(first + width, childWeight);
                            leaf(first + width + 1, childWeight);
                        } else {
                            add(false, childWeight, finerBase, x2, y2);
                            add(false, childWeight, finerBase, x2 + 1, y2);
                            add(false, childWeight, finerBase, x2, y2 + 1);
                            add(false, childWeight, finerBase, x2 + 1, y2 + 1);
                        }
                        childCount = 4;
                    } else {
                        int cols[3], rows[3];
                        const int nc = ChildSpan(x, band.width - 1, finer.width - 1, cols);
                        const int nr = ChildSpan(y, band.height - 1, finer.height - 1, rows);
                        // A parent in the last column but not the last row
                        // lists its children column by column; every other
                        // parent row by row.
                        if (x == band.width - 1 && y < band.height - 1) {
                            for (int c = 0; c < nc; ++c)
                                for (int r = 0; r < nr; ++r)
                                    add(leafChildren, childWeight, finerBase, cols[c], rows[r]);
                        } else {
                            for (int r = 0; r < nr; ++r)
                                for (int c = 0; c < nc; ++c)
                                    add(leafChildren, childWeight, finerBase, cols[c], rows[r]);
                        }
                        childCount = nc * nr;
                    }
                }
                nodes[i] = {index, static_cast<int32_t>(count - static_cast<size_t>(childCount)),
                            static_cast<int8_t>(childCount), weight};
                indices[i] = index;
                childCounts[i] = static_cast<int8_t>(childCount);
                weights[i] = weight;
            }
        }
    nodes_.resize(i);
    indices_.resize(i);
    childCounts_.resize(i);
    weights_.resize(i);
}

}  // namespace lmvideo
