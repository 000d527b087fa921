// Throughput of the stream cipher beside libgcrypt's Blowfish CFB-8, records
// encoded and decoded per second, and the drain rate of a receive backlog.
#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "wire/FrameBuffer.h"
#include "wire/RecordCodec.h"
#include "wire/StreamCipher.h"

namespace {

// Both ciphers start from this key and register, so the paired runs do the same job on the same
// input. The key is 5 bytes long, and sizeof passes that length on.
const uint8_t kKey[5] = {0x13, 0x57, 0x9B, 0xDF, 0x24};
const uint8_t kRegister[8] = {0x68, 0xAC, 0xE0, 0x35, 0x79, 0xBD, 0xF1, 0x02};

// Derives the byte total from the passes run times the bytes per pass. 1000 passes over 1024 bytes
// make 1,024,000 bytes, which enter the MB/s counter as 1.024; kIsRate then divides by the elapsed
// time. The product is formed in double, so it cannot wrap as an integer could.
void SetCounters(benchmark::State& state, size_t bytes) {
  const double total = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(total));
  state.counters["MB/s"] = benchmark::Counter(total / 1e6, benchmark::Counter::kIsRate);
}

// The direction is a template argument, so the test inside the loop is on a constant and costs
// nothing per pass. Keying stays outside the timed loop. The buffer is transformed in place, so
// each pass takes the output of the one before as its input.
template <bool encrypt>
void Cfb8Lumaro(benchmark::State& state) {
  CStreamCipher cipher;
  cipher.SetKey(kKey, sizeof kKey);
  cipher.SetRegister(kRegister);
  std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    if (encrypt) {
      cipher.Encrypt(buffer.data(), buffer.data(), buffer.size());
    } else {
      cipher.Decrypt(buffer.data(), buffer.data(), buffer.size());
    }
    // Both calls make the compiler assume that the buffer is read and changed here; without them
    // it could drop work whose result is unused.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, buffer.size());
}

