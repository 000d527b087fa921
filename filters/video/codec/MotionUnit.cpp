#include "codec/MotionUnit.h"


#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace lmvideo {

namespace {

// Window profiles over positions counted from a block's first pixel: a block
// with neighbours on both sides (-3...10), the first block (0...10) and the
// last block (-3...7). Overlapping profiles add up to 8 at every position.
constexpr int kRampBoth[14] = {1, 2, 3, 5, 6, 7, 8, 8, 7, 6, 5, 3, 2, 1};
constexpr int kRampFirst[11] = {8, 8, 8, 8, 8, 7, 6, 5, 3, 2, 1};
constexpr int kRampLast[11] = {1, 2, 3, 5, 6, 7, 8, 8, 8, 8, 8};

struct Profile {
    int first;  // position of the first weight
    int count;
    const int* weights;
};

// Profiles by kind: 0 first block, 1 between neighbours, 2 last block.
constexpr Profile kProfiles[3] = {{0, 11, kRampFirst}, {-3, 14, kRampBoth}, {-3, 11, kRampLast}};

int ProfileKind(int index, int count) { return index == 0 ? 0 : index == count - 1 ? 2 : 1; }

// The search's candidates: rings r = 1...7, each from (-r, -r) 2r steps
// right, 2r down, 2r left and 2r up.
struct SpiralPositions {
    static constexpr int kCount = 4 * CMotionUnit::kMaxVector * (CMotionUnit::kMaxVector + 1);
    int16_t x[kCount];
    int16_t y[kCount];
};

const SpiralPositions& Spiral() {
    static const SpiralPositions spiral = [] {
        SpiralPositions p{};
        static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        int k = 0;
        for (int r = 1; r <= CMotionUnit::kMaxVector; ++r) {
            int x = -r, y = -r;
            for (const auto& step : kSteps)
                for (int i = 0; i < 2 * r; ++i, ++k) {
                    p.x[k] = static_cast<int16_t>(x);
                    p.y[k] = static_cast<int16_t>(y);
                    x += step[0];
                    y += step[1];
                }
        }
        return p;
    }();
    return spiral;
}

// Each 8-bit value limited to -7...7, by its byte.
constexpr std::array<int8_t, 256> kClampedVectors = [] {
    std::array<int8_t, 256> clamped{};
    for (int b = 0; b < 256; ++b)
        clamped[static_cast<size_t>(b)] = static_cast<int8_t>(
            std::clamp<int>(static_cast<int8_t>(b), -CMotionUnit::kMaxVector, CMotionUnit::kMaxVector));
    return clamped;
}();

inline int8_t ClampVector(int8_t v) { return kClampedVectors[static_cast<uint8_t>(v)]; }

// Repeats a w x h picture's edges into the padding around it; the picture's
// rows lie `stride` apart.
template <typename T>
void PadEdges(T* picture, int w, int h, ptrdiff_t stride) {
    const int edge = CMotionUnit::kPadding;
    for (int y = 0; y < h; ++y) {
        T* row = picture + stride * y;
        // Each edge made in a block of its own and stored whole (filled in
        // place, the left edge is stored sample by sample).
        T left[edge], right[edge];
        std::fill_n(left, edge, row[0]);
        std::fill_n(right, edge, row[w - 1]);
        std::memcpy(row - edge, left, sizeof left);
        std::memcpy(row + w, right, sizeof right);
    }
    for (int y = 1; y <= edge; ++y) {
        std::copy(picture - edge, picture + w + edge, picture - stride * y - edge);
        T* last = picture + stride * (h - 1);
        std::copy(last - edge, last + w + edge, last + stride * y - edge);
    }
}

// Weight of the window of block `index` (of `count` along one dimension) at
// position p counted from the first pixel of that block.
int16_t WindowWeight(int index, int count, int p) {
    if (index < 0 || index >= count)
        return 0;
    const Profile& profile = kProfiles[ProfileKind(index, count)];
    const int k = p - profile.first;
    return static_cast<int16_t>(k >= 0 && k < profile.count ? profile.weights[k] : 0);
}

}  // namespace

