// The change-mask rule of the engine's setters.
#include <gtest/gtest.h>

#include <functional>

#include "StreamParams.h"

namespace {

using namespace core;

// Makes a handle that only needs to compare equal or unequal, with no real window behind it. Use
// it solely where the code under test copies or compares handles. Window(0) is the null handle,
// which the last test uses for no self view.
HWND__* Window(uintptr_t value)
{
    return reinterpret_cast<HWND__*>(value);
}

// Which field a mask bit names, as the field tables give them.
template <class Block>
struct BitField {
    // A single bit, 0x01 to 0x80; it is also the exact value the store has to return when this
    // field alone changes.
    unsigned bit;
    // Looks at just one field of the two blocks, so it tells whether that field has taken the new
    // value.
    std::function<bool(const Block&, const Block&)> same;
};

// Stores each bit alone from a block that differs in every field: only
// that bit is reported and only its field takes the new value.
template <class Block>
void ExpectEachBitNamesItsField(unsigned (*store)(Block&, int, const Block&), const Block& other,
                                const std::vector<BitField<Block>>& fields)
{
    // The helper fits only blocks that use all eight low bits; a forgotten row would leave a bit
    // untested. A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_EQ(fields.size(), 8u);
    for (const auto& field : fields) {
        // A fresh block for each bit, because a field stored in an earlier round would already
        // equal the new value and upset the comparison below.
        Block block;
        EXPECT_EQ(store(block, int(field.bit), other), field.bit) << std::hex << field.bit;
        // For bit 0x04, say, only the 0x04 row may now compare equal and the other seven must
        // still differ. This catches a store that writes a neighbouring field as well as one that
        // writes none.
        for (const auto& f : fields)
            EXPECT_EQ(f.same(block, other), f.bit == field.bit) << std::hex << "bit " << field.bit << " field " << f.bit;
        // The same value again is no change.
        EXPECT_EQ(store(block, int(field.bit), other), 0u);
    }
}

TEST(StreamParams, VideoSendBits)
{
    VIDEO_SEND_PARAMS o;
    // Every field in the table needs a value that a default block does not hold. One left at its
    // default would be reported as unchanged by its own bit and would look copied under the other
    // bits.
    o.enable = 1, o.camera = "cam", o.selfView = Window(8), o.preference = 2, o.bandwidthClass = 3;
    o.port = 1976, o.ipv4 = 0x0100007F, o.replyWait = 1;
    using B = VIDEO_SEND_PARAMS;
    ExpectEachBitNamesItsField<B>(StoreVideoSend, o,
                                  {{0x01, [](const B& a, const B& b) { return a.enable == b.enable; }},
                                   {0x02, [](const B& a, const B& b) { return a.camera == b.camera; }},
                                   {0x04, [](const B& a, const B& b) { return a.selfView == b.selfView; }},
                                   {0x08, [](const B& a, const B& b) { return a.preference == b.preference; }},
                                   {0x10, [](const B& a, const B& b) { return a.bandwidthClass == b.bandwidthClass; }},
                                   {0x20, [](const B& a, const B& b) { return a.port == b.port; }},
                                   {0x40, [](const B& a, const B& b) { return a.ipv4 == b.ipv4; }},
                                   {0x80, [](const B& a, const B& b) { return a.replyWait == b.replyWait; }}});
}

// Bit positions belong to one block and cannot be carried over to another: port is 0x80 here, 0x20
// for video sending and 0x10 for audio sending.
TEST(StreamParams, VideoReceiveBits)
{
    VIDEO_RECEIVE_PARAMS o;
    o.enable = 1, o.window = Window(8), o.codecMode = 1, o.replyWait = 1, o.ipv4 = 5, o.width = 176;
    o.height = 144, o.port = 1974;
    using B = VIDEO_RECEIVE_PARAMS;
    ExpectEachBitNamesItsField<B>(StoreVideoReceive, o,
                                  {{0x01, [](const B& a, const B& b) { return a.enable == b.enable; }},
                                   {0x02, [](const B& a, const B& b) { return a.window == b.window; }},
                                   {0x04, [](const B& a, const B& b) { return a.codecMode == b.codecMode; }},
                                   {0x08, [](const B& a, const B& b) { return a.replyWait == b.replyWait; }},
                                   {0x10, [](const B& a, const B& b) { return a.ipv4 == b.ipv4; }},
                                   {0x20, [](const B& a, const B& b) { return a.width == b.width; }},
                                   {0x40, [](const B& a, const B& b) { return a.height == b.height; }},
                                   {0x80, [](const B& a, const B& b) { return a.port == b.port; }}});
}

// The rebuild mask checked at the end is the sum of the six bits 0x01 to 0x20, that is 0x3F. A
// change of automaticVolume (0x40) or speechDetector (0x80) alone therefore gives 0 when masked
// with it.
TEST(StreamParams, AudioSendBits)
{
    AUDIO_SEND_PARAMS o;
    o.enable = 1, o.device = "mic", o.audioRate = 2400, o.replyWait = 1, o.port = 1977, o.ipv4 = 5;
    o.automaticVolume = 1, o.speechDetector = 2;
    using B = AUDIO_SEND_PARAMS;
    ExpectEachBitNamesItsField<B>(StoreAudioSend, o,
                                  {{0x01, [](const B& a, const B& b) { return a.enable == b.enable; }},
                                   {0x02, [](const B& a, const B& b) { return a.device == b.device; }},
                                   {0x04, [](const B& a, const B& b) { return a.audioRate == b.audioRate; }},
                                   {0x08, [](const B& a, const B& b) { return a.replyWait == b.replyWait; }},
                                   {0x10, [](const B& a, const B& b) { return a.port == b.port; }},
                                   {0x20, [](const B& a, const B& b) { return a.ipv4 == b.ipv4; }},
                                   {0x40, [](const B& a, const B& b) { return a.automaticVolume == b.automaticVolume; }},
                                   {0x80, [](const B& a, const B& b) { return a.speechDetector == b.speechDetector; }}});
    // The two level bits act at once and never rebuild the graph.
    EXPECT_EQ(kAudioSendRebuildBits, 0x3Fu);
}

// Recording uses all eight bits and can go through the helper. Playback and preview are stored by
// hand, as the helper insists on eight rows.
TEST(StreamParams, FileStreamBits)
{
    MAIL_RECORD_PARAMS o;
    o.enable = 1, o.path = "a.av3", o.selfView = Window(8), o.audioDevice = "mic", o.camera = "cam";
    o.audioRate = 2400, o.preference = 1, o.bandwidthClass = 3;
    using B = MAIL_RECORD_PARAMS;
    ExpectEachBitNamesItsField<B>(StoreMailRecord, o,
                                  {{0x01, [](const B& a, const B& b) { return a.enable == b.enable; }},
                                   {0x02, [](const B& a, const B& b) { return a.path == b.path; }},
                                   {0x04, [](const B& a, const B& b) { return a.selfView == b.selfView; }},
                                   {0x08, [](const B& a, const B& b) { return a.audioDevice == b.audioDevice; }},
                                   {0x10, [](const B& a, const B& b) { return a.camera == b.camera; }},
                                   {0x20, [](const B& a, const B& b) { return a.audioRate == b.audioRate; }},
                                   {0x40, [](const B& a, const B& b) { return a.preference == b.preference; }},
                                   {0x80, [](const B& a, const B& b) { return a.bandwidthClass == b.bandwidthClass; }}});

    MAIL_PLAYBACK_PARAMS playback;
    MAIL_PLAYBACK_PARAMS p;
    p.enable = 1, p.path = "b.av3", p.window = Window(4), p.device = "speakers";
    // The result names the fields that changed, not the bits asked for: mask 0xFF comes back as
    // 0x0F because only four fields were given new values.
    EXPECT_EQ(StoreMailPlayback(playback, 0xFF, p), 0x0Fu);
    EXPECT_EQ(playback.device, "speakers");
    EXPECT_EQ(playback.window, Window(4));
    PREVIEW_PARAMS preview;
    PREVIEW_PARAMS q;
    q.enable = 1, q.path = "c.wav", q.window = Window(2);
    // Mask 0x06 leaves out bit 0x01, so enable has to stay 0 in the block although the source
    // block holds 1.
    EXPECT_EQ(StorePreview(preview, 0x06, q), 0x06u);
    EXPECT_EQ(preview.enable, 0);
    EXPECT_EQ(preview.path, "c.wav");
}

TEST(StreamParams, OnlyTheLowEightMaskBitsCount)
{
    AUDIO_RECEIVE_PARAMS block;
    AUDIO_RECEIVE_PARAMS value;
    value.enable = 1;
    value.device = "speakers";
    // 0x100 has no bit among the low eight, so nothing is stored even though enable and device
    // differ.
    EXPECT_EQ(StoreAudioReceive(block, 0x100, value), 0u);
    EXPECT_EQ(block.enable, 0);
    // 0x7FFFFF03 reduced to its low eight bits is 0x03, which names enable and device.
    EXPECT_EQ(StoreAudioReceive(block, 0x7FFFFF03, value), 0x03u);
    EXPECT_EQ(block.enable, 1);
    EXPECT_EQ(block.device, "speakers");
    // -1 asks for every field, but the block already equals the value after the previous store. A
    // mask bit permits a change; it does not force one to be reported.
    EXPECT_EQ(StoreAudioReceive(block, -1, value), 0u);
}

TEST(StreamParams, RelayIdIsAlwaysStoredAndNeverAChange)
{
    VIDEO_SEND_PARAMS send;
    VIDEO_SEND_PARAMS value;
    value.relayId = 0x55;
    // Mask 0 names no field, yet the relay id is copied. The return value gives the caller no hint
    // of it.
    EXPECT_EQ(StoreVideoSend(send, 0, value), 0u);
    EXPECT_EQ(send.relayId, 0x55u);
    value.relayId = 0;
    value.enable = 1;
    // The mask names only enable, but the relay id drops back to 0. A caller that wants to keep
    // the id has to pass it again with each store.
    EXPECT_EQ(StoreVideoSend(send, 0x01, value), 0x01u);
    EXPECT_EQ(send.relayId, 0u);

    AUDIO_RECEIVE_PARAMS receive;
    AUDIO_RECEIVE_PARAMS r;
    r.relayId = 9;
    StoreAudioReceive(receive, 0, r);
    EXPECT_EQ(receive.relayId, 9u);
}

TEST(StreamParams, ReceiveCodecModeStartsUnagreed)
{
    // A new block must not look as if a mode had been agreed: 99 is the value with which the video
    // tests see the receive stream fail.
    EXPECT_EQ(VIDEO_RECEIVE_PARAMS().codecMode, 99);
}

TEST(StreamParams, PreviewOnlyAndSendGraphWanted)
{
    // Window 0 means no self view and ipv4 0 no destination. Preview only needs enable and a
    // window but no address; a send graph is wanted when enable is set and at least one of the two
    // is present.
    struct Case {
        int enable;
        uintptr_t window;
        uint32_t ipv4;
        bool previewOnly;
        bool wanted;
    } cases[] = {
        {1, 8, 0, true, true},
        {1, 8, 5, false, true},
        {1, 0, 5, false, true},
        {1, 0, 0, false, false},
        {0, 8, 0, false, false},
    };
    for (const Case& c : cases) {
        VIDEO_SEND_PARAMS p;
        p.enable = c.enable;
        p.selfView = Window(c.window);
        p.ipv4 = c.ipv4;
        // The three inputs are printed because all rows share this line and a failure would not
        // tell which one it was.
        EXPECT_EQ(IsPreviewOnly(p), c.previewOnly) << c.enable << " " << c.window << " " << c.ipv4;
        EXPECT_EQ(WantsVideoSendGraph(p), c.wanted) << c.enable << " " << c.window << " " << c.ipv4;
    }
}

}  // namespace
