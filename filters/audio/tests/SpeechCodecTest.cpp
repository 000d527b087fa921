/*
 * Exercises SpeechCodec from outside: packet and stream coding, the bit layout, carry-over between
 * calls, synthesis and level bookkeeping. Synthetic voiced, noise and silent signals pass through
 * small helpers that encode or decode a whole buffer at once, and the results are compared with
 * exact bytes, with a second codec fed differently, or with measured pitch and level. A codec
 * keeps state from call to call, so tests use fresh instances wherever two runs must match. One
 * mixed signal is coded once and shared by the stream tests as their reference.
 */
#include "SpeechCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SpeechTestSignals.h"

namespace speech {
namespace {

using test::DominantLag;
using test::LevelDb;
using test::NoiseSignal;
using test::VoicedSignal;

// Codes whole frames; samples beyond the last full frame are ignored by the integer division. The
// buffer allows the largest size for each frame and is then cut to the bytes really produced.
std::vector<std::uint8_t> EncodeAll(SpeechCodec& codec, const std::vector<std::int16_t>& in) {
    const int frames = static_cast<int>(in.size()) / kFrameSamples;
    std::vector<std::uint8_t> out(static_cast<size_t>(frames * kMaxFrameBytes));
    const int bytes = codec.EncodePacket(in.data(), frames, out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(bytes));
    return out;
}

std::vector<std::int16_t> DecodeAll(SpeechCodec& codec, const std::vector<std::uint8_t>& in) {
    // Worst case for the size: a silent frame takes one bit, so each input byte can yield eight
    // frames. Three bytes of 0xFF, for instance, decode to 24 frames.
    std::vector<std::int16_t> out(in.size() * 8 * kFrameSamples);
    const int samples = codec.DecodeStream(in.data(), static_cast<int>(in.size()), out.data(),
                                           static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(samples));
    return out;
}

// `count` coded frames with the given record, packed one after the other.
std::vector<std::uint8_t> PackFrames(const SpeechFrameParams& frame, int count) {
    // Starting from ones makes the bits behind the last frame filler, which a stream decoder reads
    // as silent frames.
    std::vector<std::uint8_t> packet(static_cast<size_t>(count * kMaxFrameBytes), 0xFF);
    BitCursor cursor;
    cursor.out = packet.data();
    // The cursor counts in bits, not bytes, hence the factor 8 here and the rounding up below: one
    // voiced frame of 54 bits gives (54 + 7) / 8 = 7 bytes.
    cursor.capacity = static_cast<int>(packet.size()) * 8;
    for (int f = 0; f < count; ++f) SpeechCodec::PackFrame(cursor, frame);
    packet.resize(static_cast<size_t>((cursor.done + 7) / 8));
    return packet;
}

// A frame with neither the silence nor the unvoiced flag set, so it packs to the full 54 bits.
// Fields not assigned here keep the defaults of SpeechFrameParams.
SpeechFrameParams VoicedFrame() {
    SpeechFrameParams frame;
    frame.gainIndex[0] = 3;
    frame.gainIndex[1] = 20;
    frame.pitchIndex = 55;
    frame.voicingIndex = 0b1100;
    frame.lsfIndex[0] = 17;
    frame.fourierIndex = 99;
    return frame;
}

// A stream of voiced, unvoiced and silent stretches.
std::vector<std::int16_t> MixedSignal() {
    // 30 + 8 + 25 + 20 = 83 whole frames. Since frames take 54, 42 or 1 bits, their boundaries
    // fall inside bytes, which is what the stream tests need.
    std::vector<std::int16_t> in = VoicedSignal(30 * kFrameSamples, 50.0, 1500.0);
    const auto noise = NoiseSignal(8 * kFrameSamples, 3000);
    in.insert(in.end(), noise.begin(), noise.end());
    in.insert(in.end(), 25 * kFrameSamples, 0);
    const auto voiced = VoicedSignal(20 * kFrameSamples, 83.0, 1500.0);
    in.insert(in.end(), voiced.begin(), voiced.end());
    return in;
}

// The mixed signal coded as one packet, and that packet decoded as a stream at once.
struct MixedStream {
    std::vector<std::uint8_t> bits;
    std::vector<std::int16_t> decoded;
};

// Built on the first call and then shared, so the tests may read it but not depend on which of
// them ran first.
const MixedStream& Mixed() {
    static const MixedStream stream = [] {
        MixedStream s;
        SpeechCodec encoder, decoder;
        s.bits = EncodeAll(encoder, MixedSignal());
        s.decoded = DecodeAll(decoder, s.bits);
        return s;
    }();
    return stream;
}

// Twenty frames of one bit each make 20 bits, rounded up to three bytes by four filler ones.
// Coding zero frames returns 0 and needs no output buffer.
TEST(SpeechCodecPacket, TwentySilentFramesAreThreeBytesOfOnes) {
    SpeechCodec codec;
    const std::vector<std::int16_t> silence(20 * kFrameSamples, 0);
    EXPECT_EQ(EncodeAll(codec, silence), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(codec.AllSilent());
    EXPECT_EQ(codec.TakeEncoderLevel(), 0.0f);
    EXPECT_EQ(codec.EncodePacket(silence.data(), 0, nullptr, 0), 0);
}

TEST(SpeechCodecPacket, UnvoicedFrameIsSixBytesAndVoicedSeven) {
    SpeechCodec noiseCodec;
    const auto noise = NoiseSignal(6 * kFrameSamples, 3000);
    std::uint8_t out[kMaxFrameBytes * 6];
    // Five frames go first so that the state carried inside the encoder has settled; just the
    // sixth frame is checked for its class and size. Each packet starts on a new byte, so out is
    // overwritten.
    noiseCodec.EncodePacket(noise.data(), 5, out, sizeof out);
    EXPECT_EQ(noiseCodec.EncodePacket(noise.data() + 5 * kFrameSamples, 1, out, sizeof out), 6);
    EXPECT_EQ(noiseCodec.EncoderFrame().unvoiced, 1);
    EXPECT_EQ(out[5] & 0xFC, 0xFC);  // 42 bits, then 1-bits

    SpeechCodec voicedCodec;
    const auto voiced = VoicedSignal(6 * kFrameSamples, 50.0, 1500.0);
    voicedCodec.EncodePacket(voiced.data(), 5, out, sizeof out);
    EXPECT_EQ(voicedCodec.EncodePacket(voiced.data() + 5 * kFrameSamples, 1, out, sizeof out), 7);
    EXPECT_EQ(voicedCodec.EncoderFrame().unvoiced, 0);
    // 54 bits fill six bytes and the low six bits of the seventh, leaving its top two bits as
    // filler ones.
    EXPECT_EQ(out[6] & 0xC0, 0xC0);
    EXPECT_FALSE(voicedCodec.AllSilent());
}

TEST(SpeechCodecPacket, AFrameThatDoesNotFitIsLeftOutWhole) {
    const auto voiced = VoicedSignal(8 * kFrameSamples, 50.0, 1500.0);
    SpeechCodec ample, tight;
    const auto reference = EncodeAll(ample, voiced);
    // 8 frames of 54 bits are 432 bits, exactly 54 bytes without filler.
    ASSERT_EQ(reference.size(), 54u);  // 8 voiced frames

    // Ten bytes hold 80 bits: the first frame takes 54 and a second would need 108, so the packet
    // ends after 7 bytes.
    std::uint8_t out[10];
    EXPECT_EQ(tight.EncodePacket(voiced.data(), 8, out, sizeof out), 7);
    EXPECT_TRUE(std::equal(out, out + 6, reference.begin()));
    // The top two bits of this byte differ in meaning: in the reference they begin the second
    // frame, here they are filler. Hence the mask for the comparison.
    EXPECT_EQ(out[6] & 0x3F, reference[6] & 0x3F);
    EXPECT_EQ(out[6] & 0xC0, 0xC0);
}

TEST(SpeechCodecStream, CarriesSamplesAndBitsBetweenCalls) {
    SpeechCodec codec;
    int frames = 0;
    // The log is called once for each coded frame, which makes it a frame counter.
    codec.SetLevelLog([&frames](int) { ++frames; });
    const std::vector<std::int16_t> silence(3200, 0);
    std::uint8_t out[16];
    // 3200 samples are 20 frames of 160, all silent, giving 20 bits: two bytes leave at once and
    // four bits wait for the next call.
    EXPECT_EQ(codec.EncodeStream(silence.data(), 3200, out, sizeof out), 2);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    // Empty input flushes the waiting bits as one padded byte; a second flush finds nothing and
    // returns 0.
    EXPECT_EQ(codec.EncodeStream(nullptr, 0, out, sizeof out), 1);  // 4 carried bits + 4 filler
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(codec.EncodeStream(nullptr, 0, out, sizeof out), 0);
    EXPECT_EQ(frames, 20);

    // 100 samples are short of a frame and are kept. The next 220 complete two frames, whose two
    // bits still do not fill a byte, so the count rises while no output appears.
    EXPECT_EQ(codec.EncodeStream(silence.data(), 100, out, sizeof out), 0);
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(codec.EncodeStream(silence.data(), 220, out, sizeof out), 0);
    EXPECT_EQ(frames, 22);
}

TEST(SpeechCodecStream, StreamAndFlushEqualOnePacket) {
    const auto in = MixedSignal();
    SpeechCodec packetCodec, streamCodec;
    const auto packet = EncodeAll(packetCodec, in);

    std::vector<std::uint8_t> stream;
    std::uint8_t out[256];
    // Lengths below, at and above one frame, so that frames straddle calls in many ways. The
    // longest chunk plus carried samples makes at most 25 frames, or 1350 bits, which fits the
    // 256-byte buffer.
    const int chunks[] = {100, 220, 1000, 37, 4000, 1, 159, 160};
    size_t at = 0;
    for (int i = 0; at < in.size(); ++i) {
        const int count = std::min(chunks[i % 8], static_cast<int>(in.size() - at));
        const int bytes = streamCodec.EncodeStream(in.data() + at, count, out, sizeof out);
        ASSERT_GE(bytes, 0);
        stream.insert(stream.end(), out, out + bytes);
        at += static_cast<size_t>(count);
    }
    const int flushed = streamCodec.EncodeStream(nullptr, 0, out, sizeof out);
    // A flush returns 0 when the stream happens to end on a byte boundary, and then there is
    // nothing to append.
    if (flushed == 1) {
        stream.push_back(out[0]);
        // The filler bits are ones.
        EXPECT_EQ(out[0] | packet.back(), packet.back());
    }
    EXPECT_EQ(stream, packet);
}

TEST(SpeechCodecStream, DecodingByteByByteMatchesDecodingAtOnce) {
    // The decoded signal may be longer than the input: filler ones in the last byte decode as
    // extra silent frames.
    ASSERT_GE(Mixed().decoded.size(), MixedSignal().size());
    SpeechCodec byteWise;
    // A single byte can complete at most eight frames, namely when each of its bits ends one.
    std::vector<std::int16_t> decoded, out(8 * kFrameSamples);
    for (std::uint8_t byte : Mixed().bits) {
        const int samples = byteWise.DecodeStream(&byte, 1, out.data(), static_cast<int>(out.size()));
        ASSERT_EQ(samples % kFrameSamples, 0);
        decoded.insert(decoded.end(), out.begin(), out.begin() + samples);
    }
    EXPECT_EQ(decoded, Mixed().decoded);
}

TEST(SpeechCodecStream, DecoderNeverWritesPastItsCapacity) {
    const auto& bits = Mixed().bits;
    SpeechCodec limited;

    const std::int16_t canary = 0x5A5A;
    // Room for three frames and seven spare samples. Output comes in whole frames, so the first
    // spare sample must keep the canary.
    std::vector<std::int16_t> decoded, out(3 * kFrameSamples + 7, canary);
    int samples = limited.DecodeStream(bits.data(), static_cast<int>(bits.size()), out.data(),
                                       3 * kFrameSamples + 7);
    while (samples > 0) {
        ASSERT_LE(samples, 3 * kFrameSamples);
        EXPECT_EQ(out[3 * kFrameSamples], canary);
        decoded.insert(decoded.end(), out.begin(), out.begin() + samples);
        // Empty input here delivers frames held back for lack of room, up to three for each call,
        // until none is left.
        samples = limited.DecodeStream(nullptr, 0, out.data(), 3 * kFrameSamples + 7);
    }
    EXPECT_EQ(decoded, Mixed().decoded);  // the excess came out on the following calls

    std::vector<std::int16_t> packetOut(2 * kFrameSamples);
    // The packet decoder needs room for every frame asked for; one sample short refuses the whole
    // call instead of decoding fewer frames.
    EXPECT_EQ(limited.DecodePacket(bits.data(), 7, packetOut.data(), 2 * kFrameSamples - 1, 2), -1);
    EXPECT_EQ(limited.DecodePacket(bits.data(), 7, packetOut.data(), 2 * kFrameSamples, 2),
              2 * kFrameSamples);

    // With no room for output, the input can only be carried. The buffer was drained above, so
    // exactly kMaxCarriedBytes are accepted and one more byte is refused with -1.
    const std::vector<std::uint8_t> flood(SpeechCodec::kMaxCarriedBytes, 0x00);
    EXPECT_EQ(limited.DecodeStream(flood.data(), static_cast<int>(flood.size()), out.data(), 0), 0);
    EXPECT_EQ(limited.DecodeStream(flood.data(), 1, out.data(), 0), -1);
}

TEST(SpeechCodecStream, EmptyInputDiscardsAnIncompleteFrame) {
    SpeechCodec decoder;
    const auto bits = PackFrames(VoicedFrame(), 1);
    ASSERT_EQ(bits.size(), 7u);
    std::vector<std::int16_t> out(8 * kFrameSamples);
    // Three bytes are 24 of the 54 bits, so no frame comes out. Without the discard by the empty
    // call, the 0xFF below would be taken as more bits of this frame and yield nothing.
    EXPECT_EQ(decoder.DecodeStream(bits.data(), 3, out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(decoder.DecodeStream(nullptr, 0, out.data(), static_cast<int>(out.size())), 0);
    // The next byte starts afresh: its low bit 1 is a silence frame.
    const std::uint8_t ones = 0xFF;
    EXPECT_EQ(decoder.DecodeStream(&ones, 1, out.data(), static_cast<int>(out.size())),
              8 * kFrameSamples);
}

TEST(SpeechCodecPacket, APacketShortOfBitsStillYieldsAllItsFrames) {
    SpeechCodec decoder;
    const auto bits = PackFrames(VoicedFrame(), 4);
    // Filled with ones so that the zeros checked below prove that the decoder wrote them.
    std::vector<std::int16_t> out(4 * kFrameSamples, 1);
    // 10 bytes are 80 bits: the first frame is complete, the second has 26 of its 54 bits. From
    // there on the decoder gives zeros, yet still returns all four frames.
    EXPECT_EQ(decoder.DecodePacket(bits.data(), 10, out.data(), static_cast<int>(out.size()), 4),
              4 * kFrameSamples);
    for (int i = kFrameSamples; i < 4 * kFrameSamples; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(decoder.DecodePacket(bits.data(), 7, out.data(), 0, 0), 0);
    EXPECT_EQ(decoder.DecodePacket(bits.data(), 7, out.data(), 0, -1), -1);
}

TEST(SpeechCodecRoundTrip, PitchAndLevelOfAVoicedSignalSurvive) {
    for (double period : {31.0, 50.0, 83.3}) {
        const int frames = 60;
        const auto in = VoicedSignal(frames * kFrameSamples, period, 1500.0);
        SpeechCodec encoder, decoder;
        std::vector<std::uint8_t> bits(frames * kMaxFrameBytes);
        int voicedFrames = 0;
        // Each frame becomes its own packet in a slot of fixed size, so the decoding loop can find
        // it without knowing its coded length.
        for (int f = 0; f < frames; ++f) {
            encoder.EncodePacket(in.data() + f * kFrameSamples, 1, bits.data() + f * kMaxFrameBytes,
                                 kMaxFrameBytes);
            const SpeechFrameParams& frame = encoder.EncoderFrame();
            // The first five frames are passed over while the pitch analysis settles. That leaves
            // 55, of which at least 50 must be voiced; for period 50 the pitch may be off by 1.5
            // samples.
            if (f >= 5 && !frame.silence && !frame.unvoiced) {
                ++voicedFrames;
                EXPECT_NEAR(frame.pitch, period, 0.03 * period) << f;
            }
        }
        EXPECT_GE(voicedFrames, 50) << period;
        const float encoderLevel = encoder.TakeEncoderLevel();

        std::vector<std::int16_t> decoded(frames * kFrameSamples);
        for (int f = 0; f < frames; ++f)
            ASSERT_EQ(decoder.DecodePacket(bits.data() + f * kMaxFrameBytes, kMaxFrameBytes,
                                           decoded.data() + f * kFrameSamples, kFrameSamples, 1),
                      kFrameSamples);
        EXPECT_NEAR(decoder.TakeDecoderLevel(), encoderLevel, 3.0) << period;

        // Every 10 frames after the first: the same period.
        for (int at = 10 * kFrameSamples; at < frames * kFrameSamples; at += 10 * kFrameSamples) {
            const int lag = DominantLag(decoded.data() + at, 10 * kFrameSamples);
            const int expected = static_cast<int>(std::lround(period));
            EXPECT_LE(std::abs(lag - expected), 1) << period << " at " << at;
        }
        const int settled = 10 * kFrameSamples, length = (frames - 10) * kFrameSamples;
        EXPECT_NEAR(LevelDb(decoded.data() + settled, length), LevelDb(in.data() + settled, length),
                    4.0)
            << period;
    }
}

TEST(SpeechCodecSynthesis, OutputSaturatesInsteadOfWrapping) {
    // Loud, fully voiced frames with long periods and a flat spectrum: their pulses peak
    // far above full scale.
    SpeechFrameParams frame = VoicedFrame();
    frame.gainIndex[0] = 7;
    frame.gainIndex[1] = 31;
    frame.pitchIndex = 125;
    frame.voicingIndex = 0b1111;
    float flat[kLpcOrder], weights[kLpcOrder], quantised[kLpcOrder];
    for (int i = 0; i < kLpcOrder; ++i) {
        flat[i] = (i + 1) / 11.0f;
        weights[i] = 1.0f;
    }
    // LSFs spaced evenly at i/11 describe a flat spectrum. The search, with equal weights, writes
    // the indices of the closest codebook entries into the frame.
    LsfSearch(flat, weights, frame.lsfIndex, quantised);
    const auto packet = PackFrames(frame, 6);

    // Both codecs start in the same state and receive the same six frames, one as a packet and one
    // directly as parameters, so their samples can be compared one by one.
    SpeechCodec floatCodec, intCodec;
    std::vector<std::int16_t> out(6 * kFrameSamples);
    ASSERT_EQ(intCodec.DecodePacket(packet.data(), static_cast<int>(packet.size()), out.data(),
                                    static_cast<int>(out.size()), 6),
              6 * kFrameSamples);
    float loudest = 0.0f;
    for (int f = 0; f < 6; ++f) {
        // A new copy for each frame keeps anything the synthesis writes into the parameters out of
        // the next round.
        SpeechFrameParams copy = frame;
        float synthesised[kFrameSamples];
        floatCodec.SynthesiseFrame(copy, synthesised);
        for (int i = 0; i < kFrameSamples; ++i) {
            const float v = synthesised[i];
            loudest = std::max(loudest, std::fabs(v));
            // Truncated towards zero, then limited: -1.9 becomes -1 and 40000.7 becomes 32767.
            const float expected = std::fmax(-32768.0f, std::fmin(32767.0f, std::trunc(v)));
            ASSERT_EQ(out[static_cast<size_t>(f * kFrameSamples + i)], static_cast<int>(expected))
                << f << "," << i;
        }
    }
    // Proves that the limiter was really reached; without such peaks the comparison above would
    // also pass for wrapping code.
    EXPECT_GT(loudest, 40000.0f);
}

TEST(SpeechCodecSynthesis, NoiseDoesNotDependOnOtherCallersOfRand) {
    // The reference must exist before the shared generator is disturbed. A fresh decoder then has
    // to reproduce it, which requires a noise source of its own with a fixed start.
    Mixed();
    std::srand(99);
    for (int i = 0; i < 1000; ++i) std::rand();
    SpeechCodec decoder;
    EXPECT_EQ(DecodeAll(decoder, Mixed().bits), Mixed().decoded);
}

TEST(SpeechCodecLevels, SilenceDetectorAndLevelBookkeeping) {
    SpeechCodec codec;
    std::vector<int> logged;
    codec.SetLevelLog([&logged](int level) { logged.push_back(level); });
    const std::vector<std::int16_t> silence(10 * kFrameSamples, 0);
    EncodeAll(codec, silence);
    EXPECT_EQ(logged, std::vector<int>(10, 0));
    EXPECT_TRUE(codec.AllSilent());
    EXPECT_EQ(codec.TakePeakSpeechLevel(), 0.0f);

    const auto voiced = VoicedSignal(50 * kFrameSamples, 50.0, 1500.0);
    EncodeAll(codec, voiced);
    EXPECT_EQ(logged.size(), 60u);
    EXPECT_GT(logged.back(), 50);
    EXPECT_FALSE(codec.AllSilent());
    const float level = codec.TakeEncoderLevel();
    EXPECT_GT(level, 40.0f);
    EXPECT_LT(level, 77.0f);
    // Taking a level also resets it, so a second call without new frames gives 0. The encoder
    // level and the peak speech level are reset separately.
    EXPECT_EQ(codec.TakeEncoderLevel(), 0.0f);
    EXPECT_GT(codec.TakePeakSpeechLevel(), 40.0f);
    EXPECT_EQ(codec.TakePeakSpeechLevel(), 0.0f);
    codec.SetAllSilent(true);
    EXPECT_TRUE(codec.AllSilent());

    SpeechCodec decoder;
    const std::uint8_t silentFrames[] = {0xFF};
    std::vector<std::int16_t> out(8 * kFrameSamples);
    EXPECT_EQ(decoder.DecodePacket(silentFrames, 1, out.data(), static_cast<int>(out.size()), 8),
              8 * kFrameSamples);
    EXPECT_EQ(decoder.TakeDecoderLevel(), 0.0f);
}

TEST(SpeechCodecLevels, HintsAimAtFiftyEightDecibels) {
    const struct {
        float peak;
        int step;
    } cases[] = {{0.0f, 0}, {63.0f, -4}, {62.0f, 0}, {53.0f, 4}, {54.0f, 0}, {45.0f, 4}};
    for (const auto& c : cases) EXPECT_EQ(LevelHintStep(c.peak), c.step) << c.peak;
}

TEST(SpeechCodecLevels, NoiseSuppressionLevelZeroCodesDigitalSilence) {
    const std::vector<std::int16_t> silence(20 * kFrameSamples, 0);
    for (int level = 0; level <= 3; ++level) {
        SpeechCodec codec;
        ASSERT_TRUE(codec.SetNoiseSuppression(level));
        const auto bits = EncodeAll(codec, silence);
        if (level == 0) {
            // At least 42 bits for each frame, the size of an unvoiced one: 20 * 42 / 8 = 105
            // bytes. Levels 1 to 3 code the same input in three bytes.
            EXPECT_GE(bits.size(), 20u * 42 / 8) << level;
            EXPECT_FALSE(codec.AllSilent());
        } else {
            EXPECT_EQ(bits, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF})) << level;
        }
    }
    SpeechCodec codec;
    EXPECT_FALSE(codec.SetNoiseSuppression(4));
    EXPECT_FALSE(codec.SetNoiseSuppression(-1));
}

TEST(SpeechCodecLevels, SteadyNoiseBecomesSilence) {
    SpeechCodec codec;
    const auto noise = NoiseSignal(100 * kFrameSamples, 300);
    std::uint8_t out[kMaxFrameBytes];
    int silent = 0;
    for (int f = 0; f < 100; ++f) {
        codec.EncodePacket(noise.data() + f * kFrameSamples, 1, out, sizeof out);
        // The first 80 frames give the noise estimate time to adapt; after that each of the last
        // 20 must be coded as silence.
        if (f >= 80) silent += codec.EncoderFrame().silence;
    }
    EXPECT_EQ(silent, 20);
}

}  // namespace
}  // namespace speech