CMotionUnit::CMotionUnit(int width, int height, int level, CodecConfig config)
    : width_(width),
      height_(height),
      columns_((width - 1) / kBlockSize + 1),
      rows_((height - 1) / kBlockSize + 1),
      config_(config),
      kernel_(SadKernelForLevel(level)),
      overlap_(OverlapKernelFor(config)),
      stride_(width + 2 * kPadding),
      writer_(static_cast<size_t>(width) * height * 32),
      reader_(static_cast<size_t>(width) * height * 32) {
    blocks_.resize(static_cast<size_t>(columns_) * rows_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const int i = r * columns_ + c;
            CBlockRecord& b = blocks_[static_cast<size_t>(i)];
            b.x = c * kBlockSize;
            b.y = r * kBlockSize;
            auto add = [&b](int n) { b.neighbours[b.neighbourCount++] = n; };
            if (c > 0)
                add(i - 1);
            if (r > 0)
                add(i - columns_);
            if (r > 0 && c + 1 < columns_)
                add(i - columns_ + 1);
            if (c > 0 && r > 0)
                add(i - columns_ - 1);
        }
    const size_t padded = static_cast<size_t>(stride_) * (height + 2 * kPadding);
    // A picture predicted before any reference was set (after a key frame
    // that failed to decode) comes from zeros.
    paddedPicture_.assign(padded * 3, 0);
    for (int c = 0; c < 3; ++c)
        referencePlanes_[c] = paddedPicture_.data() + padded * c + (stride_ + 1) * kPadding;
    vectorBytes_.resize(2 * blocks_.size());
    // Window weights along one dimension at a block's 8 positions: of the
    // block before, itself and the block after (zero where there is none).
    auto weights = [](int index, int count) {
        std::array<int16_t, 24> w{};
        for (int n = -1; n <= 1; ++n)
            for (int p = 0; p < kBlockSize; ++p)
                w[static_cast<size_t>(8 * (n + 1) + p)] = WindowWeight(index + n, count, p - kBlockSize * n);
        return w;
    };
    // Columns (and rows) with the same window weights share a class.
    auto classify = [&weights](int count, std::vector<int>& classOf, std::vector<int16_t>& kinds) {
        for (int n = 0; n < count; ++n) {
            const auto w = weights(n, count);
            size_t k = 0;
            while (k < kinds.size() / w.size() &&
                   !std::equal(w.begin(), w.end(), kinds.begin() + static_cast<ptrdiff_t>(k * w.size())))
                ++k;
            if (k == kinds.size() / w.size())
                kinds.insert(kinds.end(), w.begin(), w.end());
            classOf.push_back(static_cast<int>(k));
        }
    };
    classify(columns_, columnClass_, columnWeights_);
    classify(rows_, rowClass_, rowWeights_);
    for (const int16_t w : rowWeights_)
        rowSplats_.insert(rowSplats_.end(), 8, w);
}

void CMotionUnit::SetSearchFrames(const uint8_t* current, const uint8_t* previous) {
    currentLuma_ = current;
    if (paddedLuma_.empty()) {  // the encoder's alone
        paddedLuma_.resize(static_cast<size_t>(stride_) * (height_ + 2 * kPadding));
        const SpiralPositions& spiral = Spiral();
        for (int k = 0; k < SpiralPositions::kCount; ++k)
            spiralOffsets_.push_back(spiral.y[k] * stride_ + spiral.x[k]);
    }
    uint8_t* picture = paddedLuma_.data() + (stride_ + 1) * kPadding;
    for (int y = 0; y < height_; ++y)
        std::memcpy(picture + stride_ * y, previous + static_cast<size_t>(width_) * y, static_cast<size_t>(width_));
    PadEdges(picture, width_, height_, stride_);
}

