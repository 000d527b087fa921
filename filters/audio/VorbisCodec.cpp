/*
 * Wraps libvorbis and libogg calls so that state is released by destructors and failures surface
 * as exceptions. Info and Comment hold the header contents, which a DspState is set up from or
 * writes out as packets; Blocks then carry data between that state and packets. For encoding,
 * samples pass through Buffer, Wrote, BlockOut and Block::Analysis; for decoding, packets pass
 * through Block::Synthesis, BlockIn, PcmOut and Read. Result codes go through Check, which throws
 * on negative values and lets zero and positive ones pass.
 */
#include "VorbisCodec.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace ogg {

namespace {

// Names of the library's result codes.
struct CodeName {
    int code;
    const char* name;
};
constexpr CodeName kCodeNames[] = {
    {OV_FALSE, "false (OV_FALSE)"},
    {OV_HOLE, "Data hole (OV_HOLE)"},
    {OV_EREAD, "Error while reading"},
    {OV_EFAULT, "Fault"},
    {OV_EIMPL, "Implementation error"},
    {OV_ENOTVORBIS, "No vorbis data"},
    {OV_EBADHEADER, "Bad header"},
    {OV_EVERSION, "Wrong version"},
    {OV_ENOTAUDIO, "No audio data"},
    {OV_EBADPACKET, "Bad packet"},
    {OV_EBADLINK, "Bad link"},
    {OV_ENOSEEK, "File is not seekable (OV_NOSEEK)"},
};

void Check(int result, const char* context)
{
    if (result < 0)
        throw OggException(result, context);
}

// The state initialisers report a refused configuration with a positive
// result and leave the state unusable.
void CheckInit(int result, const char* context)
{
    // A negative result keeps its own code; a positive one is no error code, so it is reported as
    // OV_EFAULT.
    Check(result, context);
    if (result > 0)
        throw OggException(OV_EFAULT, context);
}

}  // namespace

OggException::OggException(int code, const char* context) : code_(code)
{
    // OV_EBADHEADER with the context "Error" reads "Error: Bad header"; a null or empty context
    // leaves just the code's name.
    if (context && *context) {
        message_ = context;
        message_ += ": ";
    }
    message_ += Name(code);
}

const char* OggException::Name(int code) noexcept
{
    for (const auto& entry : kCodeNames)
        if (entry.code == code)
            return entry.name;
    return "Unknown error code value";
}

Info::Info() { vorbis_info_init(&info_); }

Info::~Info() { vorbis_info_clear(&info_); }

void Info::Reset()
{
    vorbis_info_clear(&info_);
    vorbis_info_init(&info_);
}

void Info::InitVbr(int channels, long rate, float quality)
{
    Check(vorbis_encode_init_vbr(&info_, channels, rate, quality), "Error in vorbis_encode_init_vbr");
}

// Fills both this object and the comment. A stream's three header packets must be passed in order:
// identification, comment, set-up.
void Info::HeaderIn(Comment& comment, ogg_packet& packet)
{
    Check(vorbis_synthesis_headerin(&info_, comment.get(), &packet), "Error while parsing header packet");
}

Comment::Comment() { vorbis_comment_init(&comment_); }

Comment::~Comment() { vorbis_comment_clear(&comment_); }

void Comment::Reset()
{
    vorbis_comment_clear(&comment_);
    vorbis_comment_init(&comment_);
}

DspState::DspState() { std::memset(&dsp_, 0, sizeof dsp_); }

DspState::~DspState()
{
    if (initialized_)
        vorbis_dsp_clear(&dsp_);
}

void DspState::Init(int (*init)(vorbis_dsp_state*, vorbis_info*), Info& info, const char* context)
{
    // An earlier state is released first, so one object can be initialised repeatedly. The flag
    // goes up only after success; if the initialiser fails, the destructor does not clear the
    // state.
    if (initialized_)
        vorbis_dsp_clear(&dsp_);
    initialized_ = false;
    CheckInit(init(&dsp_, info.get()), context);
    initialized_ = true;
}

void DspState::InitAnalysis(Info& info) { Init(vorbis_analysis_init, info, "Can't initialize analysis"); }

void DspState::InitSynthesis(Info& info)
{
    Init(vorbis_synthesis_init, info, "Error in vorbis_synthesis_init");
}

float** DspState::Buffer(int frames) { return vorbis_analysis_buffer(&dsp_, frames); }

// Commits frames that were stored in the arrays from Buffer. A count of 0 tells libvorbis that the
// input has ended.
void DspState::Wrote(int frames)
{
    Check(vorbis_analysis_wrote(&dsp_, frames), "Error in setting the sample count for compression");
}

// True means that the block was filled and more may follow, so callers repeat until it returns
// false.
bool DspState::BlockOut(Block& block)
{
    int result = vorbis_analysis_blockout(&dsp_, block.get());
    Check(result, "Error while retrieving next compressed block");
    return result > 0;
}

void DspState::HeaderOut(Comment& comment, ogg_packet& identification, ogg_packet& commentPacket,
                         ogg_packet& setup)
{
    Check(vorbis_analysis_headerout(&dsp_, comment.get(), &identification, &commentPacket, &setup),
          "Unable to create header packets");
}

void DspState::BlockIn(Block& block)
{
    Check(vorbis_synthesis_blockin(&dsp_, block.get()), "Error while decompressing block");
}

int DspState::PcmOut(float*** pcm)
{
    // Zero frames is a normal answer. The frames remain available until Read reports them as
    // consumed.
    int frames = vorbis_synthesis_pcmout(&dsp_, pcm);
    Check(frames, "Error while retrieving decompressed samples");
    return frames;
}

void DspState::Read(int frames)
{
    Check(vorbis_synthesis_read(&dsp_, frames), "Error in setting the read sample count");
}

Block::Block(DspState& dsp)
{
    std::memset(&block_, 0, sizeof block_);
    // A throw here leaves the constructor, so the destructor does not run for a block that failed
    // to initialise.
    Check(vorbis_block_init(dsp.get(), &block_), nullptr);
    initialized_ = true;
}

Block::~Block()
{
    if (initialized_)
        vorbis_block_clear(&block_);
}

void Block::Analysis(ogg_packet& packet)
{
    Check(vorbis_analysis(&block_, &packet), "Can't analize packet");
}

void Block::Synthesis(ogg_packet& packet)
{
    Check(vorbis_synthesis(&block_, &packet), "Error in block synthesis");
}

PushPageInput::PushPageInput()
{
    Check(ogg_sync_init(&sync_), "Error initializing the sync state for the page input");
}

PushPageInput::~PushPageInput() { ogg_sync_clear(&sync_); }

PushPacketInput::~PushPacketInput()
{
    if (initialized_)
        ogg_stream_clear(&stream_);
}

void PushPacketInput::PageIn(ogg_page& page)
{
    // The stream is bound to the first page's serial number; libogg refuses a later page with a
    // different one, and that throws.
    if (!initialized_) {
        Check(ogg_stream_init(&stream_, ogg_page_serialno(&page)), "Error in ogg_stream_init");
        initialized_ = true;
    }
    Check(ogg_stream_pagein(&stream_, &page), "Error in ogg_stream_pagein");
}

}  // namespace ogg
