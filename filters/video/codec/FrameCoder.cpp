#include "codec/FrameCoder.h"

#include "codec/BlurFilter.h"
#include "codec/ColourConversion.h"
#include "codec/CpuFeatures.h"
#include "codec/ImageCoder.h"
#include "codec/MotionUnit.h"
#include "codec/SadKernels.h"
#include "codec/Wavelet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace lmvideo {

namespace {

// Smallest picture budget: the count record and one word, so that a coded
// picture always declares a word and decodes on both sides alike.
constexpr int64_t kMinPictureBudget = 16;
constexpr int kMotionModeMinimum = 16;

uint64_t IntegerSqrt(uint64_t v) {
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// DampChroma flags between delta frames: luma untouched, both chroma planes damped.
constexpr int kDeltaChromaFlags[3] = {0, 1, 1};

// Mode 1 drift: every decoded residual passes the integer lifting, whose
// predict steps round down; on the levels a residual does not reach, odd
// positions come out lower than the even ones, so each delta leaves the same
// small pattern on the transform's grid (highest at positions that are even
// at every level), in all three planes alike, and no later delta codes it
// away (it lies on the finest levels, a dense set of small coefficients).
// It grows into a lattice over flat areas. A key frame follows once the
// reconstruction's luma error has grown by kDriftFactor (1 dB) over the
// smallest since the last key frame, or once the error's periodic part on
// the 8 x 8 grid (the mean at each position modulo 8, less the mean, as an
// RMS) exceeds kLatticeLimit levels in R, G or B and kLatticeGrowth times
// what the first delta after the key frame left.
constexpr double kDriftFactor = 1.25;
constexpr double kLatticeLimit = 3.0;
constexpr double kLatticeGrowth = 2.0;
constexpr int kGrid = 8;
constexpr int kDriftBand = 4;
constexpr int kDriftBands = 8;
// Where the picture is flat and changes little, residuals reach only the
// coarse levels and the lattice grows fastest, on the coarsest grid the
// transform's levels give (16 pixels at common sizes), and nothing hides it.
// When blocks of kFlatGrid columns whose luma varies by less than
// kFlatDeviation (standard deviation) make up kFlatShare of the picture, a
// key frame also follows once the lattice over them, on that grid, exceeds
// kFlatLatticeLimit levels and kFlatLatticeGrowth times what the first delta
// after the key frame left there. (A lower limit over the whole picture cost
// textured scenes up to 1.5 dB in key frames for a lattice no one sees.)
constexpr int kFlatGrid = 16;
constexpr double kFlatDeviation = 4.0;
constexpr double kFlatShare = 0.25;
constexpr double kFlatLatticeLimit = 2.0;
constexpr double kFlatLatticeGrowth = 1.5;

// Mode 1 chroma: a delta after one that carried the chroma residual leaves
// it out while each chroma plane's prediction error is within kChromaChange
// of the error the chroma carried last left (motion compensation moves the
// chroma along; what it misses waits a frame). Chroma takes a tenth of the
// words but leaves as much lattice per decoded residual as luma; the words
// it leaves go to luma.
constexpr double kChromaChange = 1.5;

// A frame is held back when the picture shown is within this factor of the
// luma error a coded frame left, for at most kHeldFrames frames in a row:
// mode 1 compares pictures, mode 0 wavelet planes (their sums of squares
// weigh the levels otherwise, and a larger factor lost on zooming scenes).
// Mode 0 holds frames only at budgets below kWaveletHoldBitsPerPixel: above
// it, frames held on largely static scenes spent the bytes that the deltas
// changing nothing leave unspent, for less than they bring at other rates.
constexpr double kHoldFactor = 2.0;
constexpr double kWaveletHoldFactor = 1.0;
constexpr double kWaveletHoldBitsPerPixel = 0.11;
constexpr int kHeldFrames = 2;

// Mode 0 at the start: the first two key frames get half the key budget, and
// deltas the size of DiffSize spend most of their bytes on what moves, never
// refining the static background those keys left coarse. So during the first
// kBuildFrames frames, while at most kBuildMovingShare of the luma moved by
// more than kBuildLumaStep since the last frame, frames are held until the
// budget reaches the scene-change cap and the background is built up in
// large deltas, which later deltas leave in place.
constexpr uint32_t kBuildFrames = 20;
constexpr double kBuildMovingShare = 0.03;
constexpr int kBuildLumaStep = 4;

// Share of the pixels whose luma moved by more than `step`.
double MovingShare(const uint8_t* a, const uint8_t* b, size_t pixels, int step) {
    size_t moved = 0;
    for (size_t i = 0; i < pixels; ++i)
        moved += std::abs(int{a[i]} - int{b[i]}) > step;
    return pixels > 0 ? static_cast<double>(moved) / static_cast<double>(pixels) : 0.0;
}

// Mode 0 has no motion compensation: where something moves, a delta of the
// usual size removes the old position only in part, and both positions stay
// on screen for many frames (ghosts). A delta that leaves more than
// kGhostFactor times the luma error the last coded frame or the last key
// picture left, or more than kGhostSteady times what the last key picture
// sent or tried left (a ghost that builds up over several deltas doubles
// from none of them to the next), is coded as a key frame instead when the
// key picture's error plus kHeldMotionShare of the motion (what showing the
// reference again costs, less the error the last coded frame left) is at
// most the delta's. The frame after the key frame is held to pay its bytes
// back and shows the key picture again, which costs about the motion: where
// a delta nearly follows what moves, key frames and held frames in turn
// show it less well and less smoothly.
// After a delta kept so (the key picture was not enough better), a key
// picture is tried again only for a delta leaving kGhostRetry times more.
constexpr double kGhostFactor = 2.0;
constexpr double kGhostSteady = 1.5;
constexpr double kHeldMotionShare = 0.1;
constexpr double kGhostRetry = 1.25;
// EncodeDeltaWavelet's answer for such a delta (not a frame coder result).
constexpr int32_t kDeltaLeavesGhost = 2;

// Weight of a motion vector's distance from the one the vector coder codes
// cheapest, in SAD units per pixel: vectors take most of a small budget, and
// a near-equal match that codes cheaper leaves the residual more bytes.
constexpr int kVectorRate = 32;

// A decoder reads a coded picture's words up to its length minus 12 bytes,
// never its last six: each picture ends with six bytes that only keep its
// last words readable, and the coefficient coder, which counts 12 bytes for
// its count record, gets the whole budget but the header byte.
constexpr size_t kPictureTail = 6;

size_t EndPicture(uint8_t* picture, int coded) {
    std::memset(picture + coded, 0, kPictureTail);
    return static_cast<size_t>(coded) + kPictureTail;
}

}  // namespace

CFrameCoder::CFrameCoder(CodecConfig config, float frameRate)
    : config_(config),
      requestedMode_(config == CodecConfig::Older ? 1 : 0),
      mode_(requestedMode_),
      rmsThreshold_(config == CodecConfig::Older ? 32 : 23),
      frameRate_(frameRate) {}

CFrameCoder::~CFrameCoder() = default;

bool CFrameCoder::SetCodecMode(int mode) {
    if (mode != 0 && mode != 1)
        return false;
    requestedMode_ = mode;
    return true;
}

void CFrameCoder::StartStream() {
    budget_ = diffSize_;
    frameCounter_ = 0;
    keyRequest_ = true;
}

bool CFrameCoder::UseOffsetForm() const { return config_ == CodecConfig::Current && version4_ && mode_ != 0; }

void CFrameCoder::AdvanceFrameCounter() {
    if (frameCounter_ != UINT32_MAX)
        ++frameCounter_;
}

void CFrameCoder::Release() {
    imageCoder_.reset();
    motion_.reset();
    blur_.reset();
    for (auto& p : referencePlanes_)
        std::vector<int16_t>().swap(p);
    std::vector<int16_t>().swap(prediction_);
    std::vector<uint8_t>().swap(lumaReference_);
    std::vector<uint8_t>().swap(lumaSpare_);
    std::vector<uint8_t>().swap(picture_);
    referenceKept_ = false;
    for (auto& d : decoded_)
        d = nullptr;
}

void CFrameCoder::Allocate(bool encoderUse) {
    const size_t pixels = static_cast<size_t>(width_) * height_;
    imageCoder_ = std::make_unique<CImageCoder>(width_, height_, config_);
    if (mode_ == 1) {
        const int level = config_ == CodecConfig::Older ? 0 : SelectSearchLevel();
        motion_ = std::make_unique<CMotionUnit>(width_, height_, level, config_);
        prediction_.assign(pixels * 3, 0);
        for (int c = 0; c < 3; ++c)
            predictionPlanes_[c] = prediction_.data() + pixels * c;
    }
    for (int c = 0; c < 3; ++c) {
        referencePlanes_[c].assign(pixels, 0);
        referencePlanePointers_[c] = referencePlanes_[c].data();
    }
    if (encoderUse) {
        lumaReference_.assign(pixels, 0);
        lumaSpare_.assign(pixels, 0);
    }
}

int32_t CFrameCoder::Configure(int width, int height, int kind, int32_t channel, uint32_t keySize,
                               uint32_t diffSize, float* frameRate, bool encoderUse) {
    channel_ = channel;
    if (frameRate)
        frameRate_ = *frameRate;
    kind_ = kind;
    // The encoder switches modes at once and codes a key frame next; the
    // decoder switches when a key frame arrives (DecodeFrame).
    if (encoderUse && requestedMode_ != mode_) {
        mode_ = requestedMode_;
        keyRequest_ = true;
    }
    if (width <= 0 || height <= 0 || width > kMaxPictureDimension || height > kMaxPictureDimension)
        return kCodecBadPictureSize;
    // Mode 1 works on whole 8 x 8 blocks in both configurations; mode 0 of
    // the older configuration codes the full picture, the current one aligns
    // it down to multiples of 4.
    const int align = mode_ == 1 ? 8 : config_ == CodecConfig::Older ? 1 : 4;
    const int w = width & ~(align - 1);
    const int h = height & ~(align - 1);
    const int minimum = mode_ == 1 ? kMotionModeMinimum : 4;
    if (w < minimum || h < minimum)
        return kCodecBadPictureSize;
    frameWidth_ = width;
    frameHeight_ = height;
    const bool rebuild = !imageCoder_ || w != width_ || h != height_ || (mode_ == 1 && !motion_) ||
                         encoderUse != encoderUse_;
    if (!rebuild) {
        if (config_ == CodecConfig::Current) {
            keySize_ = keySize;
            diffSize_ = diffSize;
        }
        return kCodecOk;
    }
    Release();
    width_ = w;
    height_ = h;
    encoderUse_ = encoderUse;
    try {
        Allocate(encoderUse);
    } catch (const std::bad_alloc&) {
        Release();
        width_ = height_ = 0;
        return kCodecOutOfMemory;
    }
    keySize_ = keySize;
    diffSize_ = diffSize;
    budget_ = diffSize;
    frameCounter_ = 0;
    referenceIsKey_ = true;
    return kCodecOk;
}

bool CFrameCoder::SameScene() {
    const size_t n = static_cast<size_t>(width_) * height_;
    const SceneSums sums = SceneKernelFor(config_).sums(lumaSpare_.data(), lumaReference_.data(), n);
    const uint64_t absolute = sums.absolute, squares = sums.squares;
    const uint64_t mad = absolute / n;
    const uint64_t rms = IntegerSqrt(squares / n);
    const uint64_t fluctuation = rms > mad ? rms - mad : mad - rms;
    const bool changed = (mad >= settings_.sadThreshold && fluctuation >= settings_.fluctuationThreshold) ||
                         rms >= rmsThreshold_;
    return !changed;
}

size_t CFrameCoder::PictureLimit(int64_t wanted, size_t used, size_t capacity) const {
    const size_t room = std::min(kReferenceStoreBytes, capacity);
    if (room < used + static_cast<size_t>(kMinPictureBudget))
        return 0;
    return static_cast<size_t>(std::clamp<int64_t>(wanted, kMinPictureBudget, static_cast<int64_t>(room - used)));
}

int32_t CFrameCoder::EncodeFrame(const uint8_t* frame, size_t frameBytes, uint8_t* output, size_t outputCapacity,
                                 bool* keyFrame, size_t* length) {
    if (length)
        *length = 0;
    if (keyFrame)
        *keyFrame = false;
    if (!imageCoder_ || !encoderUse_)
        return kCodecNotConfigured;
    if (!frame || !output || !keyFrame || !length)
        return kCodecBadArgument;
    try {
        const size_t rowBytes = 3 * static_cast<size_t>(width_);
        const size_t frameStride = (3 * static_cast<size_t>(frameWidth_) + 3) & ~size_t{3};
        if (frameBytes < frameStride * static_cast<size_t>(height_ - 1) + rowBytes)
            return kCodecBadArgument;
        const uint8_t* source = frame;
        if (frameStride != rowBytes) {
            // Only the first W x 3 bytes of the first H rows are coded, packed
            // (also when a full-width row of the older mode 0 is padded).
            if (repack_.size() != rowBytes * height_)
                repack_.assign(rowBytes * height_, 0);
            for (int y = 0; y < height_; ++y)
                std::memcpy(repack_.data() + rowBytes * y, frame + frameStride * y, rowBytes);
            source = repack_.data();
        }
        const size_t pixels = static_cast<size_t>(width_) * height_;
        const bool offset = UseOffsetForm();

        bool key = keyRequest_ || driftKeyDue_;
        int64_t keyBudget = keySize_;
        if (frameCounter_ < 2) {
            key = true;
            keyBudget = keySize_ / 2;
        }
        bool converted = false;  // the planes and lumaSpare_ hold the frame
        if (!key) {
            // A delta frame codes the frame in the form its luma goes with.
            ConvertRgbToYCbCrWithLuma(config_, offset, imageCoder_->Planes(), lumaSpare_.data(), source, pixels);
            converted = true;
            const uint64_t cap = SceneChangeCap();
            if (SameScene()) {
                lumaReference_.swap(lumaSpare_);
                if (HoldMotionFrame())
                    return kCodecSkipped;
            } else {
                if (budget_ < cap) {
                    budget_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{budget_} + diffSize_, UINT32_MAX));
                    AdvanceFrameCounter();
                    return kCodecSkipped;
                }
                key = true;
                keyBudget = static_cast<int64_t>(cap);
            }
        }

