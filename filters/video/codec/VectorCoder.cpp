#include "codec/VectorCoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace lmvideo {

// ---------------------------------------------------------------- bit writer

CBitWriter::CBitWriter(size_t capacityBits) : capacityBits_(capacityBits) {}

void CBitWriter::Reset() {
    words_.clear();
    bitsWritten_ = 0;
    overflow_ = false;
}

void CBitWriter::WriteBit(int bit) {
    if (bitsWritten_ >= capacityBits_) {
        overflow_ = true;
        return;
    }
    const size_t word = bitsWritten_ >> 5;
    if (word == words_.size())
        words_.push_back(0);
    if (bit)
        words_[word] |= 0x80000000u >> (bitsWritten_ & 31);
    ++bitsWritten_;
}

void CBitWriter::WriteBits(uint32_t value, int n) {
    if (n <= 0)
        return;
    if (bitsWritten_ + static_cast<size_t>(n) > capacityBits_) {
        for (int i = n - 1; i >= 0; --i)
            WriteBit((value >> i) & 1);
        return;
    }
    const unsigned offset = bitsWritten_ & 31;
    if (offset == 0)
        words_.push_back(0);
    // The bits placed from bit 63 - offset down; the first word takes the top half.
    const uint64_t placed = (static_cast<uint64_t>(value) << (64 - n)) >> offset;
    words_.back() |= static_cast<uint32_t>(placed >> 32);
    if (offset + static_cast<unsigned>(n) > 32)
        words_.push_back(static_cast<uint32_t>(placed));
    bitsWritten_ += static_cast<size_t>(n);
}

void CBitWriter::WriteRun(int bit, int count) {
    const uint32_t ones = bit ? ~0u : 0u;
    for (; count > 32; count -= 32)
        WriteBits(ones, 32);
    WriteBits(ones, count);
}

void CBitWriter::WriteByte(int value) { WriteBits(static_cast<uint32_t>(value), 8); }

size_t CBitWriter::OutputSize() const {
    const size_t n = (bitsWritten_ + 31) & ~size_t{31};
    return 4 + (n + 8) / 8;
}

size_t CBitWriter::Output(uint8_t* destination, size_t capacity) {
    const size_t size = OutputSize();
    const size_t n = (bitsWritten_ + 31) & ~size_t{31};
    if (overflow_ || !destination || size > capacity || n > std::numeric_limits<uint32_t>::max()) {
        Reset();
        return 0;
    }
    const uint32_t n32 = static_cast<uint32_t>(n);
    for (int i = 0; i < 4; ++i)
        destination[i] = static_cast<uint8_t>(n32 >> (8 * i));
    uint8_t* out = destination + 4;
    for (size_t w = 0; w < n / 32; ++w) {
        const uint32_t v = w < words_.size() ? words_[w] : 0;
        for (int i = 0; i < 4; ++i)
            *out++ = static_cast<uint8_t>(v >> (8 * i));
    }
    *out = 0;
    Reset();
    return size;
}

// ---------------------------------------------------------------- bit reader

CBitReader::CBitReader(size_t capacityBits) : capacityBits_(capacityBits) {}

size_t CBitReader::Load(const uint8_t* source, size_t length) {
    words_.clear();
    bitCount_ = 0;
    position_ = 0;
    uint32_t n = 0;
    for (size_t i = 0; i < 4 && i < length; ++i)
        n |= static_cast<uint32_t>(source[i]) << (8 * i);
    const uint64_t dataBytes = (static_cast<uint64_t>(n) + 8) / 8;
    const uint64_t available = length > 4 ? length - 4 : 0;
    const uint64_t capacityBytes = (capacityBits_ + 7) / 8;
    const size_t copied = static_cast<size_t>(std::min({dataBytes, available, capacityBytes}));
    words_.assign((copied + 3) / 4 + 1, 0);
    for (size_t i = 0; i < copied; ++i)
        words_[i / 4] |= static_cast<uint32_t>(source[4 + i]) << (8 * (i % 4));
    bitCount_ = static_cast<size_t>(std::min<uint64_t>(n, copied * 8));
    // Bits past the count read as 0.
    const size_t full = bitCount_ >> 5;
    const unsigned rest = bitCount_ & 31;
    if (rest)
        words_[full] &= ~0u << (32 - rest);
    std::fill(words_.begin() + static_cast<ptrdiff_t>(full + (rest ? 1 : 0)), words_.end(), 0u);
    const uint64_t consumed = 4 + dataBytes;
    return consumed > std::numeric_limits<size_t>::max() ? std::numeric_limits<size_t>::max()
                                                         : static_cast<size_t>(consumed);
}

