/*
 * Turns speech frames into a bit stream of variable-length records and back, and keeps the codec's
 * resets, level averages and silence detector. Encoding runs AnalyseFrame, AccountEncoded and
 * PackFrame for a frame; decoding runs UnpackFrame, SynthesiseFrame and AccountDecoded. The packet
 * calls start at bit zero of their buffer, while the stream calls carry part frames and part bytes
 * from one call to the next. Both kinds share the same filter memories, so frames must be handed
 * over in their order in time.
 */
#include "SpeechCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace speech {

namespace {

// Silence detector settings of the noise-suppression levels 0..3.
struct SuppressionSetting {
    int meanLength;
    int varianceLength;
    float stationarity;
};
// Indexed by level. Level 0 never reports silence: a variance cannot be below its stationarity of
// 0, so Decide does not reach the threshold comparison.
constexpr SuppressionSetting kSuppression[] = {
    {25, 20, 0.0f}, {25, 15, 6.0f}, {25, 20, 8.0f}, {30, 30, 10.0f}};

// Truncated toward zero and saturated.
std::int16_t ToSample(float v) {
    // NaN fails both comparisons below, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);
}

// Bit positions are ints, but 2^28 bytes already hold 2^31 bits, one more than an int can count.
// The product is therefore formed in 64 bits and capped.
int BitCapacity(int bytes) {
    return static_cast<int>(std::min<long long>(8LL * bytes, INT_MAX));
}

SpeechFrameParams StartFrame() {
    SpeechFrameParams frame;
    frame.pitch = 50.0f;
    // Analysis keeps the previous frame's frequencies where its root search falls short, so the
    // first frame needs usable ones: they rise in even steps of 1/11, starting at index 1.
    for (int i = 1; i <= kLpcOrder; ++i) frame.lsf[i] = static_cast<float>(i) / 11.0f;
    std::fill(frame.fsMag, frame.fsMag + kHarmonics, 1.0f);
    return frame;
}

}  // namespace

// Replaces whatever SetNoiseSuppression chose, so a level has to be set again after a reset.
void SilenceDetector::Reset() {
    meanLength_ = 40;
    varianceLength_ = 20;
    stationarity_ = 10.0f;
    noiseThreshold_ = 40.0f;
    stationaryCount_ = 0;
    peakSpeechLevel_ = 0.0f;
}

// The variance is divided by its length less one, hence the minimum of 2. The noise threshold
// learned so far survives a change of settings.
void SilenceDetector::Configure(int meanLength, int varianceLength, float stationarity) {
    meanLength_ = std::clamp(meanLength, 1, kHistory);
    std::fill(history_, history_ + kHistory, 0.0f);
    varianceLength_ = std::clamp(varianceLength, 2, kHistory);
    stationarity_ = stationarity;
}

void SilenceDetector::Shift() {
    // Runs from the oldest entry down so that no value is overwritten before it has moved. Entry 0
    // keeps its old value until AnalyseFrame stores the new level, which it must do before calling
    // Decide.
    for (int i = kHistory - 1; i > 0; --i) history_[i] = history_[i - 1];
}

bool SilenceDetector::Decide() {
    float sum = 0.0f;
    for (int i = 0; i < meanLength_; ++i) sum += history_[i];
    const float mean = sum / static_cast<float>(meanLength_);

    float varianceSum = 0.0f;
    for (int i = 0; i < varianceLength_; ++i) varianceSum += history_[i];
    const float varianceMean = varianceSum / static_cast<float>(varianceLength_);
    float squares = 0.0f;
    for (int i = 0; i < varianceLength_; ++i) {
        const float d = history_[i] - varianceMean;
        squares += d * d;
    }
    const float variance = squares / static_cast<float>(varianceLength_ - 1);

    bool silence = false;
    if (variance >= stationarity_) {
        stationaryCount_ = 0;
    } else {
        silence = mean < noiseThreshold_;
        stationaryCount_ = std::min(stationaryCount_ + 1, 41);
        // Takes effect from the next frame. With a threshold of 40 and a stationarity of 10, a
        // steady level of 60 first passes as speech; on the 41st stationary frame in a row the
        // threshold becomes 65, and the frame after that is silence.
        if (stationaryCount_ > 40) noiseThreshold_ = mean + 0.5f * stationarity_;
    }
    if (mean > noiseThreshold_ && mean > peakSpeechLevel_) peakSpeechLevel_ = mean;
    return silence;
}