        uint8_t* payload = output + 1;
        const size_t payloadCapacity = outputCapacity > 0 ? outputCapacity - 1 : 0;
        size_t coded = 0;
        bool keyCoded = false;  // a key picture is in the payload
        if (!key) {
            // The planes hold the frame, converted with the scene test's luma.
            int32_t r = mode_ == 0 ? EncodeDeltaWavelet(payload, payloadCapacity, &coded)
                                   : EncodeDeltaMotion(payload, payloadCapacity, &coded);
            if (r == kDeltaLeavesGhost) {
                // The key picture replaces the delta when it leaves enough
                // less; else the delta is kept.
                const int32_t k = CodeGhostKey(source, payload, payloadCapacity, outputCapacity, &coded);
                if (k < 0)
                    return k;
                keyCoded = key = k == kCodecOk;
                r = kCodecOk;
                if (!key) {  // the delta's coefficients again, as a decoder reads them
                    if (!imageCoder_->DecodeCoefficients(payload, coded))
                        return kCodecFail;
                    KeepWaveletDelta(ghostError_);
                    ghostKept_ = ghostError_;
                }
            }
            if (r == kCodecSkipped) {
                // A delta that changes nothing is not sent, and its budget
                // is not carried over (carrying it spent more bytes for less
                // at the larger sizes); a held frame's is (EncodeDeltaWavelet).
                AdvanceFrameCounter();
                return kCodecSkipped;
            }
            if (r != kCodecOk) {
                keyRequest_ = true;  // the stream recovers with a key frame
                return r;
            }
            if (!key) {
                referenceIsKey_ = false;
                keyRequest_ = false;
                budget_ = diffSize_;
                output[0] = settings_.block == 16 ? 0x11 : 0x01;
            }
        }
        if (key) {
            if (!keyCoded) {
                const size_t limit = PictureLimit(keyBudget - 1, 1 + kPictureTail, outputCapacity);
                if (limit == 0)
                    return kCodecBadArgument;
                // On a scene change the frame is converted already: in the key
                // picture's form unless the deltas take the offset form. Else it
                // is converted here, with the deltas' luma bytes in the same pass.
                int n;
                if (converted && offset) {
                    n = imageCoder_->EncodeImage(source, payload, payloadCapacity - kPictureTail, limit, nullptr);
                } else {
                    int16_t* const* planes = imageCoder_->Planes();
                    if (!converted && offset)
                        ConvertRgbToYCbCrWithLumaOffset(config_, planes, lumaSpare_.data(), source, pixels);
                    else if (!converted)
                        ConvertRgbToYCbCrWithLuma(config_, false, planes, lumaSpare_.data(), source, pixels);
                    imageCoder_->Prepare(nullptr);
                    n = imageCoder_->EncodePrepared(payload, payloadCapacity - kPictureTail, limit);
                }
                if (n < 0)
                    return n;
                coded = EndPicture(payload, n);
            }
            keyRequest_ = false;
            driftKeyDue_ = false;
            driftBase_ = -1;
            latticeBase_ = -1;
            flatLatticeBase_ = -1;
            chromaSent_ = false;
            paybackHold_ = keyCoded;  // a key frame in place of a delta took more bytes
            ghostKept_ = 0;
            budget_ = diffSize_;
            if (settings_.kps >= std::ceil(frameRate_)) {
                // Every frame becomes a key frame; no reference is kept.
                keyRequest_ = true;
            } else {
                KeepKeyReference();
                lumaReference_.swap(lumaSpare_);  // the deltas' luma bytes
            }
            output[0] = 0x00;
        }
        skipsInRow_ = 0;
        *keyFrame = key;
        *length = coded + 1;
        AdvanceFrameCounter();
        return kCodecOk;
    } catch (const std::bad_alloc&) {
        return kCodecOutOfMemory;
    }
}

