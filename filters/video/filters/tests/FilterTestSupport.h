// Helpers of the codec filter tests: a pass-through grabber that keeps every
// sample, a source of scripted coded samples, and the codec core's own
// decoding of captured samples to compare the decoders with.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <lmvideo/CodecFilters.h>
#include <support/DShowTestSupport.h>

#include <functional>
#include <string>
#include <vector>

#include "codec/FrameCoder.h"

struct Grabbed {
    std::vector<BYTE> bytes;
    bool sync = false;
    bool preroll = false;
    DWORD tick = 0;  // arrival
};

// Pass-through transform ("XForm In" to "XForm Out") that copies and keeps
// every sample. The hook runs on the streaming thread before the sample goes
// on, with the sample's index.
class Grabber : public CTransformFilter {
public:
    using Hook = std::function<void(size_t index, const Grabbed& sample)>;

    Grabber();
    void SetHook(Hook hook) { m_hook = std::move(hook); }
    std::vector<Grabbed> Samples();
    CMediaType ConnectedType() { return m_pInput->CurrentMediaType(); }

    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

private:
    CCritSec m_samplesLock;
    std::vector<Grabbed> m_samples;
    Hook m_hook;
};

// Source with one output pin "Out" that delivers the given samples (an empty
// one as an empty sample), 66 ms apart in stream time, then ends the stream.
class ScriptSource : public CSource {
public:
    ScriptSource(const CMediaType& type, std::vector<std::vector<BYTE>> samples);
};

// A coded video type ("XK40", "YQJ3", ...) or an RGB24 type of that size.
CMediaType CodedType(DWORD fourcc, LONG width, LONG height);
CMediaType Rgb24Type(LONG width, LONG height);

HRESULT CreateFilter(const CLSID& clsid, IBaseFilter** filter);
// The first pin of that direction.
IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION direction);
// Connects the first output pin of one filter to the first input pin of the next.
HRESULT ConnectChain(TestGraph& g, std::initializer_list<IBaseFilter*> filters);
// Friendly names of the filters registered in a category.
std::vector<std::wstring> CategoryNames(const CLSID& category);

// Decodes the non-empty coded samples with the codec core as the decoder of
// that configuration does; a picture for every frame that yields one. The
// mode changes take effect from the sample index given (index, mode).
std::vector<std::vector<BYTE>> ReferenceDecode(lmvideo::CodecConfig config, bool version4, bool postFilter,
                                               const std::vector<Grabbed>& coded, int width, int height,
                                               int initialMode = 1, std::pair<size_t, int> modeChange = {SIZE_MAX, 1});

// A moving test picture: bottom-up RGB24, rows padded to four bytes.
std::vector<BYTE> TestFrame(int width, int height, int step);

// The eleven values of a compressor's settings, read in one call.
struct CompressorValues {
    int keySize = 0, diffSize = 0, channel = 0, block = 0;
    BYTE vector = 0;
    float frameRate = 0, maxFrameRate = 0;
    int rateControl = 0, sad = 0, fluctuation = 0;
    BYTE kps = 0;
};
HRESULT ReadSettings(ICompressorSettings* settings, CompressorValues& values);
