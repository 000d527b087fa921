/*
 * Runs generated tones through the whole audio path: PCM to encoder, packets to framed samples,
 * samples back to packets and through the decoder to PCM. Receiver plays the far end and gets
 * nothing but a format block and the samples. Vorbis is lossy, so the results are judged by
 * length, frequency and loudness instead of sample by sample. Other tests damage samples, leave
 * decoded frames untaken or spoil a header to see how the decoder reacts.
 */
#include "VorbisSampleHeader.h"
#include "VorbisStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using Sample = std::vector<uint8_t>;

// Mono 8-bit PCM of a sine tone at the stream rate.
std::vector<uint8_t> Tone(double frequency, double seconds, double amplitude = 0.6)
{
    // 8-bit PCM is unsigned with silence at 128, so the default amplitude of 0.6 swings about 76
    // steps to either side, from 52 to 204.
    std::vector<uint8_t> pcm(std::size_t(seconds * VorbisStream::kRate));
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = uint8_t(128 + std::lround(amplitude * 127 *
                                           std::sin(2 * std::numbers::pi * frequency * double(i) /
                                                    VorbisStream::kRate)));
    return pcm;
}

// Encodes the PCM in capture-sized pieces, one framed media sample per packet.
std::vector<Sample> Encode(VorbisEncoder& encoder, const std::vector<uint8_t>& pcm)
{
    std::vector<Sample> samples;
    auto sink = [&](ogg_packet& packet) {
        // The sample is made exactly as large as the framing needs, so Write must fill it to the
        // last byte.
        Sample sample(VorbisSampleHeader::FramedSize(packet));
        EXPECT_EQ(VorbisSampleHeader::Write(sample.data(), sample.size(), packet), sample.size());
        samples.push_back(std::move(sample));
    };
    constexpr std::size_t kPiece = 800;  // 100 ms
    // The last piece may be shorter than 800 bytes; std::min keeps the encoder inside the PCM.
    for (std::size_t at = 0; at < pcm.size(); at += kPiece)
        encoder.Encode(pcm.data() + at, std::min(kPiece, pcm.size() - at), 8, sink);
    // Finish uses the same sink, so packets it brings out join the end of the same list.
    encoder.Finish(sink);
    return samples;
}

// Receiver side: decodes framed samples with the given format block into
// 16-bit values; counts the samples the decoder dropped.
struct Receiver {
    VorbisDecoder decoder;
    std::vector<int16_t> pcm;
    int dropped = 0;

    explicit Receiver(const VorbisFormatBlock& block)
    {
        auto view = VorbisFormatView::Read(block.data(), block.size());
        EXPECT_TRUE(view);
        // The headers have to be in place before Start, which throws when they were refused.
        decoder.SetHeaders(*view);
        decoder.Start();
    }

    void Feed(const Sample& sample)
    {
        auto packet = VorbisSampleHeader::Parse(sample.data(), sample.size());
        // A sample without a packet and a packet the decoder refuses count alike. The order
        // matters, since the packet may be read only when Parse gave one.
        if (!packet || !decoder.Decode(*packet)) {
            ++dropped;
            return;
        }
        // A good packet may yield no frames: Vorbis overlaps neighbouring blocks, so the first
        // audio packet brings no output. That is not a drop.
        if (std::size_t n = decoder.Pending()) {
            std::vector<uint8_t> bytes(2 * n);
            decoder.Take(n, 16, bytes.data());
            for (std::size_t i = 0; i < n; ++i)
                pcm.push_back(int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        }
    }
};

// Frequency from the rising zero crossings of the middle half of the signal.
double Frequency(const std::vector<int16_t>& pcm)
{
    // The outer quarters are left out so that the start and end of the stream do not disturb the
    // count. Of 16000 samples, 4000 to 11999 are used.
    std::size_t from = pcm.size() / 4, to = 3 * pcm.size() / 4;
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (pcm[i - 1] < 0 && pcm[i] >= 0) {
            // The increment comes after the test, so first is set at the first crossing alone,
            // while last follows each one.
            if (!crossings++)
                first = i;
            last = i;
        }
    }
    // With fewer than two crossings there is no full period, and the division below would be by
    // zero.
    if (crossings < 2)
        return 0;
    // n crossings enclose n - 1 periods. At 1000 Hz a period is 8 samples, so 1000 crossings span
    // 7992 samples and 999 * 8000 / 7992 = 1000.
    return (crossings - 1) * double(VorbisStream::kRate) / double(last - first);
}

double Rms(const std::vector<int16_t>& pcm)
{
    double sum = 0;
    for (auto v : pcm)
        sum += double(v) * v;
    return pcm.empty() ? 0 : std::sqrt(sum / double(pcm.size())) / 32767.0;
}

TEST(VorbisStream, EncoderAndRegeneratedHeadersAgree)
{
    VorbisEncoder encoder;
    VorbisEncoder regenerated(VorbisStream::kFileSourceBlockAlign, VorbisStream::kFileSourceContext);
    auto a = encoder.FormatBlock().Bytes(), b = regenerated.FormatBlock().Bytes();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[12], 1);
    EXPECT_EQ(b[12], 4);
    // Byte 12 is the one difference allowed, 1 against 4. Making it equal lets the next comparison
    // cover the rest of the block, where a difference would mean that regenerated headers do not
    // fit the encoder's packets.
    b[12] = a[12];
    EXPECT_EQ(a, b);

    auto view = VorbisFormatView::Read(a.data(), a.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Channels(), 1);
    EXPECT_EQ(view->Rate(), 8000u);
    EXPECT_EQ(view->Format().avgBytesPerSec, uint32_t(encoder.Info().NominalBitrate() / 8));
    EXPECT_GT(encoder.Info().NominalBitrate(), 0);
}