uint32_t CBitReader::ReadBits(int n) {
    if (position_ >= bitCount_)
        return 0;
    const size_t w = position_ >> 5;
    const uint64_t window = (static_cast<uint64_t>(words_[w]) << 32) | words_[w + 1];
    const unsigned offset = position_ & 31;
    position_ += static_cast<size_t>(n);
    return static_cast<uint32_t>((window << offset) >> (64 - n));
}

// ------------------------------------------------------------- context model

namespace {

constexpr int kDone = -1;
constexpr int kFlush = -2;
constexpr int kDamaged = -3;  // no symbol: the array is damaged
constexpr int kMaximumScale = 16383;
// Orders -2 (control symbols) ... 1, plus one order-1 table per byte value.
// Orders -2 to 1 and a few contexts; more tables grow the store.
constexpr size_t kUsualTables = 16;

// floor(v / d) for v < 2^30 and 2 <= d < kMaximumScale as a multiply and a
// shift: with 2^(k + 1) <= d < 2^(k + 2) and m = floor(2^(32 + k) / d) + 1
// (at most 2^31 + 1), m * d exceeds 2^(32 + k) by at most d, so v * m /
// 2^(32 + k) exceeds v / d by less than 2^30 * d / (d * 2^(32 + k)) <= 1 / d,
// short of the next integer.
// A run's steps take their scale's m from the table, off the interval's chain.
static_assert(uint64_t{kMaximumScale} << 16 <= uint64_t{1} << 30, "a width of 2^16 times a count stays below 2^30");
constexpr auto kReciprocals = [] {
    std::array<uint32_t, kMaximumScale> m{};
    for (uint32_t d = 2; d < m.size(); ++d)
        m[d] = static_cast<uint32_t>((uint64_t{1} << (30 + std::bit_width(d))) / d + 1);
    return m;
}();

[[gnu::always_inline]] inline uint32_t DivideByScale(uint32_t v, uint32_t scale) {
    const uint32_t product = static_cast<uint32_t>((uint64_t{v} * kReciprocals[scale]) >> 32);
    return product >> (std::bit_width(scale) - 2);
}

}  // namespace

CContextModel::CContextModel() = default;

int CContextModel::NewTable(int lesser, bool hasLinks) {
    tables_.emplace_back();
    Table& t = tables_.back();
    t.lesser = lesser;
    t.hasLinks = hasLinks;
    return static_cast<int>(tables_.size() - 1);
}

// Finds `symbol` in `table` (appending it with count 0 when missing) and links
// a new, empty table of the next order from it.
int CContextModel::AllocateNextOrderTable(int table, int symbol, int lesser) {
    int i = tables_[table].Find(symbol);
    if (i < 0)
        i = tables_[table].Append(symbol);
    // Tables of the top order carry no links; every table below it does.
    const int next = NewTable(lesser, false);
    tables_[table].link[i] = static_cast<int16_t>(next);
    return next;
}

void CContextModel::SetUp() {
    tables_.clear();
    tables_.reserve(kUsualTables);
    const int control = NewTable(kNone, false);
    const int all = NewTable(kNone, true);
    context_[0] = control;
    context_[1] = all;
    tables_[all].link.fill(kNone);
    for (int order = 0; order <= kMaxOrder; ++order) {
        const int below = context_[order + 1];
        context_[order + 2] = AllocateNextOrderTable(below, 0, below);
        if (order < kMaxOrder) {
            Table& t = tables_[context_[order + 2]];
            t.hasLinks = true;
            t.link.fill(kNone);
        }
    }
    Table& a = tables_[all];
    a.last = 255;
    for (int s = 0; s < 256; ++s) {
        a.Place(s, s);
        a.count[s] = 1;
    }
    a.Recount();
    Table& c = tables_[control];
    c.last = 1;
    c.Place(0, -kFlush);
    c.count[0] = 1;
    c.Place(1, -kDone);
    c.count[1] = 1;
    c.Recount();
    currentOrder_ = kMaxOrder;
    contextTables_.fill(kNone);
    ClearScoreboard();
}