void CMotionUnit::PredictBlockVector(int block, int8_t& pdx, int8_t& pdy) const {
    const CBlockRecord& b = blocks_[static_cast<size_t>(block)];
    int8_t sx = 0, sy = 0;
    for (int k = 0; k < b.neighbourCount; ++k) {
        const CBlockRecord& n = blocks_[static_cast<size_t>(b.neighbours[k])];
        sx = static_cast<int8_t>(sx + n.dx);
        sy = static_cast<int8_t>(sy + n.dy);
    }
    if (b.neighbourCount == 0) {
        pdx = pdy = 0;
        return;
    }
    pdx = static_cast<int8_t>(sx / b.neighbourCount);  // truncates towards zero
    pdy = static_cast<int8_t>(sy / b.neighbourCount);
}

int CMotionUnit::SpiralSearch(const CBlockRecord& block, int8_t& dx, int8_t& dy, int px, int py) const {
    const uint8_t* current = currentLuma_ + static_cast<size_t>(block.y) * width_ + block.x;
    const uint8_t* origin = paddedLuma_.data() + (block.y + kPadding) * stride_ + block.x + kPadding;
    const SadFunction sad = kernel_.sad;
    // The zero vector's exact SAD: every kernel gives it without a best to
    // beat, the partial one only after all its groups, so the plain exact
    // sum serves in its place.
    const uint32_t zero =
        kernel_.level == 0 ? Sad8x8(current, width_, origin, stride_) : sad(current, width_, origin, stride_, UINT32_MAX);
    dx = dy = 0;
    if (zero <= 127)
        return static_cast<int>(zero);
    // A candidate costs its SAD plus, with a vector rate, the rate times its
    // distance from the vector that codes cheapest.
    const uint32_t rate = static_cast<uint32_t>(vectorRate_);
    uint32_t best = zero + rate * static_cast<uint32_t>(std::abs(px) + std::abs(py));
    // The rings' positions in spiral order with their penalties, worked out
    // at once (in 16-bit lanes while the largest, 28 times the rate, fits),
    // then the kernel's search over them.
    const SpiralPositions& spiral = Spiral();
    int chosen = -1;
    auto search = [&](auto* extra, auto kernelSearch) {
        using Penalty = std::remove_pointer_t<decltype(extra)>;
        const Penalty scale = static_cast<Penalty>(rate);
        const int16_t qx = static_cast<int16_t>(px), qy = static_cast<int16_t>(py);
        for (int k = 0; k < SpiralPositions::kCount; ++k) {
            const int16_t ax = static_cast<int16_t>(spiral.x[k] - qx), ay = static_cast<int16_t>(spiral.y[k] - qy);
            extra[k] = static_cast<Penalty>(scale * static_cast<Penalty>((ax < 0 ? -ax : ax) + (ay < 0 ? -ay : ay)));
        }
        best = kernelSearch(current, width_, origin, stride_, spiralOffsets_.data(), extra, SpiralPositions::kCount, best,
                            chosen);
    };
    constexpr int kFarthest = 4 * kMaxVector;  // |x - px| + |y - py| at most
    if (rate <= 0xFFFFu / kFarthest) {
        uint16_t extra[SpiralPositions::kCount];
        search(extra, kernel_.search16);
    } else {
        uint32_t extra[SpiralPositions::kCount];
        search(extra, kernel_.search32);
    }
    if (chosen >= 0) {
        dx = static_cast<int8_t>(spiral.x[chosen]);
        dy = static_cast<int8_t>(spiral.y[chosen]);
    }
    return static_cast<int>(best);
}

void CMotionUnit::Search() {
    for (int i = 0; i < Blocks(); ++i) {
        CBlockRecord& b = blocks_[static_cast<size_t>(i)];
        int px = 0, py = 0;  // the vector that codes cheapest
        if (config_ == CodecConfig::Older) {
            PredictBlockVector(i, b.pdx, b.pdy);  // residuals to the neighbours' mean travel
            px = b.pdx;
            py = b.pdy;
        } else if (i > 0) {  // the model codes each byte in the context of the one before
            px = blocks_[static_cast<size_t>(i - 1)].dx;
            py = blocks_[static_cast<size_t>(i - 1)].dy;
        }
        SpiralSearch(b, b.dx, b.dy, px, py);
        if (config_ == CodecConfig::Older) {
            b.rdx = static_cast<int8_t>(b.dx - b.pdx);
            b.rdy = static_cast<int8_t>(b.dy - b.pdy);
        }
    }
}