TEST(VorbisStream, ToneSurvivesWithRegeneratedHeaders)
{
    for (double frequency : {440.0, 1000.0}) {
        SCOPED_TRACE(frequency);
        VorbisEncoder encoder;
        auto samples = Encode(encoder, Tone(frequency, 2.0));
        ASSERT_GT(samples.size(), 20u);

        // The receiver knows nothing of the sender but the stream configuration.
        VorbisEncoder regeneration(VorbisStream::kFileSourceBlockAlign, VorbisStream::kFileSourceContext);
        Receiver receiver(regeneration.FormatBlock());
        ogg_int64_t lastGranule = -1;
        for (const auto& sample : samples) {
            auto packet = VorbisSampleHeader::Parse(sample.data(), sample.size());
            ASSERT_TRUE(packet);
            // Granule positions count PCM frames up to the end of a packet, so they may not go
            // back, and the last one must equal the number of samples decoded.
            EXPECT_GE(packet->granulepos, lastGranule);
            lastGranule = packet->granulepos;
            receiver.Feed(sample);
        }
        EXPECT_EQ(receiver.dropped, 0);
        EXPECT_EQ(ogg_int64_t(receiver.pcm.size()), lastGranule);
        EXPECT_NEAR(double(receiver.pcm.size()), 2.0 * VorbisStream::kRate, 100);
        EXPECT_NEAR(Frequency(receiver.pcm), frequency, frequency * 0.01);
        // The RMS of a sine is its peak divided by the square root of 2, here about 0.595 / 1.414
        // = 0.42.
        EXPECT_NEAR(Rms(receiver.pcm), 0.6 * 127 / 128 / std::sqrt(2.0), 0.08);
    }
}

TEST(VorbisStream, DamagedPacketsAreDroppedAndTheStreamGoesOn)
{
    VorbisEncoder encoder;
    auto samples = Encode(encoder, Tone(1000, 2.0));
    ASSERT_GT(samples.size(), 40u);

    auto notAudio = samples[10];
    // The index is that of the first payload byte, after the header and the byte behind it. A set
    // low bit there marks a Vorbis header packet, which is not audio.
    notAudio[VorbisSampleHeader::HeaderLength(*VorbisSampleHeader::Parse(notAudio.data(), notAudio.size())) +
             1] |= 0x01;
    auto empty = samples[20];
    empty.resize(VorbisSampleHeader::HeaderLength(*VorbisSampleHeader::Parse(empty.data(), empty.size())) + 1);
    auto truncated = samples[30];
    truncated.resize(truncated.size() / 2);
    // The flags promise a 2-byte packet number, but the sample ends after them, so Parse finds no
    // packet.
    auto headerOnly = Sample{0x04};
    samples[10] = notAudio;
    samples[20] = empty;
    samples[30] = truncated;
    // Inserted behind the three damaged samples, so their positions do not shift.
    samples.insert(samples.begin() + 35, headerOnly);

    Receiver receiver(encoder.FormatBlock());
    for (const auto& sample : samples)
        receiver.Feed(sample);
    EXPECT_EQ(receiver.dropped, 3);  // not audio, empty, no packet; the truncated one decodes
    EXPECT_GT(receiver.pcm.size(), std::size_t(1.8 * VorbisStream::kRate));
    EXPECT_NEAR(Frequency(receiver.pcm), 1000, 10);
}

TEST(VorbisStream, FramesLeftUntakenDoNotStopTheStream)
{
    VorbisEncoder encoder;
    auto samples = Encode(encoder, Tone(440, 1.0));
    Receiver receiver(encoder.FormatBlock());
    std::size_t left = 0;
    for (const auto& sample : samples) {
        auto packet = VorbisSampleHeader::Parse(sample.data(), sample.size());
        ASSERT_TRUE(receiver.decoder.Decode(*packet));
        left = receiver.decoder.Pending();
    }
    EXPECT_GT(left, 0u);
    std::vector<uint8_t> out(left);
    // Asks for 100 frames more than are pending, while the buffer has room for the pending ones
    // alone. Take has to stop at what it holds.
    receiver.decoder.Take(left + 100, 8, out.data());
    EXPECT_EQ(receiver.decoder.Pending(), 0u);
}

TEST(VorbisStream, RefusedSetupHeaderFailsTheConfiguration)
{
    VorbisEncoder encoder;
    auto bytes = encoder.FormatBlock().Bytes();
    auto view = VorbisFormatView::Read(bytes.data(), bytes.size());
    auto packets = view->HeaderPackets();
    // The packet points into the bytes the view reads, so SetHeaders meets the damage. The type
    // byte at offset 0 stays as it was.
    std::memset(packets[2].packet + 1, 'x', 6);  // setup header loses its "vorbis" tag
    VorbisDecoder decoder;
    EXPECT_THROW(decoder.SetHeaders(*view), ogg::OggException);
    EXPECT_THROW(decoder.Start(), ogg::OggException);
    EXPECT_FALSE(decoder.IsStreaming());
}

}  // namespace