// A symbol is excluded while its mark equals the current generation, so that
// clearing the scoreboard after every symbol is one increment.
void CContextModel::ClearScoreboard() {
    excludedCount_ = 0;
    if (++generation_ == 0) {
        scoreboard_.fill(0);
        generation_ = 1;
    }
}

void CContextModel::Table::Recount() {
    spread = Spread(last);
    sum = 0;
    max = 0;
    for (int i = 0; i <= last; ++i) {
        sum += count[static_cast<size_t>(i)];
        max = std::max<int>(max, count[static_cast<size_t>(i)]);
    }
}

// Entry i's range is [sum - before(i + 1), sum - before(i)) of the scale,
// the escape's [sum, scale); `max` counts excluded entries too.
[[gnu::always_inline]] inline CContextModel::Totals CContextModel::Totalise(Table& t, bool excluding) {
    for (;;) {
        // Exclusions only follow an escape; the control table has none.
        const int sum = excluding ? t.sum - ExcludedCounts(t) : t.sum;
        const int scale = EscapeShare(t.spread, static_cast<unsigned>(t.max)) + sum;
        if (scale < kMaximumScale) [[likely]]
            return {scale, sum};
        Rescale(t);
    }
}

int CContextModel::ExcludedCounts(const Table& t) const {
    int total = 0;
    for (int j = 0; j < excludedCount_; ++j) {
        const int i = t.Find(excluded_[static_cast<size_t>(j)]);
        if (i >= 0)
            total += t.count[static_cast<size_t>(i)];
    }
    return total;
}

template <bool excluding>
int CContextModel::FindCount(const Table& t, int count, int top, Range& range) const {
    for (int e = 0; e <= t.last; ++e) {
        const int n = excluding && scoreboard_[t.symbol[static_cast<size_t>(e)]] == generation_
                          ? 0
                          : t.count[static_cast<size_t>(e)];
        if (top - n <= count) {
            range.high = top;
            range.low = top - n;
            return e;
        }
        top -= n;
    }
    return -1;
}

int CContextModel::ExcludedUpTo(int symbol) const {
    int n = 0;
    for (int j = 0; j < excludedCount_; ++j)
        n += excluded_[static_cast<size_t>(j)] <= symbol;
    return n;
}

int CContextModel::CountsBefore(const Table& t, int entry, bool excluding) const {
    if (excluding && currentOrder_ == -1)
        return entry - ExcludedUpTo(entry - 1);  // the order -1 table: each byte once, at its own entry
    int total = 0;
    if (excluding) {
        for (int i = 0; i < entry; ++i)
            if (scoreboard_[t.symbol[static_cast<size_t>(i)]] != generation_)
                total += t.count[static_cast<size_t>(i)];
    } else {
        for (int i = 0; i < entry; ++i)
            total += t.count[static_cast<size_t>(i)];
    }
    return total;
}

// After an escape from a table, the symbols of its entries with a count,
// but its last entry, are excluded from the lower orders.
void CContextModel::Exclude(const Table& t) {
    for (int i = 0; i < t.last; ++i) {
        const uint8_t s = t.symbol[static_cast<size_t>(i)];
        if (t.count[static_cast<size_t>(i)] != 0 && scoreboard_[s] != generation_) {
            scoreboard_[s] = generation_;
            excluded_[static_cast<size_t>(excludedCount_++)] = s;
        }
    }
}

void CContextModel::Rescale(Table& t) {
    if (t.last < 0)
        return;
    for (int i = 0; i <= t.last; ++i)
        t.count[i] = static_cast<uint8_t>(t.count[i] / 2);
    if (!t.hasLinks)
        while (t.last >= 0 && t.count[t.last] == 0)
            --t.last;
    t.Recount();
}

