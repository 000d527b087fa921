#pragma once
// The vector entropy coder: a bit writer and reader with the length-prefixed
// byte-array form, and an order-1 context model with escapes and symbol
// exclusion driving a 16-bit arithmetic coder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lmvideo {

// Bits fill 32-bit words from bit 31 down; words lie little-endian in memory.
class CBitWriter {
public:
    explicit CBitWriter(size_t capacityBits);

    void Reset();
    void WriteBit(int bit);
    // The low n bits of value (n at most 32), the highest first.
    void WriteBits(uint32_t value, int n);
    // count copies of bit.
    void WriteRun(int bit, int count);
    void WriteByte(int value);
    size_t BitsWritten() const { return bitsWritten_; }
    // True once a bit did not fit the capacity (it was dropped).
    bool Overflowed() const { return overflow_; }
    // Size of the byte-array form of what was written.
    size_t OutputSize() const;
    // Writes the byte-array form (bit count N raised to a multiple of 32, then
    // (N + 8) / 8 bytes) and resets; returns its size, or 0 when it does not
    // fit `capacity` bytes or the writer overflowed.
    size_t Output(uint8_t* destination, size_t capacity);

private:
    size_t capacityBits_;
    std::vector<uint32_t> words_;
    size_t bitsWritten_ = 0;
    bool overflow_ = false;
};

class CBitReader {
public:
    explicit CBitReader(size_t capacityBits);

    // Loads the byte-array form from `length` bytes and returns the number of
    // bytes the form occupies (4 + (N + 8) / 8), which may exceed `length` for
    // a cut or damaged block; bits that are not there read as 0.
    size_t Load(const uint8_t* source, size_t length);
    // The next n bits (1 to 32), the first the highest.
    uint32_t ReadBits(int n);

private:
    size_t capacityBits_;
    std::vector<uint32_t> words_;  // one word more than the bits fill; bits past the count are 0
    size_t bitCount_ = 0;
    size_t position_ = 0;
};

// Adaptive order-1 model over a 16-bit arithmetic coder. The model is set up
// fresh for every array; only the compression-check markers carry over.
class CContextModel {
public:
    CContextModel();

    void EncodeBytes(const uint8_t* bytes, size_t length, CBitWriter& writer);
    // Decodes at most maxLength bytes; returns how many were stored. A damaged
    // array ends decoding early.
    size_t DecodeBytes(CBitReader& reader, size_t maxLength, uint8_t* out);

private:
    static constexpr int kMaxOrder = 1;
    static constexpr int kEscaped = 256;  // in place of an entry: the escape coded
    static constexpr int kNone = -1;

    struct Table {
        int last = -1;        // index of the last entry, -1 when empty
        int lesser = kNone;   // table one order lower
        bool hasLinks = false;
        int sum = 0;          // of the counts of entries 0...last
        int max = 0;          // largest of those counts
        // Spread(last), at most 64 with entries: the escape's share is
        // spread / max + 1.
        unsigned spread = Spread(-1);
        std::array<uint8_t, 256> symbol{};
        std::array<uint8_t, 256> count{};
        std::array<int16_t, 256> link{};
        // The entry of a symbol when that entry holds it; only moves and
        // appends write it, so a stale value never matches.
        std::array<uint8_t, 256> position{};

        int Find(int s) const {
            if (s < 0 || s > 255)
                return -1;
            const int i = position[static_cast<size_t>(s)];
            return i <= last && symbol[static_cast<size_t>(i)] == s ? i : -1;
        }
        void Place(int i, int s) {
            symbol[static_cast<size_t>(i)] = static_cast<uint8_t>(s);
            position[static_cast<size_t>(s)] = static_cast<uint8_t>(i);
        }
        // Appends the symbol with count 0; returns its entry.
        int Append(int s) {
            spread = Spread(++last);
            Place(last, s);
            count[static_cast<size_t>(last)] = 0;
            return last;
        }
        // Sum, max and spread from the entries.
        void Recount();
        static constexpr unsigned Spread(int last) { return static_cast<unsigned>((256 - last) * last) / 256u; }
    };
    struct Range {
        int low = 0;
        int high = 0;
        int scale = 1;
    };
    // Shifts out of the coder's interval: the settled leading bits, then the
    // run of underflow bits.
    struct Shifts {
        int settled;
        int underflow;
    };
    // The arithmetic coder's interval [low, high].
    struct Interval {
        uint32_t low = 0;
        uint32_t high = 0xFFFF;

