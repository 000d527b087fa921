#include "codec/SpatialTree.h"

#include <algorithm>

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
    weights_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        indices_[i] = nodes_[i].index;
        childCounts_[i] = nodes_[i].childCount;
        weights_[i] = nodes_[i].weight;
    }
}

}  // namespace lmvideo