[[gnu::always_inline]] inline int CContextModel::SymbolRange(int symbol, Range& range) {
    Table& t = tables_[context_[currentOrder_ + 2]];
    const Totals totals = Totalise(t, Excluding());
    range.scale = totals.scale;
    const int i = t.Find(currentOrder_ == -2 ? -symbol : symbol);
    if (i >= 0 && t.count[static_cast<size_t>(i)] != 0) {
        const bool excluding = Excluding();
        range.high = totals.sum - CountsBefore(t, i, excluding);
        const bool out = excluding && scoreboard_[t.symbol[static_cast<size_t>(i)]] == generation_;
        range.low = range.high - (out ? 0 : t.count[static_cast<size_t>(i)]);
        return i;
    }
    range.low = totals.sum;
    range.high = totals.scale;
    Exclude(t);
    --currentOrder_;
    return kEscaped;
}

[[gnu::always_inline]] inline void CContextModel::UpdateTable(int table, int symbol) {
    Table& t = tables_[table];
    int index = t.Find(symbol);
    if (index < 0) {
        index = t.Append(symbol);
        if (t.hasLinks)
            t.link[index] = kNone;
    }
    UpdateEntry(t, index);
}

[[gnu::always_inline]] inline void CContextModel::UpdateEntry(Table& t, int index) {
    // The symbol moves to the first entry of its count's run.
    int bumped = index;
    if (index > 0 && t.count[index] == t.count[index - 1]) {
        int i = index - 1;
        while (i > 0 && t.count[index] == t.count[i - 1])
            --i;
        const int symbol = t.symbol[index];
        const int moved = t.symbol[i];
        t.Place(i, symbol);
        t.Place(index, moved);
        if (t.hasLinks)
            std::swap(t.link[index], t.link[i]);
        bumped = 1;
    }
    ++t.sum;
    t.max = std::max<int>(t.max, ++t.count[bumped]);
    if (t.count[bumped] == 255)
        Rescale(t);
}

[[gnu::always_inline]] inline void CContextModel::UpdateModel(int symbol) {
    if (symbol >= 0)
        for (int order = std::max(currentOrder_, 0); order <= kMaxOrder; ++order)
            UpdateTable(context_[order + 2], symbol);
    currentOrder_ = kMaxOrder;
    ClearScoreboard();
}

int CContextModel::ShiftToNextContext(int table, int symbol, int order) {
    table = tables_[table].lesser;
    if (order == 0)
        return tables_[table].link[0];
    const Table& t = tables_[table];
    const int i = t.Find(symbol);
    if (i >= 0 && t.link[static_cast<size_t>(i)] != kNone)
        return t.link[static_cast<size_t>(i)];
    const int lesser = ShiftToNextContext(table, symbol, order - 1);
    return AllocateNextOrderTable(table, symbol, lesser);
}

void CContextModel::AddToContext(int symbol) {
    if (symbol < 0)
        return;
    // The top order's table of a context byte, once made, stays linked to it.
    int& next = contextTables_[static_cast<size_t>(symbol)];
    if (next == kNone)
        next = ShiftToNextContext(context_[kMaxOrder + 2], symbol, kMaxOrder);
    context_[kMaxOrder + 2] = next;
    for (int order = kMaxOrder - 1; order > 0; --order)
        context_[order + 2] = tables_[context_[order + 3]].lesser;
}

void CContextModel::FlushTable(int table) {
    const Table& t = tables_[table];
    if (t.hasLinks)
        for (int i = 0; i <= t.last; ++i)
            if (tables_[table].link[i] != kNone)
                FlushTable(tables_[table].link[i]);
    Rescale(tables_[table]);
}

void CContextModel::FlushModel() { FlushTable(context_[2]); }

bool CContextModel::CheckCompression(size_t inputIndex, const CBitWriter& writer) {
    const long long input = static_cast<long long>(inputIndex);
    const long long output = static_cast<long long>(writer.BitsWritten() / 8);
    const long long deltaIn = input - inputMarker_;
    long long deltaOut = output - outputMarker_;
    if (deltaOut == 0)
        deltaOut = 1;
    const long long ratio = deltaIn == 0 ? 100 : deltaOut * 100 / deltaIn;
    inputMarker_ = input;
    outputMarker_ = output;
    return ratio > 90;
}

