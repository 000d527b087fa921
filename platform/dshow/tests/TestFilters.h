// Small filters built on the layer for its graph tests: a counting source
// with any number of pins and an inverting transform.
#pragma once

#include <lmdshow/BaseClasses.h>

#include "support/DShowTestSupport.h"

#include <vector>

// Media types of the test streams: video major type, FOURCC subtypes.
CMediaType TestType(DWORD fourcc, ULONG sampleSize);
constexpr DWORD kCountFourcc = MAKEFOURCC('L', 'M', 'T', '1');
constexpr DWORD kInvertedFourcc = MAKEFOURCC('L', 'M', 'T', '2');
constexpr LONG kSampleBytes = 64;
constexpr REFERENCE_TIME kFrameTime = 200000;  // 20 ms

// Source whose pin i delivers frames[i] samples: byte 0 is the frame index,
// the rest a pattern; times frame × 20 ms; every third frame a sync point.
// A negative count makes the pin's worker fail to start (E_ACCESSDENIED).
class CountingSource : public CSource {
public:
    explicit CountingSource(const std::vector<int>& frames);

    // Worker threads that filled buffers, one entry per pin.
    std::vector<DWORD> WorkerThreads();

private:
    class Stream;
};

// Inverts every byte; answers S_FALSE (skip) for frames whose index is 4 mod 5.
class InvertTransform : public CTransformFilter {
public:
    InvertTransform();

    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;

    int StartCount() const { return m_starts; }
    int StopCount() const { return m_stops; }
    HRESULT StartStreaming() override { ++m_starts; return S_OK; }
    HRESULT StopStreaming() override { ++m_stops; return S_OK; }

private:
    int m_starts = 0;
    int m_stops = 0;
};
