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
    std::vector<BandGeometry> bands(static_cast<size_t>(3 * levels));
    size_t total = 0;
    for (int d = 0; d < levels; ++d) {
        for (int kind = 0; kind < 3; ++kind) {
            const BandGeometry b = BandAt(layout, kind, d);
            bands[static_cast<size_t>(kind * levels + d)] = b;
            total += static_cast<size_t>(b.width) * b.height;
        }
    }
    nodes_.resize(total);
    indices_.resize(total);
    childCounts_.resize(total);
    weights_.resize(total);
    // Each node's band (kind * levels + level) and position in it, in node
    // order: the roots, then the children of each node in turn.
    struct Place {
        uint16_t band;
        uint16_t x;
        uint16_t y;
    };
    std::vector<Place> places(total);
    Place* place = places.data();
    size_t count = 0;
    auto add = [place, &count](int band, int x, int y) {
        place[count++] = {static_cast<uint16_t>(band), static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    };
    const SubbandLevel& top = layout.Level(0);
    for (int y = 0; y < top.lowHeight; ++y)
        for (int x = 0; x < top.highWidth; ++x)
            add(kHL * levels, x, y);
    for (int y = 0; y < top.highHeight; ++y)
        for (int x = 0; x < top.lowWidth; ++x)
            add(kLH * levels, x, y);
    firstRoots_ = static_cast<int>(count);
    for (int y = 0; y < top.highHeight; ++y)
        for (int x = 0; x < top.highWidth; ++x)
            add(kHH * levels, x, y);
    highHighRoots_ = static_cast<int>(count) - firstRoots_;

    Node* nodes = nodes_.data();
    int32_t* indices = indices_.data();
    int8_t* childCounts = childCounts_.data();
    uint8_t* weights = weights_.data();
    for (size_t i = 0; i < count; ++i) {
        const Place p = place[i];
        const int level = p.band % levels;
        const BandGeometry& band = bands[p.band];
        const int32_t index = (band.row + p.y) * width + band.column + p.x;
        const uint8_t weight = static_cast<uint8_t>(level + (p.band >= kHH * levels ? 1 : 0));
        int childCount = 0;
        if (level + 1 < levels) {
            const int child = p.band + 1;
            const BandGeometry& finer = bands[static_cast<size_t>(child)];
            const int x2 = 2 * p.x, y2 = 2 * p.y;
            if (p.x < band.width - 1 && p.y < band.height - 1 && x2 + 1 < finer.width && y2 + 1 < finer.height) {
                // Inside the band: the 2 x 2 block at (2x, 2y), row by row.
                add(child, x2, y2);
                add(child, x2 + 1, y2);
                add(child, x2, y2 + 1);
                add(child, x2 + 1, y2 + 1);
                childCount = 4;
            } else {
                int cols[3], rows[3];
                const int nc = ChildSpan(p.x, band.width - 1, finer.width - 1, cols);
                const int nr = ChildSpan(p.y, band.height - 1, finer.height - 1, rows);
                // A parent in the last column but not the last row lists its
                // children column by column; every other parent row by row.
                if (p.x == band.width - 1 && p.y < band.height - 1) {
                    for (int c = 0; c < nc; ++c)
                        for (int r = 0; r < nr; ++r)
                            add(child, cols[c], rows[r]);
                } else {
                    for (int r = 0; r < nr; ++r)
                        for (int c = 0; c < nc; ++c)
                            add(child, cols[c], rows[r]);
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
    nodes_.resize(count);
    indices_.resize(count);
    childCounts_.resize(count);
    weights_.resize(count);
}

}  // namespace lmvideo