void CContextModel::Interval::Narrow(const Range& range) {
    const uint32_t width = high - low + 1;
    high = low + width * static_cast<uint32_t>(range.high) / static_cast<uint32_t>(range.scale) - 1;
    low = low + width * static_cast<uint32_t>(range.low) / static_cast<uint32_t>(range.scale);
}

// Low and high share their leading bits up to the first that differs; after
// those, while low reads 01... and high 10..., the second bit is taken out
// (underflow). Neither run can follow the other again: low starts with 0 and
// high with 1 after an underflow bit.
CContextModel::Shifts CContextModel::Interval::Renormalise() {
    if (Open())
        return {0, 0};
    const int settled = std::countl_zero(static_cast<uint16_t>(low ^ high));
    low = (low << settled) & 0xFFFF;
    high = ((high << settled) | ((1u << settled) - 1)) & 0xFFFF;
    const int underflow = std::countl_one(static_cast<uint16_t>((low & ~high) << 1));
    if (underflow) {
        low = (low << underflow) & 0x7FFF;
        high = (((high << underflow) | ((1u << underflow) - 1)) & 0x7FFF) | 0x8000;
    }
    return {settled, underflow};
}

[[gnu::always_inline]] inline void CContextModel::EncodeRange(const Range& range, Interval& interval,
                                                              CBitWriter& writer) {
    interval.Narrow(range);
    if (!interval.Open())
        Settle(interval, writer);
}

void CContextModel::Settle(Interval& interval, CBitWriter& writer) {
    const uint32_t high = interval.high;
    const Shifts shifts = interval.Renormalise();
    if (const int n = shifts.settled) {
        // The pending underflow bits follow the first settled bit, inverted.
        const uint32_t bits = high >> (16 - n);
        if (underflow_) {
            const int first = static_cast<int>(bits >> (n - 1));
            writer.WriteBits(bits >> (n - 1), 1);
            writer.WriteRun(!first, underflow_);
            writer.WriteBits(bits, n - 1);
            underflow_ = 0;
        } else {
            writer.WriteBits(bits, n);
        }
    }
    underflow_ += shifts.underflow;
}

// Only the first count and the sum change along a run: the counts after the
// first stay `rest`. Steps go in batches under one escape share, which end
// before the share or the scale would change and rescale, if at all, after
// their last step.
[[gnu::always_inline]] inline bool CContextModel::BeginBatch(const Table& t, size_t limit, RunBatch& b) {
    b.max = static_cast<uint32_t>(t.max);
    const uint32_t share = static_cast<uint32_t>(EscapeShare(t.spread, b.max));
    b.sum = static_cast<uint32_t>(t.sum);
    b.rest = b.sum - t.count[0];
    if (b.sum + share >= static_cast<uint32_t>(kMaximumScale) || limit == 0)
        return false;  // the table is rescaled first, or nothing more is coded
    b.steps = std::min<size_t>({limit, 255u - t.count[0], kMaximumScale - share - b.sum});
    if (b.max <= t.spread)
        b.steps = std::min<size_t>(b.steps, b.max - t.count[0] + 1);  // the share changes with the largest count
    b.scale = b.sum + share;
    return true;
}

[[gnu::always_inline]] inline void CContextModel::EndBatch(Table& t, const RunBatch& b) {
    t.sum = static_cast<int>(b.sum);
    t.count[0] = static_cast<uint8_t>(b.sum - b.rest);
    t.max = static_cast<int>(std::max(b.max, b.sum - b.rest));
    if (t.count[0] == 255)
        Rescale(t);
}

size_t CContextModel::EncodeRun(Table& t, const uint8_t* bytes, size_t index, size_t end, Interval& interval,
                                CBitWriter& writer) {
    const uint8_t symbol = t.symbol[0];
    uint32_t low = interval.low;
    uint32_t high = interval.high;
    RunBatch b;
    while (BeginBatch(t, end - index, b) && bytes[index] == symbol) {
        do {
            const uint32_t width = high - low + 1;
            high = low + DivideByScale(width * b.sum, b.scale) - 1;
            low = low + DivideByScale(width * b.rest, b.scale);
            if (!Interval{low, high}.Open()) {
                interval = {low, high};
                Settle(interval, writer);
                low = interval.low;
                high = interval.high;
            }
            ++b.sum;
            ++b.scale;
            ++index;
        } while (--b.steps != 0 && bytes[index] == symbol);
        EndBatch(t, b);
    }
    interval = {low, high};
    return index;
}

