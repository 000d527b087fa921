/*
 * Runs libvorbis in both directions. The encoder is ready once constructed: Encode feeds PCM in
 * and hands finished packets to the sink, and Finish flushes the rest. The decoder needs
 * SetHeaders, then Start, then for each packet Decode followed by Pending and Take to fetch the
 * PCM. Stop drops the synthesis state but keeps the headers, so Start can follow again.
 */
#include "VorbisStream.h"

#include "VorbisPcm.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace ogg {

void InitStreamEncoder(Info& info, const char* context)
{
    // A second set-up on a configured info appends to its codebooks instead
    // of replacing them, so every set-up starts from a fresh one.
    info.Reset();
    int result = vorbis_encode_init_vbr(info.get(), VorbisStream::kChannels, VorbisStream::kRate,
                                        VorbisStream::kQuality);
    // A positive result is no libvorbis error code, so OV_EFAULT takes its place.
    if (result != 0)
        throw OggException(result < 0 ? result : OV_EFAULT, context);
}

}  // namespace ogg

VorbisEncoder::VorbisEncoder(uint16_t blockAlign, const char* context)
{
    ogg::InitStreamEncoder(info_, context);
    // The order matters: analysis needs a configured info, and both the block and the header
    // packets need the analysis state.
    dsp_.InitAnalysis(info_);
    block_.emplace(dsp_);
    ogg_packet identification, comment, setup;
    dsp_.HeaderOut(comment_, identification, comment, setup);
    formatBlock_ = VorbisFormatBlock::Build(uint16_t(info_.Channels()), uint32_t(info_.Rate()),
                                            info_.NominalBitrate(), blockAlign, identification, comment,
                                            setup);
}

void VorbisEncoder::Encode(const uint8_t* pcm, std::size_t frames, unsigned bitsPerSample,
                           const PacketSink& sink)
{
    // Bounded pieces keep the analysis buffer small whatever the sample size.
    constexpr std::size_t kPiece = 4096;
    if (bitsPerSample != 8 && bitsPerSample != 16)
        throw std::invalid_argument("PCM of 8 or 16 bits per sample expected");
    auto channels = unsigned(info_.Channels());
    std::size_t frameBytes = std::size_t(channels) * (bitsPerSample / 8);
    // 10000 frames go in as 4096, 4096 and 1808. Zero frames skip the loop, which matters because
    // Wrote(0) would end the stream.
    while (frames > 0) {
        std::size_t n = std::min(frames, kPiece);
        float** buffer = dsp_.Buffer(int(n));
        VorbisPcm::ToFloat(pcm, n, channels, bitsPerSample, buffer);
        dsp_.Wrote(int(n));
        Drain(sink);
        pcm += n * frameBytes;
        frames -= n;
    }
}

void VorbisEncoder::Drain(const PacketSink& sink)
{
    while (dsp_.BlockOut(*block_)) {
        ogg_packet packet;
        block_->Analysis(packet);
        // The packet's bytes belong to the block, which the next pass reuses, so the sink must
        // copy what it wants to keep.
        sink(packet);
    }
}

void VorbisEncoder::Finish(const PacketSink& sink)
{
    // Zero frames tell libvorbis that the input has ended, so no Encode may follow.
    dsp_.Wrote(0);
    Drain(sink);
}

void VorbisDecoder::SetHeaders(const VorbisFormatView& block)
{
    // The synthesis state refers to info_, so it goes before info_ is reset.
    Stop();
    info_.Reset();
    comment_.Reset();
    for (auto& packet : block.HeaderPackets())
        info_.HeaderIn(comment_, packet);
}

void VorbisDecoder::Clear()
{
    Stop();
    comment_.Reset();
    info_.Reset();
}

void VorbisDecoder::Start()
{
    Stop();
    dsp_.emplace();
    try {
        dsp_->InitSynthesis(info_);
        block_.emplace(*dsp_);
    } catch (...) {
        // A failed start leaves the decoder stopped, with Decode returning false and Pending 0.
        dsp_.reset();
        throw;
    }
}

void VorbisDecoder::Stop()
{
    // The block refers to the synthesis state and is released before it.
    block_.reset();
    dsp_.reset();
}

bool VorbisDecoder::Decode(ogg_packet& packet)
{
    if (!block_)
        return false;
    try {
        block_->Synthesis(packet);
    } catch (const ogg::OggException&) {
        return false;
    }
    // libvorbis refuses a new block while decoded frames are unread, so leftovers are dropped. A
    // packet that failed above leaves them in place.
    if (std::size_t stale = Pending())
        dsp_->Read(int(stale));
    dsp_->BlockIn(*block_);
    return true;
}

std::size_t VorbisDecoder::Pending()
{
    if (!dsp_)
        return 0;
    float** pcm = nullptr;
    // Asking for the count consumes nothing; Read does that.
    return std::size_t(dsp_->PcmOut(&pcm));
}

void VorbisDecoder::Take(std::size_t frames, unsigned bitsPerSample, uint8_t* pcm)
{
    if (!dsp_)
        return;
    float** channels = nullptr;
    auto pending = std::size_t(dsp_->PcmOut(&channels));
    // Asking for 1000 frames with 576 pending writes 576, and the count is not returned. Frames
    // beyond a smaller request stay for the next call.
    frames = std::min(frames, pending);
    VorbisPcm::FromFloat(channels, frames, unsigned(info_.Channels()), bitsPerSample, pcm);
    dsp_->Read(int(frames));
}