namespace {

// The sums of squared differences of one row of the decoded reference's luma
// (limited to 0...255, and with `Shift` moved to the offset form) against
// two luma rows: at most 2048 samples, so 32 bits hold them.
template <bool Shift>
void RowErrors(const int16_t* __restrict picture, const uint8_t* __restrict previous,
               const uint8_t* __restrict current, int n, uint32_t* toPrevious, uint32_t* toCurrent) {
    uint32_t sumPrevious = 0, sumCurrent = 0;
    LM_VECTORISE_ONCE(16)
    for (int x = 0; x < n; ++x) {
        int16_t r = std::clamp<int16_t>(picture[x], 0, 255);
        if constexpr (Shift)
            r = std::min<int16_t>(static_cast<int16_t>(r + 64), 255);
        const int16_t p = static_cast<int16_t>(r - previous[x]), c = static_cast<int16_t>(r - current[x]);
        sumPrevious += static_cast<uint32_t>(p * p);
        sumCurrent += static_cast<uint32_t>(c * c);
    }
    *toPrevious = sumPrevious;
    *toCurrent = sumCurrent;
}

}  // namespace

// Mode 1: the mean squared luma error of the decoded reference against the
// source it was coded from and against the new frame.
void CFrameCoder::ReferenceErrors(const uint8_t* previous, const uint8_t* current, double* toPrevious,
                                  double* toCurrent) const {
    uint64_t sumPrevious = 0, sumCurrent = 0;
    // A key picture is in the plain form; luma bytes are in the offset form
    // when the deltas are.
    const auto rowErrors = referenceIsKey_ && UseOffsetForm() ? RowErrors<true> : RowErrors<false>;
    const int16_t* y = motion_->ReferencePlane(0);
    const ptrdiff_t stride = motion_->ReferenceStride();
    for (int row = 0; row < height_; ++row) {
        const size_t at = static_cast<size_t>(row) * width_;
        uint32_t rowPrevious = 0, rowCurrent = 0;
        rowErrors(y + stride * row, previous + at, current + at, width_, &rowPrevious, &rowCurrent);
        sumPrevious += rowPrevious;
        sumCurrent += rowCurrent;
    }
    const double pixels = static_cast<double>(width_) * height_;
    *toPrevious = static_cast<double>(sumPrevious) / pixels;
    *toCurrent = static_cast<double>(sumCurrent) / pixels;
}

