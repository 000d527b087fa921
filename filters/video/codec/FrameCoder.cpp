#include "codec/FrameCoder.h"

#include "codec/BlurFilter.h"
#include "codec/ColourConversion.h"
#include "codec/CpuFeatures.h"
#include "codec/ImageCoder.h"
#include "codec/MotionUnit.h"
#include "codec/Wavelet.h"

#include <algorithm>
#include <cmath>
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

// A mode 1 key frame follows once the reconstruction's luma error has grown
// by this factor over the smallest since the last key frame.
constexpr double kDriftFactor = 1.25;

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

int16_t* const* CFrameCoder::ReferencePlanes() {
    for (int c = 0; c < 3; ++c)
        referencePlanePointers_[c] = referencePlanes_[c].data();
    return referencePlanePointers_;
}

void CFrameCoder::Release() {
    imageCoder_.reset();
    motion_.reset();
    blur_.reset();
    for (auto& p : referencePlanes_)
        std::vector<int16_t>().swap(p);
    std::vector<uint8_t>().swap(store_);
    std::vector<int16_t>().swap(prediction_);
    std::vector<uint8_t>().swap(lumaReference_);
    std::vector<uint8_t>().swap(lumaSpare_);
    std::vector<uint8_t>().swap(picture_);
    storeLength_ = 0;
}

