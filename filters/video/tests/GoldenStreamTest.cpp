// Bytes and pictures made by the reference model in oracle/codec_oracle.py,
// which was written from the format's description alone: a format error of
// the core that a round trip through its own encoder and decoder would hide
// shows up here.
#include "codec/CoefficientCoder.h"
#include "codec/ColourConversion.h"
#include "codec/FrameCoder.h"
#include "codec/MotionUnit.h"
#include "codec/VectorCoder.h"
#include "Planes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "CodecGoldens.inc"

using namespace lmvideo;
using Bytes = std::vector<uint8_t>;

namespace {

template <typename T, size_t N>
std::vector<T> Of(const T (&array)[N]) {
    return std::vector<T>(std::begin(array), std::end(array));
}

Bytes Compress(CContextModel& model, const Bytes& bytes) {
    CBitWriter writer(1 << 20);
    model.EncodeBytes(bytes.data(), bytes.size(), writer);
    Bytes out(writer.OutputSize());
    out.resize(writer.Output(out.data(), out.size()));
    return out;
}

Bytes Expand(const Bytes& form, size_t maxLength) {
    CBitReader reader(1 << 20);
    EXPECT_EQ(reader.Load(form.data(), form.size()), form.size());
    Bytes out(maxLength);
    CContextModel model;
    out.resize(model.DecodeBytes(reader, maxLength, out.data()));
    return out;
}

// Decodes a sequence of coded frames and returns each picture (RGB24).
std::vector<Bytes> DecodeAll(CodecConfig config, int mode, bool version4, int width, int height,
                             const std::vector<Bytes>& frames) {
    CFrameCoder decoder(config);
    decoder.SetCodecMode(mode);
    decoder.SetVersion4(version4);
    std::vector<Bytes> pictures;
    for (const Bytes& frame : frames) {
        Bytes picture(OutputStride(kPictureRgb24, width) * static_cast<size_t>(height));
        size_t size = 0;
        EXPECT_EQ(decoder.DecodeFrame(frame.data(), frame.size(), picture.data(), picture.size(), width, height,
                                      false, kPictureRgb24, &size),
                  kCodecOk);
        EXPECT_EQ(size, static_cast<size_t>(width) * height * 3);
        pictures.push_back(picture);
    }
    return pictures;
}

}  // namespace

TEST(GoldenStreams, CoefficientCoderMatchesTheReferenceModel) {
    // 14 x 14: parents with one, two, three, four and six children (the last
    // column's in column order), sets splitting at threshold 1, HH roots
    // joining in the second pass; coded to its end and cut after 13 words.
    const int16_t* const planes[3] = {golden::kTreePlane0, golden::kTreePlane1, golden::kTreePlane2};
    CCoefficientCoder coder(14, 14);
    struct Case {
        size_t budget;
        Bytes expected;
    } cases[] = {{16000, Of(golden::kTreePicture)}, {12 + 4 * 13 + 3, Of(golden::kTreePictureCut)}};
    for (const Case& c : cases) {
        Bytes out(4096);
        const int written = coder.Encode(planes, out.data(), out.size(), c.budget);
        ASSERT_GT(written, 0);
        out.resize(static_cast<size_t>(written));
        EXPECT_EQ(out, c.expected) << "budget " << c.budget;
    }

    // What a decoder makes of them: the finest bits are not in the format,
    // and the decoder leaves a picture's last six bytes unread.
    Bytes full = Of(golden::kTreePicture);
    full.resize(full.size() + 6);
    const struct {
        Bytes coded;
        const int16_t* expected[3];
    } decodes[] = {
        {full, {golden::kTreeDecoded0, golden::kTreeDecoded1, golden::kTreeDecoded2}},
        {Of(golden::kTreePictureCut), {golden::kTreeCutDecoded0, golden::kTreeCutDecoded1, golden::kTreeCutDecoded2}},
    };
    for (const auto& d : decodes) {
        std::vector<int16_t> decoded[3];
        int16_t* targets[3];
        for (int k = 0; k < 3; ++k) {
            decoded[k].assign(14 * 14, 0);
            targets[k] = decoded[k].data();
        }
        ASSERT_TRUE(coder.Decode(targets, d.coded.data(), d.coded.size()));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(decoded[k], std::vector<int16_t>(d.expected[k], d.expected[k] + 14 * 14)) << "plane " << k;
    }
}