float SilenceDetector::TakePeakSpeechLevel() {
    const float peak = peakSpeechLevel_;
    peakSpeechLevel_ = 0.0f;
    return peak;
}

// Steers the level towards 58 with a dead zone of 4 either side: a peak of 50 gives 4, 55 gives 0
// and 65 gives -4. The negated test also catches NaN, and zero means that no speech was noted.
int LevelHintStep(float peakSpeechLevel) {
    if (!(peakSpeechLevel > 0.0f)) return 0;
    const float offset = 58.0f - peakSpeechLevel;
    if (offset < -4.0f) return -4;
    if (offset > 4.0f) return 4;
    return 0;
}

SpeechCodec::SpeechCodec() : random_(1) { Reset(); }

void SpeechCodec::Reset() {
    Prepared();
    ResetAnalysis();
    ResetSynthesis();
    encoderSum_ = decoderSum_ = 0.0f;
    encoderFrames_ = decoderFrames_ = 0;
    // Stays true until AccountEncoded meets a frame that is not silent.
    allSilent_ = true;
    carriedCount_ = 0;
    carriedByte_ = 0;
    carriedBits_ = 0;
    carriedInput_.clear();
    carriedInputBit_ = 0;
}

void SpeechCodec::ResetAnalysis() {
    encoderFrame_ = StartFrame();
    silence_.Reset();
    gainQuantiser_.Reset();
    pitchAverager_.Reset();
    std::fill(std::begin(speech_), std::end(speech_), 0.0f);
    dcMemory_ = {};
    pitchLowPassMemory_ = {};
    residualLowPassMemory_ = {};
    for (auto& memory : bandMemory_) memory = {};
    for (auto& memory : envelopeMemory_) std::fill(memory, memory + 3, 0.0f);
    // The first frame also searches around the previous frame's coarse pitch, so that needs a
    // plausible value.
    coarsePitch_[0] = coarsePitch_[1] = 50.0f;
}

void SpeechCodec::ResetSynthesis() {
    previous_ = StartFrame();
    gainDecoder_.Reset();
    std::fill(std::begin(carried_), std::end(carried_), 0.0f);
    periodStart_ = 0;
    std::fill(std::begin(prevPulseMix_), std::end(prevPulseMix_), 0.0f);
    std::fill(std::begin(prevNoiseMix_), std::end(prevNoiseMix_), 0.0f);
    std::fill(std::begin(pulseMemory_), std::end(pulseMemory_), 0.0f);
    std::fill(std::begin(noiseMemory_), std::end(noiseMemory_), 0.0f);
    std::fill(std::begin(enhancePoleMemory_), std::end(enhancePoleMemory_), 0.0f);
    std::fill(std::begin(enhanceZeroMemory_), std::end(enhanceZeroMemory_), 0.0f);
    tiltMemory_[0] = 0.0f;
    std::fill(std::begin(lpcMemory_), std::end(lpcMemory_), 0.0f);
    std::fill(std::begin(dispersionMemory_), std::end(dispersionMemory_), 0.0f);
    prevTilt_ = 0.0f;
    prevScale_ = 0.0f;
    noiseEstimate_ = 10.0f;
    firstFrame_ = true;
}

bool SpeechCodec::SetNoiseSuppression(int level) {
    if (level < 0 || level > 3) return false;
    const SuppressionSetting& s = kSuppression[level];
    silence_.Configure(s.meanLength, s.varianceLength, s.stationarity);
    return true;
}

float SpeechCodec::TakeEncoderLevel() {
    const float level = encoderFrames_ ? encoderSum_ / static_cast<float>(encoderFrames_) : 0.0f;
    encoderSum_ = 0.0f;
    encoderFrames_ = 0;
    return level;
}

float SpeechCodec::TakeDecoderLevel() {
    const float level = decoderFrames_ ? decoderSum_ / static_cast<float>(decoderFrames_) : 0.0f;
    decoderSum_ = 0.0f;
    decoderFrames_ = 0;
    return level;
}