size_t CMotionUnit::EncodeVectors(uint8_t* output, size_t capacity) {
    const size_t n = blocks_.size();
    uint8_t* bytesX = vectorBytes_.data();
    uint8_t* bytesY = bytesX + n;
    if (config_ == CodecConfig::Older) {
        for (size_t i = 0; i < n; ++i) {
            bytesX[i] = static_cast<uint8_t>(blocks_[i].rdx);
            bytesY[i] = static_cast<uint8_t>(blocks_[i].rdy);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            bytesX[i] = static_cast<uint8_t>(blocks_[i].dx);
            bytesY[i] = static_cast<uint8_t>(blocks_[i].dy);
        }
    }
    writer_.Reset();
    model_.EncodeBytes(vectorBytes_.data(), vectorBytes_.size(), writer_);
    return writer_.Output(output, capacity);
}

size_t CMotionUnit::DecodeVectors(const uint8_t* input, size_t length) {
    const size_t consumed = reader_.Load(input, length);
    // Values the array does not deliver keep those of the previous frame.
    model_.DecodeBytes(reader_, vectorBytes_.size(), vectorBytes_.data());
    const size_t n = blocks_.size();
    const uint8_t* bytesX = vectorBytes_.data();
    const uint8_t* bytesY = bytesX + n;
    if (config_ == CodecConfig::Older) {
        const int columns = columns_;
        CBlockRecord* const blocks = blocks_.data();
        for (size_t i = 0; i < n; ++i) {
            blocks[i].rdx = static_cast<int8_t>(bytesX[i]);
            blocks[i].rdy = static_cast<int8_t>(bytesY[i]);
        }
        auto add = [](CBlockRecord& b) {
            b.dx = ClampVector(static_cast<int8_t>(b.pdx + b.rdx));
            b.dy = ClampVector(static_cast<int8_t>(b.pdy + b.rdy));
        };
        auto predictAndAdd = [&](int i) {
            CBlockRecord& b = blocks[i];
            PredictBlockVector(i, b.pdx, b.pdy);
            add(b);
        };
        for (int c = 0; c < columns; ++c)
            predictAndAdd(c);
        for (int r = 1; r < rows_; ++r) {
            CBlockRecord* const row = blocks + static_cast<ptrdiff_t>(r) * columns;
            const CBlockRecord* const above = row - columns;
            predictAndAdd(r * columns);
            // Inside the grid all four neighbours count: their 8-bit sum over 4.
            for (int c = 1; c + 1 < columns; ++c) {
                CBlockRecord& b = row[c];
                b.pdx = static_cast<int8_t>(
                    static_cast<int8_t>(row[c - 1].dx + above[c - 1].dx + above[c].dx + above[c + 1].dx) / 4);
                b.pdy = static_cast<int8_t>(
                    static_cast<int8_t>(row[c - 1].dy + above[c - 1].dy + above[c].dy + above[c + 1].dy) / 4);
                add(b);
            }
            if (columns > 1)
                predictAndAdd(r * columns + columns - 1);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            blocks_[i].dx = ClampVector(static_cast<int8_t>(bytesX[i]));
            blocks_[i].dy = ClampVector(static_cast<int8_t>(bytesY[i]));
        }
    }
    return consumed;
}

void CMotionUnit::SetReference(const int16_t* const planes[3], ptrdiff_t stride) {
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < height_; ++y)
            std::memcpy(referencePlanes_[c] + stride_ * y, planes[c] + stride * y, sizeof(int16_t) * static_cast<size_t>(width_));
    FinishReference();
}

void CMotionUnit::FinishReference() {
    for (int c = 0; c < 3; ++c)
        PadEdges(referencePlanes_[c], width_, height_, stride_);
}

