#pragma once
// The system's Vorbis streams: the one encoder configuration that every
// sender uses and every receiver regenerates the header packets from, the
// analysis side that codes PCM into packets, and the synthesis side that
// decodes framed packets back into PCM.

#include "VorbisCodec.h"
#include "VorbisFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace VorbisStream {

// The configuration of every Vorbis stream: neither the datagrams of a call
// nor the records of an ".AV3" file carry header packets, so receivers
// rebuild them from these values alone.
inline constexpr int kChannels = 1;
inline constexpr long kRate = 8000;
inline constexpr float kQuality = 0.4f;

// Context texts of a failed set-up.
inline constexpr char kEncoderContext[] = "Error in vorbis_encode_init_vbr";
inline constexpr char kFileSourceContext[] = "Error in vorbis_encode_init";

// Block align of the format block the encoder filter builds and of the one
// the file source builds.
inline constexpr uint16_t kEncoderBlockAlign = 1;
inline constexpr uint16_t kFileSourceBlockAlign = 4;

}  // namespace VorbisStream

namespace ogg {

// Sets `info` up afresh as the stream encoder: variable bit rate at the
// stream quality, no bit-rate management. Throws OggException with `context`
// when libvorbis refuses.
void InitStreamEncoder(Info& info, const char* context);

}  // namespace ogg

// Analysis side of one stream set up by ogg::InitStreamEncoder, with the
// format block that describes it.
class VorbisEncoder {
public:
    using PacketSink = std::function<void(ogg_packet&)>;

    // Throws OggException when the set-up or the header packets fail.
    explicit VorbisEncoder(uint16_t blockAlign = VorbisStream::kEncoderBlockAlign,
                           const char* context = VorbisStream::kEncoderContext);

    const VorbisFormatBlock& FormatBlock() const { return formatBlock_; }
    const ogg::Info& Info() const { return info_; }

    // Codes `frames` frames of interleaved PCM of the stream's channel count
    // (8 or 16 bits per sample) and hands every packet that is ready to
    // `sink`, in order. An exception of the sink passes through; the packet
    // it was given is lost, the ones after it stay in the encoder. Other
    // sample widths throw std::invalid_argument.
    void Encode(const uint8_t* pcm, std::size_t frames, unsigned bitsPerSample, const PacketSink& sink);
    // Hands over the packets that are ready without adding input.
    void Drain(const PacketSink& sink);
    // Ends the input and hands over the remaining packets.
    void Finish(const PacketSink& sink);

private:
    // Declared in the order of construction; torn down block first.
    ogg::Info info_;
    ogg::Comment comment_;
    ogg::DspState dsp_;
    std::optional<ogg::Block> block_;
    VorbisFormatBlock formatBlock_;
};

// Synthesis side of one stream: the stream parameters from the header
// packets of a format block, then one packet at a time.
class VorbisDecoder {
public:
    VorbisDecoder() = default;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Ends any synthesis and reads the stream parameters from the block's
    // header packets; throws OggException when libvorbis refuses one.
    void SetHeaders(const VorbisFormatView& block);
    // Ends any synthesis and forgets the stream parameters.
    void Clear();

    // Starts synthesis with the stream parameters (throws OggException), or
    // ends it.
    void Start();
    void Stop();
    bool IsStreaming() const { return block_.has_value(); }

    int Channels() const { return info_.Channels(); }
    long Rate() const { return info_.Rate(); }

    // Decodes one packet. A packet that libvorbis refuses is dropped (false)
    // and the stream goes on with the next one. Frames of the previous packet
    // that were not taken are dropped first, as synthesis cannot go on
    // while they are pending.
    bool Decode(ogg_packet& packet);
    // Frames decoded and not yet taken.
    std::size_t Pending();
    // Converts the first `frames` pending frames to interleaved PCM of 8 or
    // 16 bits into `pcm` and consumes them.
    void Take(std::size_t frames, unsigned bitsPerSample, uint8_t* pcm);

private:
    ogg::Info info_;
    ogg::Comment comment_;
    std::optional<ogg::DspState> dsp_;
    std::optional<ogg::Block> block_;
};
