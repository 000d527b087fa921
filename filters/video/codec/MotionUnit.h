#pragma once
// Block motion of codec mode 1: one vector per 8 x 8 block found by a spiral
// search on luma bytes, the vectors' transmission through the vector entropy
// coder (plain in the current configuration, as residuals to a neighbour
// prediction in the older one), and the overlapped-block prediction of all
// three YCbCr components from the previous reconstructed picture.

#include "codec/CodecTypes.h"
#include "codec/SadKernels.h"
#include "codec/WeightedAdd.h"
#include "codec/VectorCoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

struct CBlockRecord {
    int x = 0;  // top-left pixel
    int y = 0;
    int8_t dx = 0;  // vector, within -7...7
    int8_t dy = 0;
    // Older configuration: neighbour prediction and the residual to it.
    int8_t pdx = 0;
    int8_t pdy = 0;
    int8_t rdx = 0;
    int8_t rdy = 0;
    uint8_t neighbourCount = 0;
    std::array<int32_t, 4> neighbours{};  // left, top, top-right, top-left
};

class CMotionUnit {
public:
    static constexpr int kBlockSize = 8;
    static constexpr int kMaxVector = 7;
    static constexpr int kPadding = 32;

    // width and height are multiples of 8, at least 16 each; windows overlap
    // their neighbours by 3 pixels.
    CMotionUnit(int width, int height, int level, CodecConfig config);

    // Keeps the current luma (not owned) and pads the previous one.
    void SetSearchFrames(const uint8_t* current, const uint8_t* previous);
    void Search();
    // Weight of a vector's distance from the one that codes cheapest, in
    // SAD units per pixel of distance; 0 searches for the smallest SAD alone.
    void SetVectorRate(int rate) { vectorRate_ = rate; }
    // Writes the vector block in the byte-array form; returns its size, or 0
    // when it does not fit `capacity`.
    size_t EncodeVectors(uint8_t* output, size_t capacity);
    // Pads the reconstructed previous picture (interleaved Y, Cb, Cr).
    void SetReference(const int16_t* picture);
    // Fills width x height interleaved samples.
    void Predict(int16_t* prediction);
    // Reads a vector block and rebuilds every block's vector; returns the
    // bytes the block occupies (may exceed `length` for a cut block, whose
    // missing values keep those of the previous frame).
    size_t DecodeVectors(const uint8_t* input, size_t length);

    // Average of the block's causal neighbour vectors (older configuration).
    void PredictBlockVector(int block, int8_t& pdx, int8_t& pdy) const;

    int Blocks() const { return static_cast<int>(blocks_.size()); }
    CBlockRecord& Block(int i) { return blocks_[static_cast<size_t>(i)]; }
    const SadKernel& Kernel() const { return kernel_; }

private:
    // px, py: the vector that codes cheapest, which a vector rate favours.
    int SpiralSearch(const CBlockRecord& block, int8_t& dx, int8_t& dy, int px, int py) const;

    int width_;
    int height_;
    int columns_;
    int rows_;
    CodecConfig config_;
    const SadKernel& kernel_;
    const WeightedAddKernel& weightedAdd_;
    ptrdiff_t stride_;  // padded stride: width + 64
    int vectorRate_ = 0;

    std::vector<CBlockRecord> blocks_;
    std::vector<uint8_t> paddedLuma_;
    std::vector<int16_t> paddedPicture_;  // three samples per pixel
    const uint8_t* currentLuma_ = nullptr;
    // Overlapped-block weights: for each pair of horizontal and vertical
    // profile kinds, each window row's weights (three samples per pixel).
    static constexpr int kMaxWindow = 14;
    static constexpr int kWindowRowSamples = 3 * kMaxWindow;
    static const int16_t* WindowRow(int hKind, int vKind, int row);
    std::vector<uint8_t> vectorBytes_;  // all dx (or rdx) then all dy (or rdy)
    CBitWriter writer_;
    CBitReader reader_;
    CContextModel model_;
};

}  // namespace lmvideo