// A frame that the picture shown already matches nearly as well as a coded
// frame would is held back, and its bytes go to the next coded frame (the
// budget grows by DiffSize, as for a scene change, up to the same cap): each
// coded frame carries vectors, counts and the low band whatever its size,
// and a larger one refines what the frames after it keep. Mode 0 decides in
// EncodeDeltaWavelet, on the transformed delta.
bool CFrameCoder::HoldMotionFrame() {
    if (mode_ != 1)
        return false;
    double toCurrent = 0;
    // The scene test made the new luma the reference; the old one is the spare.
    ReferenceErrors(lumaSpare_.data(), lumaReference_.data(), &referenceError_, &toCurrent);
    if (!MayHold(toCurrent, referenceError_, 1.0, kHoldFactor))
        return false;
    lumaReference_.swap(lumaSpare_);  // the reference stays the last coded frame's
    Hold();
    AdvanceFrameCounter();
    return true;
}

uint64_t CFrameCoder::SceneChangeCap() const {
    return std::min<uint64_t>(2 * uint64_t{keySize_}, uint64_t{diffSize_} + 16000);
}

// Whether the frame may be held back: showing the picture again costs
// `toCurrent`, a coded frame left `coded` (at least `floor`).
bool CFrameCoder::MayHold(double toCurrent, double coded, double floor, double factor) const {
    return HoldingGrowsBudget() && skipsInRow_ < kHeldFrames && toCurrent <= factor * std::max(coded, floor);
}

// Whether a frame may be held at all: holding is on, a reference follows the
// frames so far, and the budget may grow by DiffSize within the cap.
bool CFrameCoder::HoldingGrowsBudget() const {
    return settings_.holdFrames && referenceKept_ && uint64_t{budget_} + diffSize_ <= SceneChangeCap();
}

// Mode 0 start-up build (kBuildFrames). The scene test made the new luma the
// reference; the last frame's is the spare.
bool CFrameCoder::BuildsBackground() const {
    return frameCounter_ < kBuildFrames && HoldingGrowsBudget() &&
           MovingShare(lumaReference_.data(), lumaSpare_.data(), static_cast<size_t>(width_) * height_,
                       kBuildLumaStep) <= kBuildMovingShare;
}

void CFrameCoder::Hold() {
    budget_ += diffSize_;
    ++skipsInRow_;
}

// The reference of the frames after a key frame: its planes (mode 0) or its
// picture (mode 1), as a decoder of the coded picture makes them.
void CFrameCoder::KeepKeyReference() {
    imageCoder_->ReconstructCoded();
    if (mode_ == 0) {
        imageCoder_->AddCoefficients(referencePlanePointers_, true);
        codingError_ = keyError_ = imageCoder_->LumaCodingError();
    } else {
        DecodedToReference(false);
    }
    referenceIsKey_ = true;
    referenceKept_ = true;
}