void SpeechCodec::AccountEncoded() {
    encoderSum_ += 0.5f * (encoderFrame_.gain[0] + encoderFrame_.gain[1]);
    ++encoderFrames_;
    if (!encoderFrame_.silence) allSilent_ = false;
}

// A silent frame adds nothing but is counted, so it lowers the average: one frame at 60 and one
// silent frame give 30. AccountEncoded differs in that it adds the measured gain of silent frames
// too.
void SpeechCodec::AccountDecoded(const SpeechFrameParams& frame) {
    if (!frame.silence) decoderSum_ += 0.5f * (frame.gain[0] + frame.gain[1]);
    ++decoderFrames_;
}

void SpeechCodec::EncodeFrame(const float* samples, BitCursor& cursor) {
    AnalyseFrame(samples);
    AccountEncoded();
    PackFrame(cursor, encoderFrame_);
}

void SpeechCodec::OutputFrame(SpeechFrameParams& frame, std::int16_t* out) {
    float synthesised[kFrameSamples];
    SynthesiseFrame(frame, synthesised);
    // UnpackFrame fills in gain indices, not gains, so the accounting has to wait until synthesis
    // has had the frame.
    AccountDecoded(frame);
    for (int i = 0; i < kFrameSamples; ++i) out[i] = ToSample(synthesised[i]);
}

int SpeechCodec::EncodePacket(const std::int16_t* samples, int frames, std::uint8_t* out,
                              int outBytes) {
    if (frames < 0 || outBytes < 0 || (frames > 0 && !samples) || (outBytes > 0 && !out))
        return -1;
    if (frames == 0) return 0;
    BitCursor cursor;
    cursor.out = out;
    cursor.capacity = BitCapacity(outBytes);
    float frame[kFrameSamples];
    for (int f = 0; f < frames; ++f) {
        const std::int16_t* in = samples + static_cast<std::ptrdiff_t>(f) * kFrameSamples;
        std::copy(in, in + kFrameSamples, frame);
        EncodeFrame(frame, cursor);
    }
    // Pads with ones because a set first bit marks a silent frame: a decoder that reads on into
    // the padding gets silence. After 11 bits, five ones are added and 2 bytes returned.
    if (cursor.done % 8) PutBits(cursor, 0xFF, 8 - cursor.done % 8);
    return cursor.done / 8;
}

int SpeechCodec::EncodeStream(const std::int16_t* samples, int count, std::uint8_t* out,
                              int outBytes) {
    if (count < 0 || outBytes < 0 || (count > 0 && !samples) || (outBytes > 0 && !out))
        return -1;
    // An empty call flushes the part byte, padded with ones as in EncodePacket. Three carried bits
    // 101 become 0xFD.
    if (count == 0) {
        if (carriedBits_ == 0) return 0;
        if (outBytes < 1) return -1;
        out[0] = static_cast<std::uint8_t>(carriedByte_ | (0xFF << carriedBits_));
        carriedByte_ = 0;
        carriedBits_ = 0;
        return 1;
    }
    const long long total = static_cast<long long>(carriedCount_) + count;
    if (total < kFrameSamples) {
        std::copy(samples, samples + count, carriedSamples_ + carriedCount_);
        carriedCount_ += count;
        return 0;
    }

    BitCursor cursor;
    cursor.out = out;
    cursor.capacity = BitCapacity(outBytes);
    // The carried bits go back to the start of the new buffer, and packing continues behind them.
    if (carriedBits_ > 0 && outBytes > 0) {
        out[0] = carriedByte_;
        cursor.done = carriedBits_;
    }
    float frame[kFrameSamples];
    std::copy(carriedSamples_, carriedSamples_ + carriedCount_, frame);
    // Between calls fewer than kFrameSamples samples are carried, so this is at least 1; the check
    // on total ensures that the input has that many.
    int used = kFrameSamples - carriedCount_;
    std::copy(samples, samples + used, frame + carriedCount_);
    carriedCount_ = 0;
    EncodeFrame(frame, cursor);
    while (count - used >= kFrameSamples) {
        std::copy(samples + used, samples + used + kFrameSamples, frame);
        used += kFrameSamples;
        EncodeFrame(frame, cursor);
    }
    std::copy(samples + used, samples + count, carriedSamples_);
    carriedCount_ = count - used;
    // With no output room, out may be null and nothing was packed, so the carried bits stay as
    // they are.
    if (outBytes > 0) {
        // The unfinished byte is not counted in the result; the next call writes it again at its
        // own start. At bit 59, 7 bytes are returned and 3 bits carried.
        carriedBits_ = cursor.done % 8;
        carriedByte_ = carriedBits_
                           ? static_cast<std::uint8_t>(out[cursor.done / 8] & ((1 << carriedBits_) - 1))
                           : 0;
    }
    return cursor.done / 8;
}