TEST(GoldenStreams, VectorCoderMatchesTheReferenceModel) {
    // A short array whose counts tie and exchange and whose escapes exclude
    // symbols; 320 incompressible bytes that force a flush at the first
    // compression check (the 256th step); one byte, whose end bits reach a
    // second word; 300 equal bytes, whose count reaches 255 and is halved,
    // and two bytes taking turns, whose counts reach it outside a run;
    // 256 bytes whose first check sees 90 output bytes per 100 input bytes
    // (no flush) and 91 (a flush); 255 equal bytes coded twice by one
    // encoder, whose check markers persist: the second array's check sees
    // no input since the first's and flushes.
    struct Case {
        const char* name;
        Bytes bytes, coded;
        const Bytes* before;  // coded first by the same encoder
    };
    const Bytes run255 = Of(golden::kVectorRun255);
    const Case cases[] = {
        {"short", Of(golden::kVectorShort), Of(golden::kVectorShortCoded), nullptr},
        {"noise", Of(golden::kVectorNoise), Of(golden::kVectorNoiseCoded), nullptr},
        {"one byte", Of(golden::kVectorOne), Of(golden::kVectorOneCoded), nullptr},
        {"300 equal", Of(golden::kVectorRun300), Of(golden::kVectorRun300Coded), nullptr},
        {"alternating", Of(golden::kVectorAlternating600), Of(golden::kVectorAlternating600Coded), nullptr},
        {"ratio 90", Of(golden::kVectorRatio90), Of(golden::kVectorRatio90Coded), nullptr},
        {"ratio 91", Of(golden::kVectorRatio91), Of(golden::kVectorRatio91Coded), nullptr},
        {"255 equal", run255, Of(golden::kVectorRun255Coded), nullptr},
        {"255 equal again", run255, Of(golden::kVectorRun255AgainCoded), &run255},
    };
    for (const Case& c : cases) {
        CContextModel model;
        if (c.before)
            Compress(model, *c.before);
        EXPECT_EQ(Compress(model, c.bytes), c.coded) << c.name;
        EXPECT_EQ(Expand(c.coded, c.bytes.size()), c.bytes) << c.name;
    }
}

TEST(GoldenStreams, OverlappedPredictionBesideAMovedBlock) {
    for (CodecConfig config : {CodecConfig::Current}) {
        CMotionUnit unit(16, 16, 0, config);
        const Bytes vectors = Of(golden::kPredictVectors);
        EXPECT_EQ(unit.DecodeVectors(vectors.data(), vectors.size()), vectors.size());
        const Planes reference = Planes::From(golden::kPredictReference, 16 * 16);
        unit.SetReference(reference.At().data(), 16);
        Planes prediction(16 * 16);
        unit.Predict(prediction.At().data(), 16);
        const size_t at = golden::kPredictY * 16 + golden::kPredictX;
        EXPECT_EQ(Of(golden::kPredictSample),
                  (std::vector<int16_t>{prediction.plane[0][at], prediction.plane[1][at], prediction.plane[2][at]}));
    }
}

TEST(GoldenStreams, MotionStreamsDecodeToTheReferencePictures) {
    // A key frame and a delta frame with moved blocks (one at the search
    // range's corner): the vector block is skipped by its bit count, the
    // prediction taken from the key picture, the residual added; version 4
    // converts the delta frame's picture back with the offset form.
    struct Case {
        const char* name;
        CodecConfig config;
        bool version4;
        Bytes key, delta, picture1, picture2;
    } cases[] = {
        {"version 4", CodecConfig::Current, true, Of(golden::kMotionV4Key), Of(golden::kMotionV4Delta),
         Of(golden::kMotionV4Picture1), Of(golden::kMotionV4Picture2)},
        {"version 3", CodecConfig::Current, false, Of(golden::kMotionV3Key), Of(golden::kMotionV3Delta),
         Of(golden::kMotionV3Picture1), Of(golden::kMotionV3Picture2)},
        {"older", CodecConfig::Older, false, Of(golden::kMotionOlderKey), Of(golden::kMotionOlderDelta),
         Of(golden::kMotionOlderPicture1), Of(golden::kMotionOlderPicture2)},
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> pictures = DecodeAll(c.config, 1, c.version4, 24, 16, {c.key, c.delta});
        EXPECT_EQ(pictures[0], c.picture1) << c.name;
        EXPECT_EQ(pictures[1], c.picture2) << c.name;
    }
}