// Each 8 x 8 block of the prediction gathers the windows that cover it: its
// own and those of its up to eight neighbours, whose weights there are the
// products of the column and row weights; a block whose windows all share
// one vector is the reference moved by it, and so is a run of such blocks.
void CMotionUnit::Predict(int16_t* const prediction[3], ptrdiff_t stride) {
    // The vectors on a grid one block wider on every side, whose border
    // repeats the edge blocks: a missing neighbour then compares as one that
    // is already compared.
    const int gridStride = columns_ + 2;
    auto at = [&](int r, int c) { return static_cast<size_t>((r + 1) * gridStride + c + 1); };
    vectorGrid_.resize(static_cast<size_t>(gridStride) * (rows_ + 2));
    ptrdiff_t* cells = vectorGrid_.data();
    for (int r = 0; r < rows_; ++r) {
        ptrdiff_t* row = cells + at(r, 0);
        const CBlockRecord* b = blocks_.data() + static_cast<size_t>(r) * columns_;
        for (int c = 0; c < columns_; ++c)
            row[c] = stride_ * b[c].dy + b[c].dx;
        row[-1] = row[0];
        row[columns_] = row[columns_ - 1];
    }
    std::copy_n(cells + at(0, -1), gridStride, cells + at(-1, -1));
    std::copy_n(cells + at(rows_ - 1, -1), gridStride, cells + at(rows_, -1));
    // Per block: the vectors of its three window rows, each row uniform
    // when its three agree, and the block whole when all three rows are and
    // hold its own vector.
    for (int r = 0; r < rows_; ++r) {
        OverlapBlock block;
        const size_t rowClass = static_cast<size_t>(rowClass_[static_cast<size_t>(r)]);
        block.rowWeights = rowWeights_.data() + 24 * rowClass;
        block.rowSplats = rowSplats_.data() + 192 * rowClass;
        // Window rows j = 0...2 of block c: vectors[j][c...c + 2].
        const ptrdiff_t* const vectors[3] = {cells + at(r - 1, -1), cells + at(r, -1), cells + at(r + 1, -1)};
        const ptrdiff_t y = kBlockSize * r;
        int16_t* const outRow[3] = {prediction[0] + stride * y, prediction[1] + stride * y, prediction[2] + stride * y};
        const int16_t* const originRow[3] = {referencePlanes_[0] + stride_ * y, referencePlanes_[1] + stride_ * y,
                                             referencePlanes_[2] + stride_ * y};
        for (int c = 0; c < columns_;) {
            const ptrdiff_t v = vectors[1][c + 1];
            ptrdiff_t differs = (vectors[0][c + 1] ^ v) | (vectors[2][c + 1] ^ v);
            for (int j = 0; j < 3; ++j) {
                const ptrdiff_t* g = vectors[j] + c;
                const ptrdiff_t rowDiffers = (g[0] ^ g[1]) | (g[1] ^ g[2]);
                for (int i = 0; i < 3; ++i)
                    block.offset[j][i] = g[i];
                block.uniform[j] = rowDiffers == 0;
                differs |= rowDiffers;
            }
            const ptrdiff_t x = kBlockSize * c;
            if (differs == 0) {
                // The next block is whole with the same vector when the
                // column after it holds that vector too.
                int run = 1;
                for (; c + run < columns_; ++run) {
                    const int after = c + run + 2;
                    if (((vectors[0][after] ^ v) | (vectors[1][after] ^ v) | (vectors[2][after] ^ v)) != 0)
                        break;
                }
                for (int k = 0; k < 3; ++k)
                    overlap_.whole(outRow[k] + x, stride, originRow[k] + x + v, stride_, kBlockSize * run);
                c += run;
                continue;
            }
            // A missing neighbour's window weighs nothing; the grid's border
            // gives it a vector that stays within the padding.
            block.columnWeights = columnWeights_.data() + 24 * columnClass_[static_cast<size_t>(c)];
            int16_t* const out[3] = {outRow[0] + x, outRow[1] + x, outRow[2] + x};
            const int16_t* const origin[3] = {originRow[0] + x, originRow[1] + x, originRow[2] + x};
            overlap_.blend(out, stride, origin, stride_, block);
            ++c;
        }
    }
}

}  // namespace lmvideo
