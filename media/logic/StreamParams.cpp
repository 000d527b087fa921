/*
 * Copies stream parameters field by field into the stored blocks and reports what really changed.
 * Each Store function runs one temporary FieldStore over its block: the mask selects fields, Field
 * compares and assigns, and Changed returns the collected bits. A selected field with an equal
 * value adds no bit, so repeating a call with the same arguments returns 0.
 */
#include "StreamParams.h"

namespace core {

namespace {

// Stores one field when its bit is set and the value differs.
class FieldStore {
public:
    // Bits above the low eight are cut off here, so they can neither select a field nor show up in
    // the result.
    explicit FieldStore(int mask) : m_mask(unsigned(mask) & kMaskBits) {}

    template <class T>
    FieldStore& Field(unsigned bit, T& field, const T& value)
    {
        // Needs just operator== of the field type: strings compare by content, window handles by
        // pointer value.
        if ((m_mask & bit) && !(field == value)) {
            field = value;
            m_changed |= bit;
        }
        // Returning the object lets the calls chain on a temporary, which lives to the end of the
        // full expression; Changed hands out a copy.
        return *this;
    }

    unsigned Changed() const { return m_changed; }

private:
    unsigned m_mask;
    unsigned m_changed = 0;
};

}  // namespace

unsigned StoreVideoSend(VIDEO_SEND_PARAMS& b, int mask, const VIDEO_SEND_PARAMS& v)
{
    // Outside the mask: even mask 0 replaces the relay id, and the caller gets no bit for it.
    b.relayId = v.relayId;
    // Mask 0x60 with the same port and a new address stores the address and returns 0x40.
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.camera, v.camera)
        .Field(0x04, b.selfView, v.selfView)
        .Field(0x08, b.preference, v.preference)
        .Field(0x10, b.bandwidthClass, v.bandwidthClass)
        .Field(0x20, b.port, v.port)
        .Field(0x40, b.ipv4, v.ipv4)
        .Field(0x80, b.replyWait, v.replyWait)
        .Changed();
}

unsigned StoreVideoReceive(VIDEO_RECEIVE_PARAMS& b, int mask, const VIDEO_RECEIVE_PARAMS& v)
{
    b.relayId = v.relayId;
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.window, v.window)
        .Field(0x04, b.codecMode, v.codecMode)
        .Field(0x08, b.replyWait, v.replyWait)
        .Field(0x10, b.ipv4, v.ipv4)
        .Field(0x20, b.width, v.width)
        .Field(0x40, b.height, v.height)
        .Field(0x80, b.port, v.port)
        .Changed();
}

unsigned StoreAudioSend(AUDIO_SEND_PARAMS& b, int mask, const AUDIO_SEND_PARAMS& v)
{
    b.relayId = v.relayId;
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.device, v.device)
        .Field(0x04, b.audioRate, v.audioRate)
        .Field(0x08, b.replyWait, v.replyWait)
        .Field(0x10, b.port, v.port)
        .Field(0x20, b.ipv4, v.ipv4)
        .Field(kAudioSendAutomaticVolume, b.automaticVolume, v.automaticVolume)
        .Field(kAudioSendSpeechDetector, b.speechDetector, v.speechDetector)
        .Changed();
}

// The bit layout is the block's own: 0x10 is the address here but the port in StoreAudioSend, and
// 0x20 the other way round.
unsigned StoreAudioReceive(AUDIO_RECEIVE_PARAMS& b, int mask, const AUDIO_RECEIVE_PARAMS& v)
{
    b.relayId = v.relayId;
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.device, v.device)
        .Field(0x04, b.audioRate, v.audioRate)
        .Field(0x08, b.replyWait, v.replyWait)
        .Field(0x10, b.ipv4, v.ipv4)
        .Field(0x20, b.port, v.port)
        .Changed();
}

unsigned StorePreview(PREVIEW_PARAMS& b, int mask, const PREVIEW_PARAMS& v)
{
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.path, v.path)
        .Field(0x04, b.window, v.window)
        .Changed();
}

unsigned StoreMailPlayback(MAIL_PLAYBACK_PARAMS& b, int mask, const MAIL_PLAYBACK_PARAMS& v)
{
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.path, v.path)
        .Field(0x04, b.window, v.window)
        .Field(0x08, b.device, v.device)
        .Changed();
}

unsigned StoreMailRecord(MAIL_RECORD_PARAMS& b, int mask, const MAIL_RECORD_PARAMS& v)
{
    return FieldStore(mask)
        .Field(0x01, b.enable, v.enable)
        .Field(0x02, b.path, v.path)
        .Field(0x04, b.selfView, v.selfView)
        .Field(0x08, b.audioDevice, v.audioDevice)
        .Field(0x10, b.camera, v.camera)
        .Field(0x20, b.audioRate, v.audioRate)
        .Field(0x40, b.preference, v.preference)
        .Field(0x80, b.bandwidthClass, v.bandwidthClass)
        .Changed();
}

}  // namespace core
