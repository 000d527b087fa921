#include "codec/Wavelet.h"

#include <algorithm>
#include <cstring>

namespace lmvideo {

int BitLength(uint32_t value) {
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

CSubbandLayout::CSubbandLayout(int width, int height) {
    int c = width, d = height;
    while (c > 3 && d > 3) {
        SubbandLevel level;
        level.lowWidth = static_cast<uint16_t>((c + 1) / 2);
        level.highWidth = static_cast<uint16_t>(c / 2);
        level.lowHeight = static_cast<uint16_t>((d + 1) / 2);
        level.highHeight = static_cast<uint16_t>(d / 2);
        levels_.push_back(level);
        c = (c + 1) / 2;
        d = (d + 1) / 2;
    }
    std::reverse(levels_.begin(), levels_.end());
    llWidth_ = levels_.empty() ? width : levels_.front().lowWidth;
    llHeight_ = levels_.empty() ? height : levels_.front().lowHeight;
}

namespace {

// Lifting of an even run of m positions, each holding `count` independent
// samples (a row of a column pass, the three components of a pixel in a row
// pass), positions spaced by `stride`. A non-zero Count fixes `count` at
// compile time.
template <int Count = 0>
void LiftRowsForward(int16_t* rows, int m, size_t stride, int count, LiftRounding rounding) {
    if constexpr (Count != 0)
        count = Count;
    auto row = [rows, stride](int i) { return rows + stride * static_cast<size_t>(i); };
    for (int i = 1; i <= m - 3; i += 2) {
        int16_t* r = row(i);
        const int16_t* a = row(i - 1);
        const int16_t* b = row(i + 1);
        for (int j = 0; j < count; ++j)
            r[j] = static_cast<int16_t>(r[j] - ((a[j] + b[j]) >> 1));
    }
    {
        int16_t* r = row(m - 1);
        const int16_t* a = row(m - 2);
        for (int j = 0; j < count; ++j)
            r[j] = static_cast<int16_t>(r[j] - a[j]);
    }
    {
        int16_t* r = row(0);
        const int16_t* a = row(1);
        if (rounding == LiftRounding::Current)
            for (int j = 0; j < count; ++j)
                r[j] = static_cast<int16_t>(r[j] + ((a[j] + 1) >> 1));
        else
            for (int j = 0; j < count; ++j)
                r[j] = static_cast<int16_t>(r[j] + (a[j] >> 1));
    }
    for (int i = 2; i <= m - 2; i += 2) {
        int16_t* r = row(i);
        const int16_t* a = row(i - 1);
        const int16_t* b = row(i + 1);
        for (int j = 0; j < count; ++j)
            r[j] = static_cast<int16_t>(r[j] + ((a[j] + b[j] + 2) >> 2));
    }
}

template <int Count = 0>
void LiftRowsInverse(int16_t* rows, int m, size_t stride, int count, LiftRounding rounding) {
    if constexpr (Count != 0)
        count = Count;
    auto row = [rows, stride](int i) { return rows + stride * static_cast<size_t>(i); };
    {
        int16_t* r = row(0);
        const int16_t* a = row(1);
        if (rounding == LiftRounding::Current)
            for (int j = 0; j < count; ++j)
                r[j] = static_cast<int16_t>(r[j] - ((a[j] + 1) >> 1));
        else
            for (int j = 0; j < count; ++j)
                r[j] = static_cast<int16_t>(r[j] - (a[j] >> 1));
    }
    for (int i = 2; i <= m - 2; i += 2) {
        int16_t* r = row(i);
        const int16_t* a = row(i - 1);
        const int16_t* b = row(i + 1);
        for (int j = 0; j < count; ++j)
            r[j] = static_cast<int16_t>(r[j] - ((a[j] + b[j] + 2) >> 2));
    }
    for (int i = 1; i <= m - 3; i += 2) {
        int16_t* r = row(i);
        const int16_t* a = row(i - 1);
        const int16_t* b = row(i + 1);
        for (int j = 0; j < count; ++j)
            r[j] = static_cast<int16_t>(r[j] + ((a[j] + b[j]) >> 1));
    }
    {
        int16_t* r = row(m - 1);
        const int16_t* a = row(m - 2);
        for (int j = 0; j < count; ++j)
            r[j] = static_cast<int16_t>(r[j] + a[j]);
    }
}

}  // namespace

void LiftForward53(int16_t* x, int n, int stride, LiftRounding rounding) {
    if (n >= 2)
        LiftRowsForward(x, n & ~1, static_cast<size_t>(stride), 1, rounding);
}

void LiftInverse53(int16_t* x, int n, int stride, LiftRounding rounding) {
    if (n >= 2)
        LiftRowsInverse(x, n & ~1, static_cast<size_t>(stride), 1, rounding);
}

CWaveletTransform::CWaveletTransform(int width, int height, LiftRounding rounding)
    : width_(width), height_(height), rounding_(rounding), layout_(width, height) {
    run_.resize(static_cast<size_t>(std::max(width, 1)) * 3);
    block_.resize(static_cast<size_t>(std::max(width, 1)) * static_cast<size_t>(std::max(height, 1)) * 3);
}

// Row passes work on the even and odd positions of a run as two separate
// arrays of three-sample pixels, so that every lifting step is one straight
// loop over neighbouring samples (t - 3 and t + 3 are the neighbouring
// pixels' same component) and the low and high parts need no gathering.
void CWaveletTransform::ForwardRows(int16_t* buffer, int c, int d) {
    const size_t stride = static_cast<size_t>(width_) * 3;
    const int half = c / 2;               // pixels of the high part
    const int low = (c + 1) / 2;          // pixels of the low part
    const int n = 3 * half;               // samples of each lifted part
    int16_t* even = run_.data();
    int16_t* odd = run_.data() + 3 * static_cast<size_t>(low);
    const bool current = rounding_ == LiftRounding::Current;
    for (int r = 0; r < d; ++r) {
        int16_t* p = buffer + stride * static_cast<size_t>(r);
        for (int j = 0; j < half; ++j)
            for (int k = 0; k < 3; ++k) {
                even[3 * j + k] = p[6 * j + k];
                odd[3 * j + k] = p[6 * j + 3 + k];
            }
        int16_t* lowPart = p;
        int16_t* highPart = p + 3 * static_cast<size_t>(low);
        if (c & 1)  // the last pixel of an odd run passes through after the low part
            for (int k = 0; k < 3; ++k)
                lowPart[n + k] = p[3 * (c - 1) + k];
        for (int t = 0; t < n - 3; ++t)
            highPart[t] = static_cast<int16_t>(odd[t] - ((even[t] + even[t + 3]) >> 1));
        for (int t = n - 3; t < n; ++t)
            highPart[t] = static_cast<int16_t>(odd[t] - even[t]);
        for (int t = 0; t < 3; ++t)
            lowPart[t] = static_cast<int16_t>(even[t] + (current ? (highPart[t] + 1) >> 1 : highPart[t] >> 1));
        for (int t = 3; t < n; ++t)
            lowPart[t] = static_cast<int16_t>(even[t] + ((highPart[t - 3] + highPart[t] + 2) >> 2));
    }
}

// Column passes lift whole rows at a time, reading the source rows of the
// level and writing the lifted rows straight to their de-interleaved (or,
// inverse, interleaved) places in the block, which is then copied back once.
void CWaveletTransform::ForwardColumns(int16_t* buffer, int c, int d) {
    const size_t stride = static_cast<size_t>(width_) * 3;
    const size_t n = static_cast<size_t>(c) * 3;  // samples of a row of the level
    const int half = d / 2, low = (d + 1) / 2;
    const bool current = rounding_ == LiftRounding::Current;
    auto x = [buffer, stride](int r) { return buffer + stride * static_cast<size_t>(r); };
    auto out = [this, n](int r) { return block_.data() + n * static_cast<size_t>(r); };
    for (int j = 0; j < half; ++j) {  // high rows: odd rows less their neighbours' mean
        const int16_t* a = x(2 * j);
        const int16_t* m = x(2 * j + 1);
        int16_t* h = out(low + j);
        if (j + 1 < half) {
            const int16_t* b = x(2 * j + 2);
            for (size_t t = 0; t < n; ++t)
                h[t] = static_cast<int16_t>(m[t] - ((a[t] + b[t]) >> 1));
        } else {
            for (size_t t = 0; t < n; ++t)
                h[t] = static_cast<int16_t>(m[t] - a[t]);
        }
    }
    for (int j = 0; j < half; ++j) {  // low rows: even rows plus the high rows around them
        const int16_t* e = x(2 * j);
        const int16_t* h1 = out(low + j);
        int16_t* l = out(j);
        if (j == 0) {
            for (size_t t = 0; t < n; ++t)
                l[t] = static_cast<int16_t>(e[t] + (current ? (h1[t] + 1) >> 1 : h1[t] >> 1));
        } else {
            const int16_t* h0 = out(low + j - 1);
            for (size_t t = 0; t < n; ++t)
                l[t] = static_cast<int16_t>(e[t] + ((h0[t] + h1[t] + 2) >> 2));
        }
    }
    if (d & 1)
        std::memcpy(out(half), x(d - 1), sizeof(int16_t) * n);
    for (int r = 0; r < d; ++r)
        std::memcpy(x(r), out(r), sizeof(int16_t) * n);
}

void CWaveletTransform::InverseColumns(int16_t* buffer, int c, int d) {
    const size_t stride = static_cast<size_t>(width_) * 3;
    const size_t n = static_cast<size_t>(c) * 3;
    const int half = d / 2, low = (d + 1) / 2;
    const bool current = rounding_ == LiftRounding::Current;
    auto x = [buffer, stride](int r) { return buffer + stride * static_cast<size_t>(r); };
    auto out = [this, n](int r) { return block_.data() + n * static_cast<size_t>(r); };
    for (int j = 0; j < half; ++j) {  // even rows: low rows less the high rows around them
        const int16_t* l = x(j);
        const int16_t* h1 = x(low + j);
        int16_t* e = out(2 * j);
        if (j == 0) {
            for (size_t t = 0; t < n; ++t)
                e[t] = static_cast<int16_t>(l[t] - (current ? (h1[t] + 1) >> 1 : h1[t] >> 1));
        } else {
            const int16_t* h0 = x(low + j - 1);
            for (size_t t = 0; t < n; ++t)
                e[t] = static_cast<int16_t>(l[t] - ((h0[t] + h1[t] + 2) >> 2));
        }
    }
    for (int j = 0; j < half; ++j) {  // odd rows: high rows plus their neighbours' mean
        const int16_t* h = x(low + j);
        const int16_t* a = out(2 * j);
        int16_t* o = out(2 * j + 1);
        if (j + 1 < half) {
            const int16_t* b = out(2 * j + 2);
            for (size_t t = 0; t < n; ++t)
                o[t] = static_cast<int16_t>(h[t] + ((a[t] + b[t]) >> 1));
        } else {
            for (size_t t = 0; t < n; ++t)
                o[t] = static_cast<int16_t>(h[t] + a[t]);
        }
    }
    if (d & 1)
        std::memcpy(out(d - 1), x(half), sizeof(int16_t) * n);
    for (int r = 0; r < d; ++r)
        std::memcpy(x(r), out(r), sizeof(int16_t) * n);
}

void CWaveletTransform::InverseRows(int16_t* buffer, int c, int d) {
    const size_t stride = static_cast<size_t>(width_) * 3;
    const int half = c / 2;
    const int low = (c + 1) / 2;
    const int n = 3 * half;
    int16_t* even = run_.data();
    int16_t* odd = run_.data() + 3 * static_cast<size_t>(low);
    const bool current = rounding_ == LiftRounding::Current;
    for (int r = 0; r < d; ++r) {
        int16_t* p = buffer + stride * static_cast<size_t>(r);
        const int16_t* lowPart = p;
        const int16_t* highPart = p + 3 * static_cast<size_t>(low);
        for (int t = 0; t < 3; ++t)
            even[t] = static_cast<int16_t>(lowPart[t] - (current ? (highPart[t] + 1) >> 1 : highPart[t] >> 1));
        for (int t = 3; t < n; ++t)
            even[t] = static_cast<int16_t>(lowPart[t] - ((highPart[t - 3] + highPart[t] + 2) >> 2));
        for (int t = 0; t < n - 3; ++t)
            odd[t] = static_cast<int16_t>(highPart[t] + ((even[t] + even[t + 3]) >> 1));
        for (int t = n - 3; t < n; ++t)
            odd[t] = static_cast<int16_t>(highPart[t] + even[t]);
        if (c & 1)
            for (int k = 0; k < 3; ++k)
                p[3 * (c - 1) + k] = lowPart[n + k];
        for (int j = 0; j < half; ++j)
            for (int k = 0; k < 3; ++k) {
                p[6 * j + k] = even[3 * j + k];
                p[6 * j + 3 + k] = odd[3 * j + k];
            }
    }
}

int CWaveletTransform::Forward(int16_t* buffer) {
    if (!buffer || run_.empty() || block_.empty())
        return -1;
    int c = width_, d = height_;
    while (c > 3 && d > 3) {
        ForwardRows(buffer, c, d);
        ForwardColumns(buffer, c, d);
        c = (c + 1) / 2;
        d = (d + 1) / 2;
    }
    return 0;
}

int CWaveletTransform::Inverse(int16_t* buffer) {
    if (!buffer || run_.empty() || block_.empty())
        return -1;
    for (int i = 0; i < layout_.Levels(); ++i) {
        const SubbandLevel& level = layout_.Level(i);
        const int c = level.lowWidth + level.highWidth;
        const int d = level.lowHeight + level.highHeight;
        InverseColumns(buffer, c, d);
        InverseRows(buffer, c, d);
    }
    return 0;
}

void DampChroma(int16_t* const planes[3], const int widths[3], const int heights[3], const int flags[3]) {
    for (int p = 0; p < 3; ++p) {
        const int f = flags[p];
        if (f <= 0 || !planes[p])
            continue;
        const CSubbandLayout layout(widths[p], heights[p]);
        if (f > layout.Levels())
            continue;
        const SubbandLevel& level = layout.Level(layout.Levels() - f);
        const int width = widths[p];
        int16_t* plane = planes[p];
        for (int r = 0; r < level.lowHeight; ++r)
            std::fill(plane + static_cast<size_t>(r) * width + level.lowWidth, plane + static_cast<size_t>(r + 1) * width,
                      int16_t{0});
        int16_t* row = plane + static_cast<size_t>(level.lowHeight) * width;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<int16_t>((row[x] >> 2) * 2);
    }
}

}  // namespace lmvideo
