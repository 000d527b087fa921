#pragma once
// The frame coder: one RGB24 frame in, one coded frame out (key or delta,
// codec mode 0 wavelet difference or 1 motion-compensated), with the scene
// test, the byte budgets and frame skipping of the rate control; and the way
// back to an RGB24 or RGB 5-6-5 picture. Encoder and decoder hold the same
// reference: the decoder decodes the bytes, the encoder applies what its
// coefficient coder recorded a decoder of them reads.
//
// Coded frame: header byte (0x00 key, 0x01 delta, 0x11 delta with Block 16;
// decoders test bit 0), then the coded picture; a mode 1 delta carries the
// vector block first. A skipped frame has no bytes.

#include "codec/CodecTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lmvideo {

class CImageCoder;
class CMotionUnit;
class CBlurFilter;

// Settings the compressor hands over before configuring each frame.
struct FrameCoderSettings {
    int32_t block = 8;                   // 16 marks delta frames 0x11; no other effect
    uint32_t sadThreshold = 21;          // scene test: mean absolute luma difference
    uint32_t fluctuationThreshold = 7;   // scene test: |RMS - MAD|
    uint8_t kps = 1;                     // key frames per second
    uint16_t vector = 16;                // stored only
    bool holdFrames = true;              // hold back frames the picture shown matches nearly as well
};

class CFrameCoder {
public:
    // frameRate: the configured frames per second until Configure passes one.
    explicit CFrameCoder(CodecConfig config, float frameRate = 5.0f);
    ~CFrameCoder();
    CFrameCoder(const CFrameCoder&) = delete;
    CFrameCoder& operator=(const CFrameCoder&) = delete;

    CodecConfig Config() const { return config_; }

    // Codec mode 0 or 1 (false for any other value). A change takes effect at
    // the next key frame on both sides: the encoder codes one next.
    bool SetCodecMode(int mode);
    int RequestedCodecMode() const { return requestedMode_; }
    int CodecMode() const { return mode_; }
    // Current configuration: the stream is bitstream version 4, whose mode 1
    // delta frames use the offset colour forms. Ignored by the older one.
    void SetVersion4(bool on) { version4_ = on; }
    void SetSettings(const FrameCoderSettings& settings) { settings_ = settings; }
    const FrameCoderSettings& Settings() const { return settings_; }
    void RequestKeyFrame() { keyRequest_ = true; }
    // Streaming start: budget = DiffSize, frame counter 0, key frame requested.
    void StartStream();

    // Keeps the frame size, aligns it (down to multiples of 8 in mode 1, of 4
    // in mode 0 of the current configuration; the older one's mode 0 keeps
    // the full size) and (re)allocates when the aligned size or the mode's objects
    // require it. kind: the input kind (3) or the decoder's output kind.
    // Returns 0, kCodecBadPictureSize, or kCodecOutOfMemory.
    int32_t Configure(int width, int height, int kind, int32_t channel, uint32_t keySize, uint32_t diffSize,
                      float* frameRate, bool encoderUse);

    // Codes a bottom-up RGB24 frame of the configured size (rows padded to
    // four bytes) into `output`. Returns 0 (coded; *length counts the header
    // byte), kCodecSkipped (*length 0) or a negative error.
    int32_t EncodeFrame(const uint8_t* frame, size_t frameBytes, uint8_t* output, size_t outputCapacity,
                        bool* keyFrame, size_t* length);

    // Decodes one coded frame into a width x height picture of `kind` (rows
    // padded to four bytes). *pictureSize receives the size the output sample
    // reports, 0 when nothing was written (a delta before the first key frame,
    // a failed frame). Returns 0 or a negative error.
    int32_t DecodeFrame(const uint8_t* coded, size_t codedBytes, uint8_t* picture, size_t pictureBytes, int width,
                        int height, bool postFilter, int kind, size_t* pictureSize);

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t KeySize() const { return keySize_; }
    uint32_t DiffSize() const { return diffSize_; }
    uint32_t Budget() const { return budget_; }
    uint32_t FrameCounter() const { return frameCounter_; }
    float FrameRate() const { return frameRate_; }
    int32_t Channel() const { return channel_; }