void CContextModel::EncodeBytes(const uint8_t* bytes, size_t length, CBitWriter& writer) {
    SetUp();
    Interval interval;
    underflow_ = 0;
    uint8_t step = 0;
    size_t index = 0;
    bool flush = false;
    for (;;) {
        // A run of the first entry's symbol in its own context's table, up
        // to the next compression check.
        if (step != 255) {
            const int context = context_[kMaxOrder + 2];
            Table& top = tables_[context];
            const size_t end = std::min<size_t>(length, index + (255u - step));
            const uint8_t first = top.symbol[0];
            if (index < end && bytes[index] == first && top.last >= 0 && top.count[0] != 0 &&
                contextTables_[first] == context) {
                const size_t next = EncodeRun(top, bytes, index, end, interval, writer);
                step = static_cast<uint8_t>(step + (next - index));
                index = next;
            }
        }
        if (step == 255)
            flush = CheckCompression(index, writer);
        ++step;
        const int symbol = flush ? kFlush : index < length ? bytes[index++] : kDone;
        Range range;
        int entry;
        do {
            entry = SymbolRange(symbol, range);
            EncodeRange(range, interval, writer);
        } while (entry == kEscaped);
        if (symbol == kDone)
            break;
        if (symbol == kFlush) {
            FlushModel();
            flush = false;
        }
        if (currentOrder_ == kMaxOrder)
            UpdateEntry(tables_[context_[kMaxOrder + 2]], entry);  // nothing escaped, nothing was excluded
        else
            UpdateModel(symbol);
        AddToContext(symbol);
    }
    const int bit = (interval.low & 0x4000) ? 1 : 0;
    writer.WriteBit(bit);
    writer.WriteRun(!bit, underflow_ + 1);
    writer.WriteBits(0, 16);
    tables_.clear();
}

[[gnu::always_inline]] inline int CContextModel::DecodeStep(Table& t, bool excluding, Interval& interval,
                                                             uint32_t& code, CBitReader& reader) {
    const Totals totals = Totalise(t, excluding);
    const int scale = totals.scale;
    const uint32_t width = interval.high - interval.low + 1;
    // The code's count is (x - 1) / width. Each step narrows the interval to
    // a range that holds the count, so the code stays within [low, high]:
    // x is 1 to 2^30, and the count reaches c when x exceeds c * width.
    const uint32_t x = (code - interval.low + 1) * static_cast<uint32_t>(scale);
    const auto reaches = [x, width](int c) { return x > static_cast<uint32_t>(c) * width; };
    Range range;
    range.scale = scale;
    int entry;
    if (reaches(totals.sum)) {
        // A count past the scale or an escape below the control table can
        // only come from a damaged array.
        if (reaches(scale) || currentOrder_ == -2)
            return -1;
        range.high = scale;
        range.low = totals.sum;
        Exclude(t);
        --currentOrder_;
        entry = kEscaped;
    } else if (!excluding && reaches(totals.sum - t.count[0])) {
        // Mostly the first entry: its range is the top one.
        range.high = totals.sum;
        range.low = totals.sum - t.count[0];
        entry = 0;
    } else {
        // The entries' ranges run down from the sum; walk to the one whose
        // bottom the count reaches. None does for a damaged array.
        const int count = static_cast<int>((x - 1) / width);
        if (excluding && currentOrder_ == -1) {
            // The order -1 table, never updated, holds each byte once at its
            // own entry: the coded byte is the one with `before` bytes not
            // excluded below it, the least fixed point of
            // e = before + (excluded up to e).
            const int before = totals.sum - 1 - count;
            entry = before;
            for (int e; (e = before + ExcludedUpTo(entry)) != entry;)
                entry = e;
            range.high = totals.sum - before;
            range.low = range.high - 1;
        } else {
            entry = excluding ? FindCount<true>(t, count, totals.sum, range)
                              : FindCount<false>(t, count, totals.sum, range);
        }
        if (entry < 0)
            return -1;
    }
    interval.Narrow(range);
    ShiftCode(interval, code, reader);
    return entry;
}