int SpeechCodec::DecodePacket(const std::uint8_t* in, int inBytes, std::int16_t* out,
                              int outSamples, int frames) {
    if (frames < 0 || inBytes < 0 || outSamples < 0 || (inBytes > 0 && !in) ||
        (frames > 0 && !out))
        return -1;
    if (static_cast<long long>(frames) * kFrameSamples > outSamples) return -1;
    BitCursor cursor;
    cursor.in = in;
    cursor.capacity = BitCapacity(inBytes);
    for (int f = 0; f < frames; ++f) {
        SpeechFrameParams frame;
        if (!UnpackFrame(cursor, frame)) {
            // The packet ran out of bits: this and every later frame is silence.
            frame = SpeechFrameParams{};
            frame.silence = 1;
            // Without this, a later frame could read the leftover bits as its own, since a silent
            // frame needs just one.
            cursor.done = cursor.capacity;
        }
        OutputFrame(frame, out + static_cast<std::ptrdiff_t>(f) * kFrameSamples);
    }
    return frames * kFrameSamples;
}

int SpeechCodec::DecodeStream(const std::uint8_t* in, int inBytes, std::int16_t* out,
                              int outSamples) {
    if (inBytes < 0 || outSamples < 0 || (inBytes > 0 && !in) || (outSamples > 0 && !out))
        return -1;
    const long long unread =
        static_cast<long long>(carriedInput_.size()) - carriedInputBit_ / 8;
    // Refused before any byte is stored, so the carried input is unchanged. The limit also bounds
    // the bit count computed below.
    if (unread + inBytes > kMaxCarriedBytes) return -1;
    carriedInput_.insert(carriedInput_.end(), in, in + inBytes);

    int produced = 0;
    bool incomplete = false;
    while (produced + kFrameSamples <= outSamples) {
        BitCursor cursor;
        cursor.in = carriedInput_.data();
        cursor.done = carriedInputBit_;
        cursor.capacity = static_cast<int>(carriedInput_.size()) * 8;
        SpeechFrameParams frame;
        if (!UnpackFrame(cursor, frame)) {
            incomplete = true;
            break;
        }
        // Moves on only after a whole frame. A frame cut short is read again from its first bit
        // once more input has arrived.
        carriedInputBit_ = cursor.done;
        OutputFrame(frame, out + produced);
        produced += kFrameSamples;
    }
    // Drops the bytes that are fully read: at bit 21, two bytes go and reading resumes at bit 5.
    carriedInput_.erase(carriedInput_.begin(), carriedInput_.begin() + carriedInputBit_ / 8);
    carriedInputBit_ %= 8;
    // An empty call that runs short of bits ends the stream, and the incomplete frame is
    // discarded. If the loop stopped because the output was full, the input is kept.
    if (inBytes == 0 && incomplete) {
        carriedInput_.clear();
        carriedInputBit_ = 0;
    }
    return produced;
}

// PackFrame checks for room with this figure alone, so it must equal the sum of the field widths
// written there.
int SpeechCodec::FrameBits(const SpeechFrameParams& frame) {
    if (frame.silence) return kSilenceFrameBits;
    return frame.unvoiced ? kUnvoicedFrameBits : kVoicedFrameBits;
}

