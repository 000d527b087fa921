// Helpers of the graph tests of the audio, stream and stand-in filters: a
// scripted source, sinks that keep what they receive, loopback UDP sockets
// and a tone frequency estimate.
#pragma once

#include <lmdshow/BaseClasses.h>
#include <support/DShowTestSupport.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A filter of a registered module, by class identifier.
HRESULT CreateFilter(const CLSID& clsid, IBaseFilter** filter);

// A source with one output pin "Out" of a fixed type that delivers the
// samples a generator gives, then ends its stream.
class ScriptedSource : public CSource {
public:
    struct Sample {
        std::vector<uint8_t> data;
        bool sync = true;
        DWORD delayMs = 0;  // waited before the sample is delivered
        // Held back until the source runs (at most 10 s), so that it cannot
        // arrive while downstream filters are still only paused.
        bool afterRun = false;
    };
    // Called with the sample's index; nothing ends the stream.
    using Generator = std::function<std::optional<Sample>(int index)>;

    ScriptedSource(const CMediaType& type, Generator generator, long bufferSize = 65536);
};

// PCM mono 8000 Hz of the given width.
CMediaType PcmMonoType(WORD bits);
// Video of a FOURCC subtype with a VIDEOINFOHEADER of that size.
CMediaType CodedVideoType(DWORD fourcc, LONG width, LONG height);

// Renderer of mono PCM (8 or 16 bits) that keeps every sample value and
// the times of each media sample.
class PcmSink : public CBaseFilter, public IAMFilterMiscFlags {
public:
    PcmSink();
    ~PcmSink() override;

    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    // Sample values scaled to -1 .. 1.
    std::vector<float> Values();
    struct Times {
        REFERENCE_TIME start, stop;
    };
    std::vector<Times> SampleTimes();

private:
    class InputPin;
    CCritSec m_lock;
    CCritSec m_dataLock;
    InputPin* m_pin;
    std::vector<float> m_values;
    std::vector<Times> m_times;
};

// Frequency in Hz of the tone in `values` sampled at `rate`, from the rising
// zero crossings after the first `skip` values.
double ToneFrequency(const std::vector<float>& values, double rate, std::size_t skip = 0);

// The Vorbis samples (framed packets) of a sine tone of `seconds` coded
// with the system's stream set-up.
std::vector<std::vector<uint8_t>> VorbisToneSamples(double frequency, double seconds);

// A UDP socket bound to 127.0.0.1 and a port the system chooses.
class LoopbackSocket {
public:
    LoopbackSocket();
    ~LoopbackSocket();
    uint16_t Port() const { return m_port; }

    struct Datagram {
        std::vector<uint8_t> data;
        uint16_t sourcePort = 0;
    };
    std::optional<Datagram> Receive(DWORD timeoutMs);
    // Every datagram that arrives until none has for `quietMs`.
    std::vector<Datagram> ReceiveAll(DWORD quietMs);
    // Datagrams until `count` have arrived or `timeoutMs` has passed.
    std::vector<Datagram> ReceiveCount(std::size_t count, DWORD timeoutMs);
    bool SendTo(uint16_t port, const std::vector<uint8_t>& data);

private:
    UINT_PTR m_socket = ~UINT_PTR(0);
    uint16_t m_port = 0;
};

inline constexpr uint32_t kLoopback = 0x7F000001;

// A loopback port free now whose port two above, where a sender waiting for
// a reply probe binds on every address, is free too; 0 if none was found.
uint16_t FreePortWithProbePort();

// After a failed Run, filters that did pause stay paused under Wine: stop
// each one so the graph can be released.
void StopEachFilter(IGraphBuilder* graph);