// Mode 1: the picture of a frame, the decoded coefficients' picture plus, for
// a delta frame, the prediction, becomes the motion reference.
void CFrameCoder::DecodedToReference(bool addPrediction) {
    const ptrdiff_t stride = motion_->ReferenceStride();
    int16_t* const reference[3] = {motion_->ReferencePlane(0), motion_->ReferencePlane(1), motion_->ReferencePlane(2)};
    imageCoder_->InverseCoefficients(reference, stride, addPrediction ? predictionPlanes_ : nullptr);
    motion_->FinishReference();
}

// Mode 0 (kGhostFactor): codes the frame as a key picture after a delta that
// left ghostError_. kCodecOk when the key picture leaves enough less luma
// error (it is in the payload, *coded its length), kDeltaLeavesGhost when
// the delta is to be kept, or a negative error.
int32_t CFrameCoder::CodeGhostKey(const uint8_t* source, uint8_t* payload, size_t payloadCapacity,
                                  size_t outputCapacity, size_t* coded) {
    const size_t limit = PictureLimit(int64_t{keySize_} - 1, 1 + kPictureTail, outputCapacity);
    if (limit == 0)
        return kDeltaLeavesGhost;
    ghostKey_.resize(payloadCapacity);
    // The luma bytes of the frame are the reference already (the scene test).
    ConvertRgbToYCbCrWithLuma(config_, false, imageCoder_->Planes(), lumaSpare_.data(), source,
                              static_cast<size_t>(width_) * height_);
    imageCoder_->Prepare(nullptr);
    const int n = imageCoder_->EncodePrepared(ghostKey_.data(), payloadCapacity - kPictureTail, limit);
    if (n < 0)
        return n;
    imageCoder_->ReconstructCoded();
    keyError_ = imageCoder_->LumaCodingError();  // what a key picture leaves now
    if (static_cast<double>(keyError_) + kHeldMotionShare * ghostMotion_ > static_cast<double>(ghostError_))
        return kDeltaLeavesGhost;
    std::memcpy(payload, ghostKey_.data(), static_cast<size_t>(n));
    *coded = EndPicture(payload, n);
    return kCodecOk;
}

int32_t CFrameCoder::EncodeDeltaWavelet(uint8_t* payload, size_t capacity, size_t* length) {
    const size_t limit = PictureLimit(int64_t{budget_} - 1, 1 + kPictureTail, capacity + 1);
    if (limit == 0)
        return kCodecBadArgument;
    if (BuildsBackground()) {
        Hold();
        return kCodecSkipped;
    }
    if (paybackHold_) {  // the key frame before took this frame's bytes
        paybackHold_ = false;
        ++skipsInRow_;
        return kCodecSkipped;
    }
    // The delta is coded against the reference damped between delta frames;
    // the reference itself is damped only once the delta is sent. The
    // delta's luma sum of squares is what showing the picture again costs,
    // in the same terms as the error a coded delta leaves.
    const bool damp = !referenceIsKey_;
    const uint64_t toCurrent = imageCoder_->Prepare(referencePlanePointers_, damp ? kDeltaChromaFlags : nullptr);
    const bool small = 8.0 * diffSize_ < kWaveletHoldBitsPerPixel * static_cast<double>(imageCoder_->Pixels());
    if (small && MayHold(static_cast<double>(toCurrent), static_cast<double>(codingError_),
                static_cast<double>(imageCoder_->Pixels()), kWaveletHoldFactor)) {
        Hold();
        return kCodecSkipped;
    }
    const int n = imageCoder_->EncodePrepared(payload, capacity - kPictureTail, limit);
    if (n < 0)
        return n;
    const size_t coded = EndPicture(payload, n);
    imageCoder_->ReconstructCoded();
    if (imageCoder_->CoefficientsAreZero())  // the decoder sees nothing, and damps nothing either
        return kCodecSkipped;
    const uint64_t left = imageCoder_->LumaCodingError();
    if (settings_.holdFrames &&
        (static_cast<double>(left) > kGhostFactor * static_cast<double>(std::min(codingError_, keyError_)) ||
         static_cast<double>(left) > kGhostSteady * static_cast<double>(keyError_)) &&
        static_cast<double>(left) > kGhostRetry * static_cast<double>(ghostKept_)) {
        ghostError_ = left;
        ghostMotion_ = toCurrent > codingError_ ? static_cast<double>(toCurrent - codingError_) : 0.0;
        *length = coded;
        return kDeltaLeavesGhost;
    }
    KeepWaveletDelta(left);
    *length = coded;
    return kCodecOk;
}

// Mode 0: the decoded delta (the image coder's coefficients) joins the
// reference, damped between delta frames first; `left` is its luma error.
void CFrameCoder::KeepWaveletDelta(uint64_t left) {
    codingError_ = left;
    if (!referenceIsKey_)
        DampChroma(referencePlanePointers_, imageCoder_->PlaneWidths(), imageCoder_->PlaneHeights(), kDeltaChromaFlags);
    imageCoder_->AddCoefficients(referencePlanePointers_, false);
}

// Mode 1 (kChromaChange): whether this delta leaves the chroma residual out.
// `planes` hold the residual.
bool CFrameCoder::ChromaWaits(int16_t* const* planes, size_t pixels) const {
    if (referenceIsKey_ || !chromaSent_)
        return false;
    for (int c = 1; c < 3; ++c) {
        const int16_t* p = planes[c];
        uint64_t squares = 0;
        LM_VECTORISE(16)
        for (size_t i = 0; i < pixels; ++i)
            squares += static_cast<uint64_t>(int32_t{p[i]} * p[i]);
        if (static_cast<double>(squares) > kChromaChange * chromaLeft_[c] * static_cast<double>(pixels))
            return false;
    }
    return true;
}

