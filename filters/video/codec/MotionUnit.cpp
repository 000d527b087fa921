#include "codec/MotionUnit.h"

#include "codec/WeightedAdd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

inline int8_t ClampVector(int v) {
    return static_cast<int8_t>(std::clamp(v, -CMotionUnit::kMaxVector, CMotionUnit::kMaxVector));
}

// Copies a w x h picture of `channels` samples per pixel into a buffer padded
// by 32 on every side: the inner 16 repeat the edge; the outer 16, set once
// when the buffer is made, are never written.
template <typename T>
void Pad(const T* picture, int w, int h, int channels, T* padded) {
    const int pad = CMotionUnit::kPadding;
    const size_t stride = static_cast<size_t>(w + 2 * pad) * channels;
    for (int py = pad / 2; py < h + pad + pad / 2; ++py) {
        const int sy = std::clamp(py - pad, 0, h - 1);
        const T* src = picture + static_cast<size_t>(sy) * w * channels;
        T* dst = padded + stride * static_cast<size_t>(py);
        std::copy(src, src + static_cast<size_t>(w) * channels, dst + static_cast<size_t>(pad) * channels);
        for (int px = pad / 2; px < pad; ++px) {
            std::copy(src, src + channels, dst + static_cast<size_t>(px) * channels);
            std::copy(src + static_cast<size_t>(w - 1) * channels, src + static_cast<size_t>(w) * channels,
                      dst + static_cast<size_t>(w + 2 * pad - 1 - px) * channels);
        }
    }
}

}  // namespace

CMotionUnit::CMotionUnit(int width, int height, int level, CodecConfig config)
    : width_(width),
      height_(height),
      columns_((width - 1) / kBlockSize + 1),
      rows_((height - 1) / kBlockSize + 1),
      config_(config),
      kernel_(SadKernelForLevel(level)),
      weightedAdd_(WeightedAddKernelFor(config)),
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
    paddedLuma_.assign(padded, 128);
    paddedPicture_.assign(padded * 3, 0);
    vectorBytes_.resize(2 * blocks_.size());
}

void CMotionUnit::SetSearchFrames(const uint8_t* current, const uint8_t* previous) {
    currentLuma_ = current;
    Pad<uint8_t>(previous, width_, height_, 1, paddedLuma_.data());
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
    const uint32_t zero = Sad8x8(current, width_, origin, stride_);
    dx = dy = 0;
    if (zero <= 127)
        return static_cast<int>(zero);
    // A candidate costs its SAD plus, with a vector rate, the rate times its
    // distance from the vector that codes cheapest.
    const uint32_t rate = static_cast<uint32_t>(vectorRate_);
    auto penalty = [rate, px, py](int x, int y) { return rate * static_cast<uint32_t>(std::abs(x - px) + std::abs(y - py)); };
    uint32_t best = zero + penalty(0, 0);
    const SadFunction sad = kernel_.sad;
    static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int r = 1; r <= kMaxVector; ++r) {
        int x = -r, y = -r;
        for (const auto& step : kSteps)
            for (int k = 0; k < 2 * r; ++k) {
                const uint32_t extra = penalty(x, y);
                if (extra < best) {
                    const uint32_t s = sad(current, width_, origin + y * stride_ + x, stride_, best - extra);
                    if (s + extra < best) {
                        best = s + extra;
                        dx = static_cast<int8_t>(x);
                        dy = static_cast<int8_t>(y);
                    }
                }
                x += step[0];
                y += step[1];
            }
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
    const bool older = config_ == CodecConfig::Older;
    for (size_t i = 0; i < n; ++i) {
        vectorBytes_[i] = static_cast<uint8_t>(older ? blocks_[i].rdx : blocks_[i].dx);
        vectorBytes_[n + i] = static_cast<uint8_t>(older ? blocks_[i].rdy : blocks_[i].dy);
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
    for (size_t i = 0; i < n; ++i) {
        CBlockRecord& b = blocks_[i];
        if (config_ == CodecConfig::Older) {
            b.rdx = static_cast<int8_t>(vectorBytes_[i]);
            b.rdy = static_cast<int8_t>(vectorBytes_[n + i]);
            PredictBlockVector(static_cast<int>(i), b.pdx, b.pdy);
            b.dx = ClampVector(static_cast<int8_t>(b.pdx + b.rdx));
            b.dy = ClampVector(static_cast<int8_t>(b.pdy + b.rdy));
        } else {
            b.dx = ClampVector(static_cast<int8_t>(vectorBytes_[i]));
            b.dy = ClampVector(static_cast<int8_t>(vectorBytes_[n + i]));
        }
    }
    return consumed;
}

void CMotionUnit::SetReference(const int16_t* picture) {
    Pad<int16_t>(picture, width_, height_, 3, paddedPicture_.data());
}

void CMotionUnit::Predict(int16_t* prediction) {
    // Sums wrap to 16 bits before the shift; modular sums do not depend on the
    // order in which the windows are accumulated.
    const size_t samples = static_cast<size_t>(width_) * height_ * 3;
    std::fill(prediction, prediction + samples, int16_t{0});
    const size_t rowSamples = static_cast<size_t>(width_) * 3;
    const size_t paddedRow = static_cast<size_t>(stride_) * 3;
    const WeightedAddFunction add = weightedAdd_.add;
    for (const CBlockRecord& b : blocks_) {
        const int hKind = ProfileKind(b.x / kBlockSize, columns_);
        const int vKind = ProfileKind(b.y / kBlockSize, rows_);
        const Profile h = kProfiles[hKind];
        const Profile v = kProfiles[vKind];
        for (int j = 0; j < v.count; ++j) {
            const int py = b.y + v.first + j;
            int16_t* acc = prediction + static_cast<size_t>(py) * rowSamples + static_cast<size_t>(b.x + h.first) * 3;
            const int16_t* src = paddedPicture_.data() + static_cast<size_t>(py + b.dy + kPadding) * paddedRow +
                                 static_cast<size_t>(b.x + h.first + b.dx + kPadding) * 3;
            add(acc, src, WindowRow(hKind, vKind, j), 3 * h.count);
        }
    }
    for (size_t i = 0; i < samples; ++i)
        prediction[i] = static_cast<int16_t>(prediction[i] >> 6);
}

const int16_t* CMotionUnit::WindowRow(int hKind, int vKind, int row) {
    // Window weights by horizontal and vertical profile kind, one row of
    // three samples per pixel for each of the window's rows; made once.
    static const std::vector<int16_t> rows = [] {
        std::vector<int16_t> table(9 * kMaxWindow * kWindowRowSamples, 0);
        for (int h = 0; h < 3; ++h)
            for (int v = 0; v < 3; ++v)
                for (int j = 0; j < kProfiles[v].count; ++j)
                    for (int i = 0; i < kProfiles[h].count; ++i)
                        for (int k = 0; k < 3; ++k)
                            table[((static_cast<size_t>(h) * 3 + v) * kMaxWindow + j) * kWindowRowSamples + 3 * i + k] =
                                static_cast<int16_t>(kProfiles[v].weights[j] * kProfiles[h].weights[i]);
        return table;
    }();
    return rows.data() + ((static_cast<size_t>(hKind) * 3 + vKind) * kMaxWindow + row) * kWindowRowSamples;
}

}  // namespace lmvideo