void CFrameCoder::Allocate(bool encoderUse) {
    const size_t pixels = static_cast<size_t>(width_) * height_;
    imageCoder_ = std::make_unique<CImageCoder>(width_, height_, config_);
    if (mode_ == 1) {
        const int level = config_ == CodecConfig::Older ? 0 : SelectSearchLevel();
        motion_ = std::make_unique<CMotionUnit>(width_, height_, level, config_);
        prediction_.assign(pixels * 3, 0);
    }
    for (auto& p : referencePlanes_)
        p.assign(pixels, 0);
    if (encoderUse) {
        lumaReference_.assign(pixels, 0);
        lumaSpare_.assign(pixels, 0);
        store_.assign(kReferenceStoreBytes, 0);
    } else {
        picture_.assign(pixels * 3, 0);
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
    uint64_t absolute = 0, squares = 0;
    for (size_t i = 0; i < n; ++i) {
        const int d = lumaSpare_[i] - lumaReference_[i];
        const uint32_t a = static_cast<uint32_t>(d < 0 ? -d : d);
        absolute += a;
        squares += a * a;
    }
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
        if (!key) {
            if (offset)
                ExtractLumaOffset(lumaSpare_.data(), source, pixels);
            else
                ExtractLuma(lumaSpare_.data(), source, pixels);
            if (SameScene()) {
                lumaReference_.swap(lumaSpare_);
            } else {
                const uint64_t cap = std::min<uint64_t>(2 * uint64_t{keySize_}, uint64_t{diffSize_} + 16000);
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
        if (key) {
            const size_t limit = PictureLimit(keyBudget - 1, 1 + kPictureTail, outputCapacity);
            if (limit == 0)
                return kCodecBadArgument;
            const int n = imageCoder_->EncodeImage(source, payload, payloadCapacity - kPictureTail, limit, nullptr);
            if (n < 0)
                return n;
            coded = EndPicture(payload, n);
            keyRequest_ = false;
            driftKeyDue_ = false;
            driftBase_ = -1;
            budget_ = diffSize_;
            if (settings_.kps >= std::ceil(frameRate_)) {
                // Every frame becomes a key frame; no reference is kept.
                keyRequest_ = true;
            } else {
                std::memcpy(store_.data(), payload, coded);
                storeLength_ = coded;
                referenceIsKey_ = true;
                if (offset)
                    ExtractLumaOffset(lumaReference_.data(), source, pixels);
                else
                    ExtractLuma(lumaReference_.data(), source, pixels);
            }
            output[0] = 0x00;
        } else {
            const int32_t r = mode_ == 0 ? EncodeDeltaWavelet(source, payload, payloadCapacity, &coded)
                                         : EncodeDeltaMotion(source, payload, payloadCapacity, &coded);
            if (r == kCodecSkipped) {
                // A delta that changes nothing is not sent, and its budget
                // is not carried over (carrying it spent more bytes for less
                // at the larger sizes).
                AdvanceFrameCounter();
                return kCodecSkipped;
            }
            if (r != kCodecOk) {
                keyRequest_ = true;  // the stream recovers with a key frame
                return r;
            }
            referenceIsKey_ = false;
            keyRequest_ = false;
            budget_ = diffSize_;
            output[0] = settings_.block == 16 ? 0x11 : 0x01;
        }
        *keyFrame = key;
        *length = coded + 1;
        AdvanceFrameCounter();
        return kCodecOk;
    } catch (const std::bad_alloc&) {
        return kCodecOutOfMemory;
    }
}

int32_t CFrameCoder::EncodeDeltaWavelet(const uint8_t* frame, uint8_t* payload, size_t capacity, size_t* length) {
    const size_t limit = PictureLimit(int64_t{budget_} - 1, 1 + kPictureTail, capacity + 1);
    if (limit == 0)
        return kCodecBadArgument;
    for (int c = 0; c < 3; ++c)
        savedPlanes_[c].assign(referencePlanes_[c].begin(), referencePlanes_[c].end());
    int16_t* const* planes = ReferencePlanes();
    imageCoder_->DecodePlanes(store_.data(), storeLength_, planes, referenceIsKey_);
    if (!referenceIsKey_)
        DampChroma(planes, imageCoder_->PlaneWidths(), imageCoder_->PlaneHeights(), kDeltaChromaFlags);
    const int n = imageCoder_->EncodeImage(frame, payload, capacity - kPictureTail, limit, planes);
    if (n < 0)
        return n;
    const size_t coded = EndPicture(payload, n);
    if (imageCoder_->DecodesToNothing(payload, coded)) {
        // The reference stays as it was, for the decoder sees nothing.
        for (int c = 0; c < 3; ++c)
            referencePlanes_[c].swap(savedPlanes_[c]);
        return kCodecSkipped;
    }
    std::memcpy(store_.data(), payload, coded);
    storeLength_ = coded;
    *length = coded;
    return kCodecOk;
}

int32_t CFrameCoder::EncodeDeltaMotion(const uint8_t* frame, uint8_t* payload, size_t capacity, size_t* length) {
    const size_t pixels = static_cast<size_t>(width_) * height_;
    int16_t* working = imageCoder_->Pixels();
    if (imageCoder_->DecodeImage(store_.data(), storeLength_) != 0)
        return kCodecReferenceFailed;
    if (!referenceIsKey_)
        for (size_t i = 0; i < pixels * 3; ++i)
            working[i] = static_cast<int16_t>(working[i] + prediction_[i]);

    // Drift: the residuals of mode 1 pass the integer lifting again at every
    // frame and the finest levels' rounding is never coded, so the
    // reconstruction drifts away from the source between key frames. The
    // luma error of the previous frame's reconstruction against its source
    // (the spare luma) is compared with the smallest since the last key
    // frame; a key frame follows once it has grown by a quarter (1 dB).
    if (!referenceIsKey_) {
        uint64_t squares = 0;
        for (size_t i = 0; i < pixels; ++i) {
            const int d = std::clamp<int>(working[3 * i], 0, 255) - lumaSpare_[i];
            squares += static_cast<uint64_t>(d * d);
        }
        const double error = static_cast<double>(squares) / static_cast<double>(pixels);
        if (driftBase_ < 0 || error < driftBase_)
            driftBase_ = std::max(error, 1.0);
        else if (error > kDriftFactor * driftBase_)
            driftKeyDue_ = true;
    }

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
    motion_->SetReference(working);
    motion_->Predict(prediction_.data());

    if (UseOffsetForm())
        ConvertRgbToYCbCrOffset(working, frame, pixels);
    else if (config_ == CodecConfig::Older)
        ConvertRgbToYCbCrPlain(working, frame, pixels);
    else
        ConvertRgbToYCbCr(working, frame, pixels);
    for (size_t i = 0; i < pixels; ++i)
        lumaReference_[i] = static_cast<uint8_t>(std::clamp<int>(working[3 * i], 0, 255));
    for (size_t i = 0; i < pixels * 3; ++i)
        working[i] = static_cast<int16_t>(working[i] - prediction_[i]);

    const int64_t wanted = std::max<int64_t>(int64_t{budget_} - static_cast<int64_t>(vectors) - 1, 250);
    const size_t limit = PictureLimit(wanted, 1 + vectors + kPictureTail, capacity + 1);
    if (limit == 0)
        return kCodecVectorFailed;
    const int n =
        imageCoder_->EncodeResidual(working, payload + vectors, capacity - vectors - kPictureTail, limit);
    if (n < 0)
        return n;
    const size_t coded = EndPicture(payload + vectors, n);
    std::memcpy(store_.data(), payload + vectors, coded);
    storeLength_ = coded;
    *length = vectors + coded;
    return kCodecOk;
}

bool CFrameCoder::ReconstructReference(std::vector<int16_t>& picture) {
    if (!imageCoder_ || !encoderUse_ || storeLength_ == 0 || keyRequest_)
        return false;
    const size_t samples = static_cast<size_t>(width_) * height_ * 3;
    if (mode_ == 0) {
        // The reconstruction planes still hold what the last delta was coded
        // against; the stored picture completes them as a decoder does.
        std::vector<int16_t> planes[3];
        int16_t* pointers[3];
        for (int c = 0; c < 3; ++c) {
            planes[c] = referencePlanes_[c];
            pointers[c] = planes[c].data();
        }
        imageCoder_->DecodePlanes(store_.data(), storeLength_, pointers, referenceIsKey_);
        picture.resize(samples);
        for (size_t i = 0; i < samples / 3; ++i)
            for (int c = 0; c < 3; ++c)
                picture[3 * i + c] = planes[c][i];
        CWaveletTransform(width_, height_, RoundingOf(config_)).Inverse(picture.data());
        return true;
    }
    imageCoder_->DecodeImage(store_.data(), storeLength_);
    const int16_t* working = imageCoder_->Pixels();
    picture.assign(working, working + samples);
    if (!referenceIsKey_)
        for (size_t i = 0; i < samples; ++i)
            picture[i] = static_cast<int16_t>(picture[i] + prediction_[i]);
    return true;
}

const int16_t* CFrameCoder::DecodedPicture() const {
    return imageCoder_ && !encoderUse_ && keySeen_ ? imageCoder_->Pixels() : nullptr;
}

void CFrameCoder::ConvertOutput(const int16_t* samples, bool offset) {
    const size_t pixels = static_cast<size_t>(width_) * height_;
    if (kind_ == kPictureRgb24) {
        const InverseKernel& kernel = InverseKernelFor(config_);
        (offset ? kernel.offset : kernel.plain)(samples, picture_.data(), pixels);
    }
    else if (kind_ == kPictureRgb565)
        (offset ? ConvertYCbCrOffsetToRgb565 : ConvertYCbCrToRgb565)(samples, picture_.data(), pixels);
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
        if (mode_ == 0 || key) {
            int16_t* const* planes = ReferencePlanes();
            if (!key && !previousWasKey_)
                DampChroma(planes, imageCoder_->PlaneWidths(), imageCoder_->PlaneHeights(), kDeltaChromaFlags);
            if (imageCoder_->DecodePicture(payload, payloadBytes, planes, key) != 0)
                return kCodecFail;
            ConvertOutput(imageCoder_->Pixels(), false);
            blur = postFilter && rgb24 && (mode_ == 0 ? !key : config_ == CodecConfig::Current);
        } else {
            const size_t pixels = static_cast<size_t>(width_) * height_;
            int16_t* working = imageCoder_->Pixels();
            size_t vectors = 0;
            try {
                vectors = std::min(motion_->DecodeVectors(payload, payloadBytes), payloadBytes);
                motion_->SetReference(working);
                motion_->Predict(prediction_.data());
            } catch (const std::bad_alloc&) {
                return kCodecReferenceFailed;
            }
            // A residual cut short or missing decodes as far as it goes.
            imageCoder_->DecodeImage(payload + vectors, payloadBytes - vectors);
            for (size_t i = 0; i < pixels * 3; ++i)
                working[i] = static_cast<int16_t>(working[i] + prediction_[i]);
            ConvertOutput(working, UseOffsetForm());
            blur = postFilter && rgb24 && config_ == CodecConfig::Current;
        }
        if (blur) {
            if (!blur_)
                blur_ = std::make_unique<CBlurFilter>(width_, height_);
            const uint32_t start = TraceMilliseconds();
            CodecDebugLog("----------- Blur");
            blur_->Apply(picture_.data());
            LogTiming(start, TraceMilliseconds(), "!!!!!!!!!!!!!!! Blur");
        }
        previousWasKey_ = key;
        if (pictureSize && picture)
            *pictureSize = WriteOutputRows(picture_.data(), width_, height_, picture, pictureBytes, frameWidth_,
                                           frameHeight_, kind_);
        return kCodecOk;
    } catch (const std::bad_alloc&) {
        return kCodecOutOfMemory;
    }
}

}  // namespace lmvideo