int32_t CFrameCoder::EncodeDeltaMotion(uint8_t* payload, size_t capacity, size_t* length) {
    const size_t pixels = static_cast<size_t>(width_) * height_;

    // The scene test made the new luma the reference; the old one is the spare.
    try {
        motion_->SetSearchFrames(lumaReference_.data(), lumaSpare_.data());
        motion_->SetVectorRate(kVectorRate);
        motion_->Search();
    } catch (const std::bad_alloc&) {
        return kCodecSearchFailed;
    }
    size_t vectors = 0;
    try {
        const size_t room = std::min(kReferenceStoreBytes - 1, capacity);
        vectors = motion_->EncodeVectors(payload, room);
    } catch (const std::bad_alloc&) {
        return kCodecVectorFailed;
    }
    if (vectors == 0)
        return kCodecVectorFailed;
    motion_->Predict(predictionPlanes_, width_);

    int16_t* const* planes = imageCoder_->Planes();  // the frame, converted with the scene test's luma
    // Only the rows the drift watch reads after the delta is coded.
    source_.resize(pixels * 3);
    const size_t bandSamples = static_cast<size_t>(kGrid) * width_;
    for (int band = 0; band < height_; band += DriftBandRows())
        for (int c = 0; c < 3; ++c)
            std::memcpy(source_.data() + pixels * c + static_cast<size_t>(band) * width_,
                        planes[c] + static_cast<size_t>(band) * width_, bandSamples * sizeof(int16_t));
    const int16_t* converted = planes[0];
    uint8_t* luma = lumaReference_.data();
    LM_VECTORISE(32)
    for (size_t i = 0; i < pixels; ++i)
        luma[i] = static_cast<uint8_t>(std::clamp<int16_t>(converted[i], 0, 255));
    for (int c = 0; c < 3; ++c) {
        int16_t* p = planes[c];
        const int16_t* q = predictionPlanes_[c];
        LM_VECTORISE(16)
        for (size_t i = 0; i < pixels; ++i)
            p[i] = static_cast<int16_t>(p[i] - q[i]);
    }

    // The chroma residual waits every other delta while the chroma predicted
    // changed little (kChromaChange): each decoded residual adds to the
    // lattice, chroma's more than its share of the bytes.
    const bool chromaWaits = ChromaWaits(planes, pixels);
    if (chromaWaits)
        for (int c = 1; c < 3; ++c)
            std::fill_n(planes[c], pixels, int16_t{0});
    const int64_t wanted = std::max<int64_t>(int64_t{budget_} - static_cast<int64_t>(vectors) - 1, 250);
    const size_t limit = PictureLimit(wanted, 1 + vectors + kPictureTail, capacity + 1);
    if (limit == 0)
        return kCodecVectorFailed;
    const int n = imageCoder_->EncodeResidual(payload + vectors, capacity - vectors - kPictureTail, limit);
    if (n < 0)
        return n;
    const size_t coded = EndPicture(payload + vectors, n);
    imageCoder_->ReconstructCoded();
    DecodedToReference(true);
    WatchDrift(budget_ > diffSize_, !chromaWaits);
    *length = vectors + coded;
    return kCodecOk;
}

namespace {

// Reconstruction errors gathered by position on a grid of n x n pixels:
// per plane the sums at each position and the sum of squares; per row of
// positions the pixels each of its positions took (none where no row fell).
struct GridErrors {
    int n = kGrid;
    int64_t sums[3][kFlatGrid][kFlatGrid] = {};
    double squares[3] = {};
    int64_t pixels[kFlatGrid] = {};
    int64_t total = 0;
};

// The periodic part of the error in R, G and B (BT.601, chroma at `chroma`
// times the planes' scale), the largest: the mean error at each position
// less the mean over the positions, as an RMS in levels, less what errors
// without a pattern leave in means over so few pixels (small pictures).
double Lattice(const GridErrors& g, double chroma) {
    const double weights[3][3] = {{1, 0, 1.402 * chroma}, {1, -0.344 * chroma, -0.714 * chroma}, {1, 1.772 * chroma, 0}};
    double lattice = 0;
    for (const auto& w : weights) {
        double v[kFlatGrid][kFlatGrid];
        double mean = 0, noise = 0;
        int positions = 0;
        const double meanSquare =
            (w[0] * w[0] * g.squares[0] + w[1] * w[1] * g.squares[1] + w[2] * w[2] * g.squares[2]) /
            static_cast<double>(std::max<int64_t>(g.total, 1));
        for (int y = 0; y < g.n; ++y) {
            if (g.pixels[y] == 0)
                continue;
            const double count = static_cast<double>(g.pixels[y]);
            for (int x = 0; x < g.n; ++x, ++positions) {
                v[y][x] = (w[0] * static_cast<double>(g.sums[0][y][x]) + w[1] * static_cast<double>(g.sums[1][y][x]) +
                           w[2] * static_cast<double>(g.sums[2][y][x])) /
                          count;
                mean += v[y][x];
                noise += meanSquare / count;
            }
        }
        if (positions == 0)
            continue;
        mean /= positions;
        double square = 0;
        for (int y = 0; y < g.n; ++y)
            if (g.pixels[y] != 0)
                for (int x = 0; x < g.n; ++x)
                    square += (v[y][x] - mean) * (v[y][x] - mean);
        lattice = std::max(lattice, std::sqrt(std::max((square - noise) / positions, 0.0)));
    }
    return lattice;
}

// A block of kGrid rows from y0 and kFlatGrid columns from x0 (a multiple of
// kFlatGrid): when the source's luma varies by less than kFlatDeviation, its
// errors join `flat` (a kFlatGrid grid) and the answer is true.
// `source` holds the three planes, `pixels` apart, `width` wide.
bool AddFlatBlock(const int16_t* source, size_t pixels, int width, const int16_t* const pictures[3],
                  ptrdiff_t stride, int x0, int y0, GridErrors& flat) {
    constexpr double kBlockPixels = kGrid * kFlatGrid;
    int64_t sum = 0, square = 0;
    for (int y = y0; y < y0 + kGrid; ++y) {
        const int16_t* luma = source + static_cast<size_t>(y) * width + x0;
        for (int x = 0; x < kFlatGrid; ++x) {
            sum += luma[x];
            square += luma[x] * luma[x];
        }
    }
    const double mean = static_cast<double>(sum) / kBlockPixels;
    if (static_cast<double>(square) / kBlockPixels - mean * mean >= kFlatDeviation * kFlatDeviation)
        return false;
    for (int c = 0; c < 3; ++c) {
        const int16_t* plane = source + pixels * c;
        for (int y = y0; y < y0 + kGrid; ++y)
            for (int x = x0; x < x0 + kFlatGrid; ++x) {
                const int32_t d = int32_t{plane[static_cast<size_t>(y) * width + x]} - pictures[c][stride * y + x];
                flat.sums[c][y % kFlatGrid][x % kFlatGrid] += d;
                flat.squares[c] += static_cast<double>(d) * d;
            }
    }
    for (int y = y0; y < y0 + kGrid; ++y)
        ++flat.pixels[y % kFlatGrid];
    flat.total += kGrid * kFlatGrid;
    return true;
}

// The errors of one reconstructed row against its source row (w a multiple
// of kGrid): the squares (as floats, which the compiler packs) and the sums
// at each position modulo kGrid.
void RowDrift(const int16_t* __restrict source, const int16_t* __restrict picture, int w, double* squares,
              int64_t* phases) {
    int32_t sums[kGrid] = {};
    float sq[kGrid] = {};
    for (int x = 0; x < w; x += kGrid)
        for (int k = 0; k < kGrid; ++k) {
            const int32_t d = int32_t{source[x + k]} - picture[x + k];
            sums[k] += d;
            sq[k] += static_cast<float>(d) * static_cast<float>(d);
        }
    for (int k = 0; k < kGrid; ++k) {
        *squares += sq[k];
        phases[k] += sums[k];
    }
}

}  // namespace