[[gnu::always_inline]] inline void CContextModel::ShiftCode(Interval& interval, uint32_t& code, CBitReader& reader) {
    if (interval.Open())
        return;
    const Shifts shifts = interval.Renormalise();
    const int n = shifts.settled + shifts.underflow;
    code = ((code << n) | reader.ReadBits(n)) & 0xFFFF;
    // Each underflow bit inverts the code's second bit before the shift.
    if (shifts.underflow)
        code ^= 0x8000;
}

size_t CContextModel::DecodeRun(Table& t, Interval& interval, uint32_t& code, CBitReader& reader, uint8_t* out,
                                size_t stored, size_t maxLength) {
    const uint8_t symbol = t.symbol[0];
    Interval local = interval;
    uint32_t c = code;
    RunBatch b;
    for (bool more = true; more && BeginBatch(t, maxLength - stored, b);) {
        uint8_t* to = out + stored;
        uint8_t* const end = to + b.steps;
        do {
            // As in DecodeStep: the first entry's range is [rest, sum).
            const uint32_t width = local.high - local.low + 1;
            const uint32_t x = (c - local.low + 1) * b.scale;
            const uint32_t above = b.sum * width;
            const uint32_t below = b.rest * width;
            if (x > above || x <= below) {
                more = false;
                break;
            }
            local.high = local.low + DivideByScale(above, b.scale) - 1;
            local.low = local.low + DivideByScale(below, b.scale);
            ShiftCode(local, c, reader);
            *to++ = symbol;
            ++b.sum;
            ++b.scale;
        } while (to != end);
        stored = static_cast<size_t>(to - out);
        EndBatch(t, b);
    }
    interval = local;
    code = c;
    return stored;
}

int CContextModel::DecodeBelowTop(Interval& interval, uint32_t& code, CBitReader& reader) {
    int entry;
    do
        entry = DecodeStep(tables_[context_[currentOrder_ + 2]], Excluding(), interval, code, reader);
    while (entry == kEscaped);
    if (entry < 0)
        return kDamaged;
    const int symbol = tables_[context_[currentOrder_ + 2]].symbol[static_cast<size_t>(entry)];
    return currentOrder_ == -2 ? -symbol : symbol;
}

size_t CContextModel::DecodeBytes(CBitReader& reader, size_t maxLength, uint8_t* out) {
    SetUp();
    Interval interval;
    uint32_t code = reader.ReadBits(16);
    size_t stored = 0;
    // The encoder inserts at most one FLUSH per 255 symbols; more can only come
    // from a damaged array, which could otherwise loop without storing a byte.
    size_t flushesLeft = maxLength / 255 + 2;
    for (;;) {
        // A symbol's first step is at the top order with nothing excluded.
        const int context = context_[kMaxOrder + 2];
        Table& top = tables_[context];
        if (contextTables_[top.symbol[0]] == context) {
            // Runs of the first entry's symbol keep the table.
            stored = DecodeRun(top, interval, code, reader, out, stored, maxLength);
            if (stored >= maxLength)
                break;
        }
        const int entry = DecodeStep(top, false, interval, code, reader);
        if (entry != kEscaped) [[likely]] {
            if (entry < 0 || stored >= maxLength)
                break;
            const int symbol = top.symbol[static_cast<size_t>(entry)];
            out[stored++] = static_cast<uint8_t>(symbol);
            UpdateEntry(top, entry);  // nothing escaped, nothing was excluded
            AddToContext(symbol);
            continue;
        }
        const int symbol = DecodeBelowTop(interval, code, reader);
        if (symbol == kDamaged || symbol == kDone || stored >= maxLength)
            break;
        if (symbol == kFlush) {
            if (flushesLeft-- == 0)
                break;
            FlushModel();
        } else {
            out[stored++] = static_cast<uint8_t>(symbol);
        }
        UpdateModel(symbol);
        AddToContext(symbol);
    }
    tables_.clear();
    return stored;
}

}  // namespace lmvideo
