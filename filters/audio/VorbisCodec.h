#pragma once
// Thin owners of the libvorbis state objects through which the Vorbis filters
// encode, decode and regenerate header packets. Every failing library call
// throws ogg::OggException; the wrappers do no locking of their own.

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace ogg {

// A failing libvorbis or libogg call: the library's negative result code and
// a message made of the call's context text and the code's name.
class OggException : public std::exception {
public:
    explicit OggException(int code, const char* context = nullptr);

    int Code() const noexcept { return code_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // Name of a library result code ("Unknown error code value" for codes
    // that have none).
    static const char* Name(int code) noexcept;

private:
    int code_;
    std::string message_;
};

class Comment;
class DspState;

// Stream parameters (vorbis_info).
class Info {
public:
    Info();
    ~Info();
    Info(const Info&) = delete;
    Info& operator=(const Info&) = delete;

    void Reset();
    void InitVbr(int channels, long rate, float quality);
    void HeaderIn(Comment& comment, ogg_packet& packet);

    int Channels() const { return info_.channels; }
    long Rate() const { return info_.rate; }
    long NominalBitrate() const { return info_.bitrate_nominal; }

    vorbis_info* get() { return &info_; }
    const vorbis_info* get() const { return &info_; }

private:
    vorbis_info info_;
};

// Comment header contents; the system never adds user comments.
class Comment {
public:
    Comment();
    ~Comment();
    Comment(const Comment&) = delete;
    Comment& operator=(const Comment&) = delete;

    void Reset();

    vorbis_comment* get() { return &comment_; }

private:
    vorbis_comment comment_;
};

class Block;

// Analysis or synthesis state (vorbis_dsp_state); cleared only once
// initialised.
class DspState {
public:
    DspState();
    ~DspState();
    DspState(const DspState&) = delete;
    DspState& operator=(const DspState&) = delete;

    bool IsInitialized() const { return initialized_; }

    void InitAnalysis(Info& info);
    void InitSynthesis(Info& info);

    // Analysis side.
    float** Buffer(int frames);
    void Wrote(int frames);
    bool BlockOut(Block& block);
    void HeaderOut(Comment& comment, ogg_packet& identification, ogg_packet& commentPacket,
                   ogg_packet& setup);

    // Synthesis side.
    void BlockIn(Block& block);
    // Frames decoded and not yet read; pcm receives the per-channel arrays.
    int PcmOut(float*** pcm);
    void Read(int frames);

    vorbis_dsp_state* get() { return &dsp_; }

private:
    void Init(int (*init)(vorbis_dsp_state*, vorbis_info*), Info& info, const char* context);

    vorbis_dsp_state dsp_;
    bool initialized_ = false;
};

// One coding block (vorbis_block) of an initialised DspState, which must
// outlive it.
class Block {
public:
    explicit Block(DspState& dsp);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Codes the block into one packet (no bit-rate management).
    void Analysis(ogg_packet& packet);
    void Synthesis(ogg_packet& packet);

    vorbis_block* get() { return &block_; }

private:
    vorbis_block block_;
    bool initialized_ = false;
};

// Ogg page synchronisation state (ogg_sync_state).
class PushPageInput {
public:
    PushPageInput();
    ~PushPageInput();
    PushPageInput(const PushPageInput&) = delete;
    PushPageInput& operator=(const PushPageInput&) = delete;

    ogg_sync_state* get() { return &sync_; }

private:
    ogg_sync_state sync_;
};

// Ogg logical stream state taking pages (ogg_stream_state); set up with the
// serial number of the first page it is given.
class PushPacketInput {
public:
    PushPacketInput() = default;
    ~PushPacketInput();
    PushPacketInput(const PushPacketInput&) = delete;
    PushPacketInput& operator=(const PushPacketInput&) = delete;

    void PageIn(ogg_page& page);

    bool IsInitialized() const { return initialized_; }
    ogg_stream_state* get() { return &stream_; }

private:
    ogg_stream_state stream_{};
    bool initialized_ = false;
};

}  // namespace ogg
