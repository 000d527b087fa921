#pragma once
// Block motion of codec mode 1: one vector per 8 x 8 block found by a spiral
// search on luma bytes, the vectors' transmission through the vector entropy
// coder (plain in the current configuration, as residuals to a neighbour
// prediction in the older one), and the overlapped-block prediction of all
// three YCbCr components from the previous reconstructed picture.

#include "codec/CodecTypes.h"
#include "codec/SadKernels.h"
#include "codec/OverlapBlend.h"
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
    // Samples around the reference pictures that repeat their edges: more
    // than a vector's reach (7) beyond the picture is never read.
    static constexpr int kPadding = 16;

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
    // The reconstructed previous picture (planes Y, Cb, Cr, rows `stride`
    // apart), copied into the padded reference.
    void SetReference(const int16_t* const planes[3], ptrdiff_t stride);
    // The padded reference's own planes, to write a picture into in place
    // (rows ReferenceStride() apart); FinishReference then pads it.
    int16_t* ReferencePlane(int c) { return referencePlanes_[c]; }
    const int16_t* ReferencePlane(int c) const { return referencePlanes_[c]; }
    ptrdiff_t ReferenceStride() const { return stride_; }
    void FinishReference();
    // Fills the planes of a width x height prediction, rows `stride` apart.
    void Predict(int16_t* const prediction[3], ptrdiff_t stride);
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
    const OverlapKernel& overlap_;
    ptrdiff_t stride_;  // padded stride: width + 2 * kPadding
    int vectorRate_ = 0;

    std::vector<CBlockRecord> blocks_;
    std::vector<uint8_t> paddedLuma_;
    std::vector<int16_t> paddedPicture_;  // three padded planes
    int16_t* referencePlanes_[3] = {};    // their picture's first samples
    const uint8_t* currentLuma_ = nullptr;
    // The weight class of each block column, then of each block row.
    std::vector<int> columnClass_;
    std::vector<int> rowClass_;
    // By class, the window weights along that dimension: of the block
    // before, itself and the block after, 3 x 8.
    std::vector<int16_t> columnWeights_;
    std::vector<int16_t> rowWeights_;
    std::vector<int16_t> rowSplats_;  // each row weight repeated 8 times
    std::vector<ptrdiff_t> spiralOffsets_;  // the search's positions in the padded luma
    // Predict: the blocks' vectors as offsets in the reference planes (one
    // per vector), edges repeated.
    std::vector<ptrdiff_t> vectorGrid_;
    std::vector<uint8_t> vectorBytes_;  // all dx (or rdx) then all dy (or rdy)
    CBitWriter writer_;
    CBitReader reader_;
    CContextModel model_;
};

}  // namespace lmvideo