        // Narrows the interval to the range's share of it.
        void Narrow(const Range& range);
        // Whether low and high differ in their first bit and do not read 01...
        // and 10...: then nothing is to be shifted out. With low <= high,
        // their first two bits then differ by two or more.
        bool Open() const { return (high >> 14) - (low >> 14) >= 2; }
        // Shifts the settled leading bits out of [low, high], then the run of
        // underflow bits (low 01..., high 10...), and returns their numbers.
        Shifts Renormalise();
    };

    void SetUp();
    int NewTable(int lesser, bool hasLinks);
    int AllocateNextOrderTable(int table, int symbol, int lesser);
    int ShiftToNextContext(int table, int symbol, int order);
    void AddToContext(int symbol);
    void UpdateModel(int symbol);
    void UpdateTable(int table, int symbol);
    // Counts the symbol of entry `index` once more.
    void UpdateEntry(Table& t, int index);
    void Rescale(Table& t);
    void FlushModel();
    void FlushTable(int table);
    // The scale of a table's ranges (the top of the escape's range) and the
    // sum of the counts that are not excluded (the bottom of it).
    struct Totals {
        int scale;
        int sum;
    };
    Totals Totalise(Table& t, bool excluding);
    // The escape's share of the scale: the quotient is 0 unless the largest
    // count is as small as the spread (a table with a count has entries).
    static int EscapeShare(unsigned spread, unsigned max) {
        return (spread < max || max == 0 ? 0 : static_cast<int>(spread / max)) + 1;
    }
    // Counts of the table's entries whose symbols are excluded.
    int ExcludedCounts(const Table& t) const;
    // The entry whose range holds `count` (ranges running down from `top`),
    // with that range; -1 when none does.
    template <bool excluding>
    int FindCount(const Table& t, int count, int top, Range& range) const;
    bool Excluding() const { return excludedCount_ != 0 && currentOrder_ != -2; }
    // The number of excluded bytes up to `symbol`.
    int ExcludedUpTo(int symbol) const;
    // Counts of entries before `entry` that are not excluded.
    int CountsBefore(const Table& t, int entry, bool excluding) const;
    void Exclude(const Table& t);
    void ClearScoreboard();
    // The range of the symbol's entry in the current order's table, and that
    // entry; or the escape's range and kEscaped.
    int SymbolRange(int symbol, Range& range);
    bool CheckCompression(size_t inputIndex, const CBitWriter& writer);

    void EncodeRange(const Range& range, Interval& interval, CBitWriter& writer);
    // Writes what the narrowed interval settles and shifts it.
    void Settle(Interval& interval, CBitWriter& writer);
    // A batch of run steps: the table's state before it, the steps left.
    struct RunBatch {
        uint32_t max, sum, rest, scale;
        size_t steps;
    };
    // Starts a batch of at most `limit` steps from t; false when none can
    // be taken.
    static bool BeginBatch(const Table& t, size_t limit, RunBatch& b);
    // Stores the counts a batch made in t.
    void EndBatch(Table& t, const RunBatch& b);
    // Codes bytes[index] on while it is the first entry's symbol of t, the
    // top-order table of that symbol's own context, up to `end`; returns the
    // index reached.
    size_t EncodeRun(Table& t, const uint8_t* bytes, size_t index, size_t end, Interval& interval, CBitWriter& writer);
    // One decoding step in t, the current order's table: narrows the interval
    // to the coded range, shifts the code on, and returns the coded entry,
    // kEscaped, or -1 for a damaged array.
    int DecodeStep(Table& t, bool excluding, Interval& interval, uint32_t& code, CBitReader& reader);
    // The steps after an escape from the top order, down to the order that
    // codes the symbol: a byte, a control symbol, or kDamaged.
    int DecodeBelowTop(Interval& interval, uint32_t& code, CBitReader& reader);
    // Shifts the code on with the interval once it is settled.
    static void ShiftCode(Interval& interval, uint32_t& code, CBitReader& reader);
    // Decodes the first entry's symbol of t, the top-order table of that
    // symbol's own context, while the code is in its range and fewer than
    // maxLength bytes are stored; returns the count stored.
    size_t DecodeRun(Table& t, Interval& interval, uint32_t& code, CBitReader& reader, uint8_t* out, size_t stored,
                     size_t maxLength);

    std::vector<Table> tables_;
    int context_[kMaxOrder + 3] = {};  // indexed by order + 2
    int currentOrder_ = kMaxOrder;
    std::array<uint32_t, 256> scoreboard_{};  // excluded: the current generation
    uint32_t generation_ = 0;
    std::array<uint8_t, 256> excluded_{};  // the symbols marked in this generation
    int excludedCount_ = 0;
    std::array<int, 256> contextTables_{};  // top-order table by context byte, or kNone

    int underflow_ = 0;  // the encoder's pending underflow bits

    long long inputMarker_ = 0;
    long long outputMarker_ = 0;
};

}  // namespace lmvideo