    // Encoder: the picture (interleaved Y, Cb, Cr) that the next delta frame
    // is predicted from, as a decoder of the frames so far holds it; false
    // when the next frame is a key frame anyway.
    bool ReconstructReference(std::vector<int16_t>& picture);
    // Decoder: the last decoded picture (interleaved Y, Cb, Cr); false before
    // the first.
    bool DecodedPicture(std::vector<int16_t>& picture) const;

private:
    void Release();
    void Allocate(bool encoderUse);
    bool SameScene();
    bool UseOffsetForm() const;
    void AdvanceFrameCounter();
    size_t PictureLimit(int64_t wanted, size_t used, size_t capacity) const;
    int32_t EncodeDeltaWavelet(uint8_t* payload, size_t capacity, size_t* length);
    void KeepWaveletDelta(uint64_t left);
    int32_t CodeGhostKey(const uint8_t* source, uint8_t* payload, size_t payloadCapacity, size_t outputCapacity,
                         size_t* coded);
    int32_t EncodeDeltaMotion(uint8_t* payload, size_t capacity, size_t* length);
    void KeepKeyReference();
    void ReferenceErrors(const uint8_t* previous, const uint8_t* current, double* toPrevious, double* toCurrent) const;
    bool HoldMotionFrame();
    uint64_t SceneChangeCap() const;
    bool MayHold(double toCurrent, double coded, double floor, double factor) const;
    bool HoldingGrowsBudget() const;
    bool BuildsBackground() const;
    void Hold();
    void DecodedToReference(bool addPrediction);
    void WatchDrift(bool grownBudget, bool chromaSent);
    int DriftBandRows() const;
    bool ChromaWaits(int16_t* const* planes, size_t pixels) const;
    size_t WritePicture(const int16_t* const planes[3], ptrdiff_t stride, bool offset, bool blur, uint8_t* picture,
                        size_t pictureBytes);
    static void Interleave(const int16_t* const planes[3], ptrdiff_t stride, int width, int height,
                           std::vector<int16_t>& picture);

    CodecConfig config_;
    int requestedMode_;
    int mode_;
    bool version4_ = false;
    FrameCoderSettings settings_;
    uint32_t rmsThreshold_;
    uint32_t keySize_ = 450;
    uint32_t diffSize_ = 250;
    uint32_t budget_ = 250;
    uint32_t frameCounter_ = 0;
    int width_ = 0;   // aligned
    int height_ = 0;
    int frameWidth_ = 0;  // as handed over
    int frameHeight_ = 0;
    int kind_ = 0;
    float frameRate_;
    int32_t channel_ = 0;
    bool encoderUse_ = false;
    bool referenceIsKey_ = true;
    bool referenceKept_ = false;  // encoder: a reference picture follows the frames so far
    bool keyRequest_ = true;
    bool keySeen_ = false;
    bool previousWasKey_ = true;
    // Mode 1 encoder: the smallest luma reconstruction error (mean square)
    // since the last key frame among deltas coded with the plain budget, -1
    // before the first; whether the last delta carried the chroma residual,
    // and the chroma error it left.
    double driftBase_ = -1;
    bool driftKeyDue_ = false;
    bool chromaSent_ = false;
    double chromaLeft_[3] = {};
    double latticeBase_ = -1;  // mode 1 encoder: the lattice the first delta after the key frame left
    double flatLatticeBase_ = -1;  // mode 1 encoder: the same over flat blocks
    double referenceError_ = 0;  // mode 1 encoder: the decoded reference's luma error against its source
    uint64_t codingError_ = 0;  // mode 0 encoder: luma error the last coded frame left (wavelet domain)
    uint64_t keyError_ = 0;     // mode 0 encoder: luma error the last key picture sent or tried left
    uint64_t ghostError_ = 0;   // mode 0 encoder: luma error the delta tried last left
    uint64_t ghostKept_ = 0;    // mode 0 encoder: the same of the last delta kept over a key picture
    double ghostMotion_ = 0;    // mode 0 encoder: what the delta tried last changed beyond that error
    bool paybackHold_ = false;  // mode 0 encoder: the next delta frame is held
    int skipsInRow_ = 0;         // frames the encoder has held back since the last coded one

    std::unique_ptr<CImageCoder> imageCoder_;
    std::unique_ptr<CMotionUnit> motion_;  // mode 1; its reference is the last picture
    std::unique_ptr<CBlurFilter> blur_;
    std::vector<int16_t> referencePlanes_[3];  // mode 0 reconstruction (wavelet domain)
    int16_t* referencePlanePointers_[3] = {};
    std::vector<int16_t> prediction_;  // mode 1: three planes
    std::vector<int16_t> source_;      // mode 1 encoder: the frame's planes while a delta is coded
    int16_t* predictionPlanes_[3] = {};
    std::vector<uint8_t> lumaReference_;
    std::vector<uint8_t> lumaSpare_;
    std::vector<uint8_t> picture_;  // decoder: converted picture for the post-filter
    std::vector<uint8_t> repack_;
    std::vector<uint8_t> ghostKey_;  // mode 0 encoder: a key picture tried in place of a delta
    const int16_t* decoded_[3] = {};  // decoder: the last picture's planes
    ptrdiff_t decodedStride_ = 0;
};

}  // namespace lmvideo