// Mode 1, after a delta: the reconstruction's error against the frame it
// coded, per plane and as a lattice on the grid (kDriftFactor); the chroma
// error when the delta carried chroma (kChromaChange).
// One band of kGrid rows in up to kDriftBand, at least kDriftBands of them,
// says as much of a lattice and of the error as all of them, for a fraction of
// the time: the rows from one band's start to the next's.
int CFrameCoder::DriftBandRows() const {
    return kGrid * std::clamp(height_ / kGrid / kDriftBands, 1, kDriftBand);
}

void CFrameCoder::WatchDrift(bool grownBudget, bool chromaSent) {
    const ptrdiff_t stride = motion_->ReferenceStride();
    const size_t pixels = static_cast<size_t>(width_) * height_;
    const int step = DriftBandRows();
    GridErrors all;
    double errors[3];
    for (int c = 0; c < 3; ++c) {
        const int16_t* source = source_.data() + pixels * c;
        const int16_t* picture = motion_->ReferencePlane(c);
        all.total = 0;
        for (int band = 0; band < height_; band += step)
            for (int y = band; y < band + kGrid; ++y, all.total += width_)
                RowDrift(source + static_cast<size_t>(y) * width_, picture + stride * y, width_, &all.squares[c],
                         all.sums[c][y % kGrid]);
        errors[c] = all.squares[c] / static_cast<double>(all.total);
    }
    std::fill_n(all.pixels, kGrid, all.total / (kGrid * kGrid));
    chromaSent_ = chromaSent;
    if (chromaSent)
        std::copy(errors + 1, errors + 3, chromaLeft_ + 1);
    // A frame coded with the bytes of frames held back before it is no
    // measure of what the frames after it keep, and is passed by. (Chroma
    // errors rise and fall with what moves by more than a quarter; their
    // drift shows in the lattice.)
    if (!grownBudget) {
        if (driftBase_ < 0 || errors[0] < driftBase_)
            driftBase_ = std::max(errors[0], 1.0);
        else if (errors[0] > kDriftFactor * driftBase_)
            driftKeyDue_ = true;
    }
    // A key picture coded coarsely has a lattice of its own, which no key
    // frame after it would lack: what counts is the growth.
    const double chroma = UseOffsetForm() ? 0.5 : 1.0;
    const double lattice = Lattice(all, chroma);
    if (latticeBase_ < 0)
        latticeBase_ = lattice;
    if (lattice > std::max(kLatticeLimit, kLatticeGrowth * latticeBase_))
        driftKeyDue_ = true;

    // The same over the flat blocks of the rows read (kFlatGrid).
    const int16_t* const pictures[3] = {motion_->ReferencePlane(0), motion_->ReferencePlane(1),
                                        motion_->ReferencePlane(2)};
    GridErrors flat;
    flat.n = kFlatGrid;
    size_t blocks = 0, flatBlocks = 0;
    for (int band = 0; band < height_; band += step)
        for (int x0 = 0; x0 + kFlatGrid <= width_; x0 += kFlatGrid, ++blocks)
            flatBlocks += AddFlatBlock(source_.data(), pixels, width_, pictures, stride, x0, band, flat);
    if (flatBlocks == 0 || static_cast<double>(flatBlocks) < kFlatShare * static_cast<double>(blocks))
        return;
    const double flatLattice = Lattice(flat, chroma);
    if (flatLatticeBase_ < 0)
        flatLatticeBase_ = flatLattice;
    if (flatLattice > std::max(kFlatLatticeLimit, kFlatLatticeGrowth * flatLatticeBase_))
        driftKeyDue_ = true;
}

void CFrameCoder::Interleave(const int16_t* const planes[3], ptrdiff_t stride, int width, int height,
                             std::vector<int16_t>& picture) {
    picture.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture[(static_cast<size_t>(y) * width + x) * 3 + c] = planes[c][stride * y + x];
}

bool CFrameCoder::ReconstructReference(std::vector<int16_t>& picture) {
    if (!imageCoder_ || !encoderUse_ || !referenceKept_ || keyRequest_)
        return false;
    if (mode_ == 0) {
        std::vector<int16_t> planes[3];
        int16_t* pointers[3];
        for (int c = 0; c < 3; ++c) {
            planes[c].resize(imageCoder_->Pixels());
            pointers[c] = planes[c].data();
        }
        imageCoder_->InverseSum(referencePlanePointers_, pointers, width_);
        const int16_t* const samples[3] = {pointers[0], pointers[1], pointers[2]};
        Interleave(samples, width_, width_, height_, picture);
        return true;
    }
    const int16_t* pointers[3] = {motion_->ReferencePlane(0), motion_->ReferencePlane(1), motion_->ReferencePlane(2)};
    Interleave(pointers, motion_->ReferenceStride(), width_, height_, picture);
    return true;
}

