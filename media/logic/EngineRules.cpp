/*
 * Pure calculations and small state holders, without locks or calls into a graph. StreamStates
 * packs four conference states into one word; ConferenceShift gives the byte position, and Set and
 * Get both rely on it and on IsConference to reach the same place. StatFigures turns running
 * counters into rates against the reading before, so its updates must come in time order.
 */
#include "EngineRules.h"

#include <algorithm>
#include <cstdio>

namespace core {

int CodecModeFor(int bandwidthClass, int preference)
{
    // Codec mode by bandwidth class (rows) and preference 0, 1, other.
    static constexpr int kCodecModes[5][3] = {
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 1},
        {0, 1, 1},
        {0, 1, 1},
    };
    // The cast turns -1 into 4294967295, so one test covers both ends and keeps the table index in
    // range.
    if (unsigned(bandwidthClass) > 4)
        return 1;
    int column = (preference == 0 || preference == 1) ? preference : 2;
    return kCodecModes[bandwidthClass][column];
}

PictureRect FitPicture(int clientWidth, int clientHeight, int width, int height)
{
    PictureRect r;
    if (width <= 0 || height <= 0 || clientWidth < 0 || clientHeight < 0)
        return r;
    const int64_t cw = clientWidth, ch = clientHeight;
    int64_t fw, fh;
    // A 352x288 picture in a 640x480 area takes the second branch: 640 * 288 / 352 is 523, cut to
    // 480, and the width becomes 352 * 480 / 288 = 586. The left edge is then (640 - 586) / 2 = 27
    // and the right 613. The products are 64-bit, so large sizes do not overflow.
    if (cw < ch) {
        fw = std::min<int64_t>(width * ch / height, cw);
        fh = height * fw / width;
    } else {
        fh = std::min<int64_t>(cw * height / width, ch);
        fw = width * fh / height;
    }
    r.left = int(std::max<int64_t>((cw - fw) >> 1, 0));
    r.top = int(std::max<int64_t>((ch - fh) >> 1, 0));
    r.right = r.left + int(fw);
    r.bottom = r.top + int(fh);
    return r;
}

CaptureSize CaptureSizeOf(int formatWidth, int formatHeight, bool dv)
{
    if (dv)
        return {88, formatHeight / 8};
    return {formatWidth, formatHeight};
}

std::string DottedAddress(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(value & 0xFF), unsigned(value >> 8 & 0xFF),
                  unsigned(value >> 16 & 0xFF), unsigned(value >> 24));
    return text;
}

int ConferenceShift(StateSlot slot)
{
    switch (slot) {
    case StateSlot::VideoReceive: return 0;
    case StateSlot::VideoSend: return 8;
    case StateSlot::AudioReceive: return 16;
    case StateSlot::AudioSend: return 24;
    default: return 0;
    }
}

bool IsConference(StateSlot slot)
{
    return slot == StateSlot::VideoReceive || slot == StateSlot::VideoSend || slot == StateSlot::AudioReceive ||
           slot == StateSlot::AudioSend;
}

bool StreamStates::Set(StateSlot slot, unsigned state)
{
    if (IsConference(slot)) {
        const int shift = ConferenceShift(slot);
        const uint32_t mask = 0xFFu << shift;
        // State 3 for VideoSend becomes 0x300 under mask 0xFF00. Higher bits are dropped before
        // the comparison, so 0x103 counts as equal to a stored 3.
        const uint32_t value = (uint32_t(state) & 0xFF) << shift;
        const bool changed = (m_conference & mask) != value;
        m_conference = (m_conference & ~mask) | value;
        return changed;
    }
    uint32_t& word = slot == StateSlot::Preview ? m_preview : slot == StateSlot::Playback ? m_playback : m_record;
    const bool changed = word != state;
    word = state;
    return changed;
}

unsigned StreamStates::Get(StateSlot slot) const
{
    if (IsConference(slot))
        return m_conference >> ConferenceShift(slot) & 0xFF;
    return slot == StateSlot::Preview ? m_preview : slot == StateSlot::Playback ? m_playback : m_record;
}

unsigned StreamStates::GetByKind(int kind) const
{
    switch (kind) {
    case 0: return Get(StateSlot::VideoReceive);
    case 1: return Get(StateSlot::AudioReceive);
    case 2: return Get(StateSlot::VideoSend);
    case 3: return Get(StateSlot::AudioSend);
    case 4: return Get(StateSlot::Playback);
    case 5: return Get(StateSlot::Record);
    default: return 0;
    }
}

bool StatFigures::Update(uint32_t samples, uint32_t bytes, uint32_t elapsedMs)
{
    // An elapsed of 0 marks a fresh record; taking over the time makes dt 0, so this reading only
    // sets the base for the next.
    if (elapsed == 0)
        elapsed = elapsedMs;
    const uint32_t dt = elapsedMs - elapsed;
    bool moved = false;
    if (dt != 0) {
        const uint32_t byteDelta = bytes - lastBytes;
        const uint32_t sampleDelta = samples - lastSamples;
        // 12800 bytes in 1000 ms are 102400 bits per second, which gives 100 kbit/s.
        const float newBitRate = float(double(byteDelta) * 8.0 / dt * 1000.0 / 1024.0);
        const float newFrameRate = float(double(sampleDelta) / dt * 1000.0);
        moved = newBitRate != bitRate || newFrameRate != frameRate || byteDelta != 0;
        bitRate = newBitRate;
        frameRate = newFrameRate;
        bytesSinceReset += byteDelta;
    }
    lastSamples = samples;
    lastBytes = bytes;
    elapsed = elapsedMs;
    return moved;
}

}  // namespace core