TEST(GoldenStreams, OlderWaveletModeCodesTheFullPictureSize) {
    // 18 x 14 is not a multiple of 4: the older configuration codes it whole,
    // in both directions. The second delta frame is coded against the damped
    // reference.
    const std::vector<Bytes> coded = {Of(golden::kWaveletOlderCoded0), Of(golden::kWaveletOlderCoded1),
                                      Of(golden::kWaveletOlderCoded2)};
    const std::vector<Bytes> pictures = DecodeAll(CodecConfig::Older, 0, false, 18, 14, coded);
    EXPECT_EQ(pictures[0], Of(golden::kWaveletOlderPicture0));
    EXPECT_EQ(pictures[1], Of(golden::kWaveletOlderPicture1));
    EXPECT_EQ(pictures[2], Of(golden::kWaveletOlderPicture2));

    // The encoder: two key frames of the first picture (the first two frames
    // after configuration are key frames), then the two deltas.
    CFrameCoder encoder(CodecConfig::Older);
    encoder.SetCodecMode(0);
    const Bytes frames[] = {Of(golden::kWaveletOlderFrame0), Of(golden::kWaveletOlderFrame0),
                            Of(golden::kWaveletOlderFrame1), Of(golden::kWaveletOlderFrame2)};
    const Bytes expected[] = {coded[0], coded[0], coded[1], coded[2]};
    for (size_t i = 0; i < 4; ++i) {
        float rate = 5.0f;
        ASSERT_EQ(encoder.Configure(18, 14, kPictureRgb24, 0, 12000, 6000, &rate, true), kCodecOk);
        Bytes out(kReferenceStoreBytes);
        bool key = false;
        size_t length = 0;
        ASSERT_EQ(encoder.EncodeFrame(frames[i].data(), frames[i].size(), out.data(), out.size(), &key, &length),
                  kCodecOk);
        out.resize(length);
        EXPECT_EQ(out, expected[i]) << "frame " << i;
    }
}

TEST(GoldenStreams, EncoderOutputDecodesAsTheReferenceModelShowsIt) {
    // Motion-mode sequences of this encoder (vectors from its own search, the
    // offset forms of version 4, the older vector residuals) decoded by the
    // reference model: the decoder shows the same pictures.
    struct Case {
        const char* name;
        CodecConfig config;
        bool version4;
        Bytes stream, pictures;
    } cases[] = {
        {"version 4", CodecConfig::Current, true, Of(golden::kSeedV4Stream), Of(golden::kSeedV4Pictures)},
        {"older", CodecConfig::Older, false, Of(golden::kSeedOlderStream), Of(golden::kSeedOlderPictures)},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> frames;
        for (size_t pos = 0; pos + 2 <= c.stream.size();) {
            const size_t length = c.stream[pos] | c.stream[pos + 1] << 8;
            frames.emplace_back(c.stream.begin() + static_cast<ptrdiff_t>(pos + 2),
                                c.stream.begin() + static_cast<ptrdiff_t>(pos + 2 + length));
            pos += 2 + length;
        }
        ASSERT_GE(frames.size(), 4u) << c.name;
        const std::vector<Bytes> pictures = DecodeAll(c.config, 1, c.version4, 24, 16, frames);
        Bytes all;
        for (const Bytes& p : pictures)
            all.insert(all.end(), p.begin(), p.end());
        EXPECT_EQ(all, c.pictures) << c.name;
    }
}
