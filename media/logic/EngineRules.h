#pragma once
// Rules of the media engine that need no graph: the codec mode of a
// bandwidth class and preference, the picture rectangle in a window, the
// dotted text of an address value, the stream state bytes and words, and the
// rates of one statistics kind.

#include <cstdint>
#include <string>

namespace core {

// 0 wavelet-difference, 1 motion-compensated; the same on both sides of a
// call. A class above 4 (taken unsigned) gives 1; a preference other than
// 0 and 1 counts as 2.
int CodecModeFor(int bandwidthClass, int preference);

struct PictureRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PictureRect&) const = default;
};

// The centred rectangle of a width x height picture fitted into a client
// area; empty when the area or the picture has no size.
PictureRect FitPicture(int clientWidth, int clientHeight, int width, int height);

// The picture size a camera delivers to the call: its format's size, or
// for a DV camera the DV decoder's eighth (88 wide, an eighth as high).
struct CaptureSize {
    int width = 0, height = 0;
};
CaptureSize CaptureSizeOf(int formatWidth, int formatHeight, bool dv);

// The dotted text of a 32-bit address value as the address interfaces take
// it: the value's bytes in memory order (so a value in network byte order
// reads as the address it holds).
std::string DottedAddress(uint32_t value);

// Where a stream's state lives: the conference streams are one byte each of
// one word (video receive bits 0-7, video send 8-15, audio receive 16-23,
// audio send 24-31), the file streams a word each.
enum class StateSlot { VideoReceive, VideoSend, AudioReceive, AudioSend, Preview, Playback, Record };

// The byte's shift of a conference slot; 0 for the others.
int ConferenceShift(StateSlot slot);
bool IsConference(StateSlot slot);

class StreamStates {
public:
    // Stores the state; true when it differs from the stored one (only
    // then is it reported).
    bool Set(StateSlot slot, unsigned state);
    unsigned Get(StateSlot slot) const;
    // By stream kind 0..5 (video receive, audio receive, video send, audio
    // send, video-mail playback, video-mail record); 0 for any other kind.
    unsigned GetByKind(int kind) const;
    uint32_t ConferenceWord() const { return m_conference; }

private:
    uint32_t m_conference = 0;
    uint32_t m_preview = 0;
    uint32_t m_playback = 0;
    uint32_t m_record = 0;
};

// The numbers of one statistics kind, computed from a filter's counters.
struct StatFigures {
    uint32_t lastSamples = 0;
    uint32_t lastBytes = 0;
    uint32_t elapsed = 0;      // the filter's milliseconds at the last reading
    float frameRate = 0.0f;    // samples per second over the last interval
    float bitRate = 0.0f;      // kbit/s (1 kbit = 1024 bits) over the last interval
    uint32_t bytesSinceReset = 0;

    // Takes a reading; true when a rate changed or bytes moved. The first
    // reading after a reset only takes over the elapsed time.
    bool Update(uint32_t samples, uint32_t bytes, uint32_t elapsedMs);
    void Reset() { *this = StatFigures(); }
    // A new window: only the sample and byte counts start again.
    void ForgetCounts()
    {
        lastSamples = 0;
        lastBytes = 0;
    }
};

}  // namespace core