template <bool encrypt>
void Cfb8Gcrypt(benchmark::State& state) {
  // libgcrypt wants this call before its other functions, as it initializes the library; null asks
  // for no minimum version.
  gcry_check_version(nullptr);
  gcry_cipher_hd_t handle;
  // The calls return 0 on success, so the chain stops at the first error and the benchmark is
  // reported as skipped.
  if (gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CFB8, 0) ||
      gcry_cipher_setkey(handle, kKey, sizeof kKey) ||
      gcry_cipher_setiv(handle, kRegister, sizeof kRegister)) {
    state.SkipWithError("libgcrypt refused Blowfish CFB-8");
    return;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    if (encrypt) {
      // A null input of length 0 tells libgcrypt to work in place on the output buffer, which
      // matches the in-place calls of the other cipher.
      gcry_cipher_encrypt(handle, buffer.data(), buffer.size(), nullptr, 0);
    } else {
      gcry_cipher_decrypt(handle, buffer.data(), buffer.size(), nullptr, 0);
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  gcry_cipher_close(handle);
  SetCounters(state, buffer.size());
}

BENCHMARK(Cfb8Lumaro<true>)->Name("Cfb8Encrypt/lumaro")->Arg(64)->Arg(1024);
BENCHMARK(Cfb8Gcrypt<true>)->Name("Cfb8Encrypt/libgcrypt")->Arg(64)->Arg(1024);
BENCHMARK(Cfb8Lumaro<false>)->Name("Cfb8Decrypt/lumaro")->Arg(64)->Arg(1024);
BENCHMARK(Cfb8Gcrypt<false>)->Name("Cfb8Decrypt/libgcrypt")->Arg(64)->Arg(1024);

char kMessageText[] = "Hi! Are you free for a quick video call this afternoon? :-)";

// A typical instant message: a line of text in the default format.
struct InstantMessage {
  // record.text points into this vector's storage, so the sample has to outlive each use of its
  // record, and a copied sample would still point at the first one's text.
  std::vector<WideChar> text;
  MSG_INSTANT_MESSAGE_RECORD record{};
  // sizeof counts the terminating NUL, so the 59 characters become 60 wide elements and the text
  // stays terminated.
  InstantMessage() : text(kMessageText, kMessageText + sizeof kMessageText) {
    record.type = MSG_INSTANT_MESSAGE;
    record.from = 1001;
    record.to = 1002;
    record.time = 1700000000;
    record.text = text.data();
  }
};

// The logon reply of a user with 100 contacts and an empty ignore list.
struct LogonReply {
  std::vector<CONTACT_ITEM> contacts;
  MSG_LOGON_REPLY_RECORD record{};
  LogonReply() : contacts(100) {
    for (size_t i = 0; i < contacts.size(); ++i) {
      // Ids run from 2000 to 2099. The status is 0 where i is divisible by 3 (0, 3, ... 99), which
      // is 34 contacts, and 0x48 for the other 66.
      contacts[i] = {static_cast<uint32_t>(2000 + i), i % 3 ? 0x48u : 0u};
    }
    record.type = MSG_LOGON_REPLY;
    record.variant = 1;
    record.ownId = 1001;
    record.ownStatus = 8;
    record.contactCount = static_cast<uint32_t>(contacts.size());
    record.contacts = contacts.data();
  }
};

// The sample is built once, outside the timing. The frame is local to the loop body, so setting it
// up and releasing it count towards the time of each record.
template <class Sample>
void Encode(benchmark::State& state) {
  Sample sample;
  for (auto _ : state) {
    WIRE_FRAME frame;
    if (!EncodeRecord(sample.record, frame)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(frame.bytes.get());
  }
  state.SetItemsProcessed(state.iterations());
}

// One frame is encoded up front and decoded again in each pass. The decoded record belongs to the
// caller, so FreeRecord is part of the measured cost.
template <class Sample>
void Decode(benchmark::State& state) {
  Sample sample;
  WIRE_FRAME frame;
  EncodeRecord(sample.record, frame);
  for (auto _ : state) {
    RECORD_HEADER* record = nullptr;
    if (!DecodeRecord(frame.bytes.get(), frame.length, record)) {
      state.SkipWithError("decoding failed");
    }
    benchmark::DoNotOptimize(record);
    FreeRecord(record);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Encode<InstantMessage>)->Name("EncodeRecord/instant_message");
BENCHMARK(Decode<InstantMessage>)->Name("DecodeRecord/instant_message");
BENCHMARK(Encode<LogonReply>)->Name("EncodeRecord/logon_reply_100_contacts");
BENCHMARK(Decode<LogonReply>)->Name("DecodeRecord/logon_reply_100_contacts");

// The receive side of a flooded channel: a backlog of minimal frames (8 bytes,
// as a hostile peer sends them) arrives in 1 KiB chunks, as the receiver reads
// them, and the owner then takes every record. The drain rate should not
// depend on the backlog's size.
std::vector<uint8_t> MinimalFrames(size_t bytes) {
  static const uint8_t kFrame[8] = {0x57, MSG_VIDEO_MAIL_COUNT, 4, 0, 0, 0, 0, 0};
  // Rounds down to whole frames: 20 bytes would give 16, or two frames, and 64 KiB gives 8192.
  std::vector<uint8_t> stream(bytes / sizeof kFrame * sizeof kFrame);
  for (size_t at = 0; at < stream.size(); at += sizeof kFrame) {
    std::memcpy(stream.data() + at, kFrame, sizeof kFrame);
  }
  return stream;
}

// Refills a new buffer in each pass with the clock paused, so that the timed part is the
// extraction and freeing of records, plus the buffer's own destruction at the end of the pass.
void FrameBufferDrain(benchmark::State& state) {
  const std::vector<uint8_t> stream = MinimalFrames(static_cast<size_t>(state.range(0)));
  size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CFrameBuffer buffer;
    for (size_t at = 0; at < stream.size(); at += 1024) {
      // The last chunk may be shorter than 1024 bytes. With the sizes registered below it never
      // is, and a chunk holds exactly 128 frames.
      const size_t n = stream.size() - at < 1024 ? stream.size() - at : 1024;
      if (!buffer.Append(stream.data() + at, n)) state.SkipWithError("append failed");
    }
    state.ResumeTiming();
    RECORD_HEADER* record = nullptr;
    // Any result other than Complete ends the drain, be it an empty buffer or an error.
    while (buffer.ExtractRecord(record) == FrameResult::Complete) {
      FreeRecord(record);
      ++records;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(records));
  // An inverted rate is elapsed time divided by records, in seconds: 8192 records in 1 ms give
  // about 122 ns for one.
  state.counters["ns/record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The sizes grow fourfold, so a steady time per record across them shows a drain that is linear in
// the backlog. One fixed iteration keeps the library from repeating the untimed refill until it
// has gathered enough timed work.
BENCHMARK(FrameBufferDrain)
    ->Name("FrameBufferDrain/backlog_bytes")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