bool SpeechCodec::PutBits(BitCursor& cursor, unsigned value, int bits) {
    // Tested before anything is written, so a value goes in whole or not at all.
    if (bits < 0 || bits > 32 || bits > cursor.capacity - cursor.done) return false;
    for (int b = 0; b < bits; ++b, ++cursor.done) {
        std::uint8_t& byte = cursor.out[cursor.done / 8];
        // The lowest bit goes first, and zeros are written as well, so the buffer need not be
        // cleared. The value 5 in three bits at bit 6 sets bit 6, clears bit 7 and sets bit 0 of
        // the next byte.
        const auto mask = static_cast<std::uint8_t>(1u << (cursor.done % 8));
        if ((value >> b) & 1u) byte = static_cast<std::uint8_t>(byte | mask);
        else byte = static_cast<std::uint8_t>(byte & ~mask);
    }
    return true;
}

bool SpeechCodec::GetBits(BitCursor& cursor, int bits, unsigned* value) {
    // On failure neither the cursor nor the value changes.
    if (bits < 0 || bits > 32 || bits > cursor.capacity - cursor.done) return false;
    unsigned v = 0;
    for (int b = 0; b < bits; ++b, ++cursor.done)
        if ((cursor.in[cursor.done / 8] >> (cursor.done % 8)) & 1u) v |= 1u << b;
    *value = v;
    return true;
}

bool SpeechCodec::PackFrame(BitCursor& cursor, const SpeechFrameParams& frame) {
    if (FrameBits(frame) > cursor.capacity - cursor.done) return false;
    PutBits(cursor, frame.silence ? 1u : 0u, 1);
    if (frame.silence) return true;
    PutBits(cursor, static_cast<unsigned>(frame.gainIndex[1]), 5);
    PutBits(cursor, static_cast<unsigned>(frame.gainIndex[0]), 3);
    // Code 0 marks an unvoiced frame, so pitch indices are stored one higher: index 0 is sent as
    // 1.
    PutBits(cursor, frame.unvoiced ? 0u : static_cast<unsigned>(frame.pitchIndex + 1), 7);
    PutBits(cursor, static_cast<unsigned>(frame.jitterIndex), 1);
    for (int s = 0; s < kLsfStages; ++s)
        PutBits(cursor, static_cast<unsigned>(frame.lsfIndex[s]), kLsfStageBits[s]);
    if (!frame.unvoiced) {
        PutBits(cursor, static_cast<unsigned>(frame.voicingIndex), 4);
        PutBits(cursor, static_cast<unsigned>(frame.fourierIndex), 8);
    }
    return true;
}

// Reads the fields in PackFrame's order and widths; the two must change together. On failure the
// cursor and frame may be partly advanced, so the callers discard both.
bool SpeechCodec::UnpackFrame(BitCursor& cursor, SpeechFrameParams& frame) {
    unsigned v;
    if (!GetBits(cursor, 1, &v)) return false;
    frame.silence = static_cast<int>(v);
    if (frame.silence) return true;
    unsigned gain2, gain1, pitchCode, jitter;
    if (!GetBits(cursor, 5, &gain2) || !GetBits(cursor, 3, &gain1) ||
        !GetBits(cursor, 7, &pitchCode) || !GetBits(cursor, 1, &jitter))
        return false;
    frame.gainIndex[1] = static_cast<int>(gain2);
    frame.gainIndex[0] = static_cast<int>(gain1);
    frame.jitterIndex = static_cast<int>(jitter);
    frame.unvoiced = pitchCode == 0;
    frame.pitchIndex = pitchCode > 0 ? static_cast<int>(pitchCode) - 1 : 0;
    for (int s = 0; s < kLsfStages; ++s) {
        if (!GetBits(cursor, kLsfStageBits[s], &v)) return false;
        frame.lsfIndex[s] = static_cast<int>(v);
    }
    // Unvoiced frames do not carry these two fields, so they get fixed values.
    frame.voicingIndex = 0;
    frame.fourierIndex = 0;
    if (!frame.unvoiced) {
        unsigned voicing, fourier;
        if (!GetBits(cursor, 4, &voicing) || !GetBits(cursor, 8, &fourier)) return false;
        frame.voicingIndex = static_cast<int>(voicing);
        frame.fourierIndex = static_cast<int>(fourier);
    }
    return true;
}

}  // namespace speech