bool CFrameCoder::DecodedPicture(std::vector<int16_t>& picture) const {
    if (!imageCoder_ || encoderUse_ || !decoded_[0])
        return false;
    Interleave(decoded_, decodedStride_, width_, height_, picture);
    return true;
}

// Converts the picture into the output sample: row by row at the sample's
// stride, or through the packed picture that the post-filter works on.
size_t CFrameCoder::WritePicture(const int16_t* const planes[3], ptrdiff_t stride, bool offset, bool blur,
                                 uint8_t* picture, size_t pictureBytes) {
    const bool rgb24 = kind_ == kPictureRgb24;
    const size_t pixelBytes = rgb24 ? 3 : 2;
    const InverseKernel& inverse = InverseKernelFor(config_);
    const InverseFunction convert = rgb24 ? (offset ? inverse.offset : inverse.plain)
                                          : (offset ? ConvertYCbCrOffsetToRgb565 : ConvertYCbCrToRgb565);
    auto convertRows = [&](uint8_t* out, size_t outStride) {
        for (int y = 0; y < height_; ++y) {
            const int16_t* rows[3] = {planes[0] + stride * y, planes[1] + stride * y, planes[2] + stride * y};
            convert(rows, out + outStride * static_cast<size_t>(y), static_cast<size_t>(width_));
        }
    };
    if (blur) {
        picture_.resize(static_cast<size_t>(width_) * height_ * 3);
        convertRows(picture_.data(), 3 * static_cast<size_t>(width_));
        if (!blur_)
            blur_ = std::make_unique<CBlurFilter>(width_, height_);
        const uint32_t start = TraceMilliseconds();
        CodecDebugLog("----------- Blur");
        blur_->Apply(picture_.data());
        LogTiming(start, TraceMilliseconds(), "!!!!!!!!!!!!!!! Blur");
        return picture ? WriteOutputRows(picture_.data(), width_, height_, picture, pictureBytes, frameWidth_,
                                          frameHeight_, kind_)
                       : 0;
    }
    const size_t outStride = OutputStride(kind_, frameWidth_);
    if (!picture || outStride == 0 ||
        pictureBytes < outStride * static_cast<size_t>(frameHeight_ - 1) + pixelBytes * static_cast<size_t>(frameWidth_))
        return 0;
    convertRows(picture, outStride);
    return ExtendOutputRows(picture, width_, height_, frameWidth_, frameHeight_, kind_);
}

int32_t CFrameCoder::DecodeFrame(const uint8_t* coded, size_t codedBytes, uint8_t* picture, size_t pictureBytes,
                                 int width, int height, bool postFilter, int kind, size_t* pictureSize) {
    if (pictureSize)
        *pictureSize = 0;
    if (!coded || codedBytes == 0)
        return kCodecOk;
    const bool key = (coded[0] & 1) == 0;
    if (!key && !keySeen_)
        return kCodecOk;
    keySeen_ = true;
    if (key)
        mode_ = requestedMode_;
    float noRate = 0.0f;
    const int32_t configured = Configure(width, height < 0 ? -height : height, kind, 0, 0, 0, &noRate, false);
    if (configured != kCodecOk)
        return configured;
    try {
        const uint8_t* payload = coded + 1;
        const size_t payloadBytes = codedBytes - 1;
        const bool rgb24 = kind_ == kPictureRgb24;
        bool blur = false;
        bool offset = false;
        if (mode_ == 0 || key) {
            if (mode_ == 0 && !key && !previousWasKey_)
                DampChroma(referencePlanePointers_, imageCoder_->PlaneWidths(), imageCoder_->PlaneHeights(),
                           kDeltaChromaFlags);
            if (!imageCoder_->DecodeCoefficients(payload, payloadBytes))
                return kCodecFail;
            if (mode_ == 0) {
                imageCoder_->AddCoefficients(referencePlanePointers_, key);
                imageCoder_->InverseSum(referencePlanePointers_, imageCoder_->Planes(), width_);
                for (int c = 0; c < 3; ++c)
                    decoded_[c] = imageCoder_->Plane(c);
                decodedStride_ = width_;
                blur = postFilter && rgb24 && !key;
            } else {
                DecodedToReference(false);
                for (int c = 0; c < 3; ++c)
                    decoded_[c] = motion_->ReferencePlane(c);
                decodedStride_ = motion_->ReferenceStride();
                blur = postFilter && rgb24 && config_ == CodecConfig::Current;
            }
        } else {
            size_t vectors = 0;
            try {
                vectors = std::min(motion_->DecodeVectors(payload, payloadBytes), payloadBytes);
                motion_->Predict(predictionPlanes_, width_);
            } catch (const std::bad_alloc&) {
                return kCodecReferenceFailed;
            }
            // A residual cut short or missing decodes as far as it goes.
            imageCoder_->DecodeCoefficients(payload + vectors, payloadBytes - vectors);
            DecodedToReference(true);
            for (int c = 0; c < 3; ++c)
                decoded_[c] = motion_->ReferencePlane(c);
            decodedStride_ = motion_->ReferenceStride();
            offset = UseOffsetForm();
            blur = postFilter && rgb24 && config_ == CodecConfig::Current;
        }
        previousWasKey_ = key;
        if (pictureSize && picture)
            *pictureSize = WritePicture(decoded_, decodedStride_, offset, blur, picture, pictureBytes);
        return kCodecOk;
    } catch (const std::bad_alloc&) {
        return kCodecOutOfMemory;
    }
}

}  // namespace lmvideo
