#!/usr/bin/env python3
"""Reference model of the wavelet codec's bitstream, written from the format's
description alone, independent of the C++ core: colour conversion, lifting,
the coefficient coder with its interleaver, the vector coder with its
context model and arithmetic coder, overlapped-block prediction, and a
decoder of whole streams in both configurations and codec modes.

    python3 codec_oracle.py > ../CodecGoldens.inc

writes the golden bytes and pictures, and

    python3 codec_oracle.py encoder-stream --config older --mode 1 --size 45x29 STREAM PICTURES

decodes a stream of the C++ encoder and checks its vector blocks.
video_codec_test runs both: the committed goldens must be what this
writes, and the C++ decoder must show the model's pictures."""

import os
import sys

# ---------------------------------------------------------------- helpers


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def bit_length(v):
    return v.bit_length()


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else v


# ---------------------------------------------------------------- colour


def rgb_to_ycc(c0, c1, c2):
    y = (9798 * c0 + 19235 * c1 + 3735 * c2) >> 15
    cb = (16384 * c2 - 10857 * c1 - 5527 * c0) >> 15
    cr = (16384 * c0 - 13719 * c1 - 2665 * c2) >> 15
    return y, cb, cr


def rgb_to_ycc_offset(c0, c1, c2):
    y = ((9798 * c0 + 19235 * c1 + 3735 * c2) >> 15) + 64
    cb = ((16384 * c2 - 10857 * c1 - 5527 * c0) >> 14) + 32
    cr = ((16384 * c0 - 13719 * c1 - 2665 * c2) >> 14) + 32
    return y, cb, cr


def ycc_to_rgb(y, cb, cr):
    return (clamp8(y + ((22970 * cr) >> 14)), clamp8(y + ((-5638 * cb - 11700 * cr) >> 14)),
            clamp8(y + ((29032 * cb) >> 14)))


def ycc_offset_to_rgb(y, cb, cr):
    return ycc_to_rgb(s16(y - 64), (cb - 32) >> 1, (cr - 32) >> 1)


def luma_byte(c0, c1, c2):
    return (9797 * c0 + 19234 * c1 + 3735 * c2) >> 15


def frame_to_planes(frame, w, h, offset):
    """frame: list of rows in memory order, each a list of (c0, c1, c2)."""
    conv = rgb_to_ycc_offset if offset else rgb_to_ycc
    planes = [[0] * (w * h) for _ in range(3)]
    for r in range(h):
        for x in range(w):
            ycc = conv(*frame[r][x])
            for k in range(3):
                planes[k][r * w + x] = ycc[k]
    return planes


def planes_to_rgb(planes, w, h, offset):
    conv = ycc_offset_to_rgb if offset else ycc_to_rgb
    return [[conv(planes[0][r * w + x], planes[1][r * w + x], planes[2][r * w + x]) for x in range(w)]
            for r in range(h)]


# ---------------------------------------------------------------- wavelet


def layout(w, h):
    recs = []
    c, d = w, h
    while c > 3 and d > 3:
        recs.append(((c + 1) // 2, c // 2, (d + 1) // 2, d // 2))
        c, d = (c + 1) // 2, (d + 1) // 2
    recs.reverse()
    return recs  # coarsest first: (low w, high w, low h, high h)


def lift_forward(run, older):
    x = list(run)
    n = len(x)
    m = n - (n & 1)
    for i in range(1, m - 2, 2):
        x[i] = s16(x[i] - ((x[i - 1] + x[i + 1]) >> 1))
    x[m - 1] = s16(x[m - 1] - x[m - 2])
    x[0] = s16(x[0] + ((x[1] >> 1) if older else ((x[1] + 1) >> 1)))
    for i in range(2, m - 1, 2):
        x[i] = s16(x[i] + ((x[i - 1] + x[i + 1] + 2) >> 2))
    low = [x[i] for i in range(0, m, 2)]
    if n & 1:
        low.append(x[n - 1])
    high = [x[i] for i in range(1, m, 2)]
    return low + high


def forward_transform(plane, w, h, older):
    p = list(plane)
    c, d = w, h
    while c > 3 and d > 3:
        for r in range(d):
            p[r * w:r * w + c] = lift_forward(p[r * w:r * w + c], older)
        for col in range(c):
            out = lift_forward([p[r * w + col] for r in range(d)], older)
            for r in range(d):
                p[r * w + col] = out[r]
        c, d = (c + 1) // 2, (d + 1) // 2
    return p


def damp_chroma(plane, w, h, flag):
    recs = layout(w, h)
    L = len(recs)
    if flag == 0 or flag > L:
        return list(plane)
    p = list(plane)
    lw, _, lh, _ = recs[L - flag]
    for r in range(lh):
        for x in range(lw, w):
            p[r * w + x] = 0
    for x in range(w):
        p[lh * w + x] = s16((p[lh * w + x] >> 2) * 2)
    return p


# ---------------------------------------------------------------- coefficient coder


class Node:
    __slots__ = ("index", "level", "children")

    def __init__(self, index, level):
        self.index, self.level, self.children = index, level, []


def build_trees(w, h):
    recs = layout(w, h)
    L = len(recs)

    def band(kind, d):
        lw, hw, lh, hh = recs[d]
        if kind == "HL":
            return lw, 0, hw, lh  # col offset, row offset, width, height
        if kind == "LH":
            return 0, lh, lw, hh
        return lw, lh, hw, hh

    def make(kind, d, x, y, level):
        co, ro, bw, bh = band(kind, d)
        node = Node((ro + y) * w + co + x, level)
        if d + 1 < L:
            _, _, bw2, bh2 = band(kind, d + 1)
            X, Y, X2, Y2 = bw - 1, bh - 1, bw2 - 1, bh2 - 1
            cols = [2 * x, 2 * x + 1] if x < X else list(range(2 * x, X2 + 1))
            rows = [2 * y, 2 * y + 1] if y < Y else list(range(2 * y, Y2 + 1))
            if x == X and y < Y:
                order = [(cx, cy) for cx in cols for cy in rows]
            else:
                order = [(cx, cy) for cy in rows for cx in cols]
            node.children = [make(kind, d + 1, cx, cy, level + 1) for cx, cy in order]
        return node

    first, hh = [], []
    for kind, out, level in (("HL", first, 0), ("LH", first, 0), ("HH", hh, 1)):
        _, _, bw, bh = band(kind, 0)
        for y in range(bh):
            for x in range(bw):
                out.append(make(kind, 0, x, y, level))
    return recs, first, hh


class BitSink:
    def __init__(self):
        self.bits = []

    def put(self, bit):
        self.bits.append(1 if bit else 0)

    def put_value(self, value, count):
        for i in range(count - 1, -1, -1):
            self.put((value >> i) & 1)


def encode_plane(plane, w, h, offset, trees, plane_count=None):
    """Returns the plane's bit list, coded to its end."""
    recs, first, hh = trees
    L = len(recs)
    out = BitSink()
    lw, lh = recs[0][0], recs[0][2]
    values = [plane[r * w + x] - offset for r in range(lh) for x in range(lw)]
    J = bit_length(max(abs(u) for u in values))
    out.put_value(J, 8)
    for u in values:
        out.put(u < 0)
        out.put_value(abs(u), J)

    D, V = {}, {}

    def descend(n):
        acc = 0
        for ch in n.children:
            acc |= descend(ch)
        D[id(n)] = acc >> 1
        V[id(n)] = (abs(plane[n.index]) | (acc >> 1)) & 0xFFFF
        return V[id(n)]

    top_first = 0
    for n in first:
        top_first |= descend(n)
    top_hh = 0
    for n in hh:
        top_hh |= descend(n)
    top = top_first | (top_hh >> 1)
    N = bit_length(top) if plane_count is None else plane_count
    out.put_value(N, 8)
    if N == 0:
        return out.bits
    t = [0] * (L + 1)
    t[0] = 1 << (N - 1)
    A = 0
    k = 1
    while k <= L and t[k - 1] < 0x4000:
        t[k] = 2 * t[k - 1]
        A = k
        k += 1
    for k in range(A + 1, L + 1):
        t[k] = 0x4000

    def mag(n):
        return abs(plane[n.index])

    lsp = []  # (magnitude, level)
    lip = list(first)
    lis = [[n, "A"] for n in first if n.children]
    passes = 0
    while True:
        # a. refinement
        kept = []
        for m, k in lsp:
            T = t[k]
            out.put(m & T)
            if T > 1:
                kept.append((m, k))
        lsp = kept
        # b. insignificant pixels
        kept = []
        for n in lip:
            T = t[n.level]
            if mag(n) >= T:
                out.put(1)
                out.put(plane[n.index] < 0)
                if T > 1:
                    lsp.append((mag(n), n.level))
            else:
                out.put(0)
                if T > 1:
                    kept.append(n)
        lip = kept
        # c. insignificant sets
        i = 0
        while i < len(lis):
            n, typ = lis[i]
            if not n.children:
                del lis[i]
                continue
            T, T2 = t[n.level], t[n.level + 1]
            if typ == "A":
                bit = D[id(n)] >= T
                out.put(bit)
                if not bit:
                    if T > 1:
                        i += 1
                    else:
                        i = split_set(lis, i)
                    continue
                sig = [mag(ch) >= T2 for ch in n.children]
                if len(n.children) == 4 and sum(sig) == 1:
                    j = sig.index(True)
                    out.put(1)
                    out.put_value(3 - j, 2)
                    out.put(plane[n.children[j].index] < 0)
                elif len(n.children) == 4:
                    out.put(0)
                    for ch, s in zip(n.children, sig):
                        out.put(s)
                        if s:
                            out.put(plane[ch.index] < 0)
                else:
                    for ch, s in zip(n.children, sig):
                        out.put(s)
                        if s:
                            out.put(plane[ch.index] < 0)
                for ch, s in zip(n.children, sig):
                    if T2 > 1:
                        if s:
                            lsp.append((mag(ch), ch.level))
                        else:
                            lip.append(ch)
                del lis[i]
                lis.append([n, "B"])
            else:
                bit = any(D[id(ch)] >= T2 for ch in n.children)
                out.put(bit)
                if bit:
                    for ch in n.children:
                        lis.append([ch, "A"])
                    del lis[i]
                elif T > 1:
                    i += 1
                else:
                    i = split_set(lis, i)
        # end of pass
        if A != L:
            A += 1
        for k in range(0, A + 1):
            t[k] >>= 1
        for k in range(A + 1, L + 1):
            t[k] = 0x4000
        passes += 1
        if passes == 1:
            lip.extend(hh)
            lis.extend([n, "A"] for n in hh if n.children)
        if not lsp and not lip and not lis:
            return out.bits


def split_set(lis, i):
    n, typ = lis[i]
    inserted = [[ch, typ] for ch in n.children if ch.children]
    lis[i:i + 1] = inserted
    return i + len(inserted)


def bits_to_words(bits):
    words = []
    for s in range(0, len(bits), 32):
        chunk = bits[s:s + 32]
        v = 0
        for b in chunk:
            v = (v << 1) | b
        v <<= 32 - len(chunk)
        words.append(v)
    return words


def count_field(v):
    if v < 0x8000:
        return [0x80 | (v >> 8), v & 0xFF]
    return [v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF]


def interleave(streams, budget):
    limit = max(0, (budget - 12) // 4)
    pos = [0, 0, 0]
    order = []
    while len(order) < limit:
        emitted = 0
        for _ in range(8):
            if pos[0] < len(streams[0]) and len(order) < limit:
                order.append((0, pos[0]))
                pos[0] += 1
                emitted += 1
        for k in (1, 2):
            if pos[k] < len(streams[k]) and len(order) < limit:
                order.append((k, pos[k]))
                pos[k] += 1
                emitted += 1
        if emitted == 0:
            break
    out = []
    for k in range(3):
        out += count_field(pos[k])
    for k, i in order:
        v = streams[k][i]
        out += [v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24]
    return out


def encode_picture(planes, w, h, budget, plane_counts=(None, None, None)):
    trees = build_trees(w, h)
    streams = [bits_to_words(encode_plane(planes[k], w, h, 128 if k == 0 else 0, trees, plane_counts[k]))
               for k in range(3)]
    return interleave(streams, budget)


# A decoder reads the words of a coded picture up to its length minus 12
# bytes, never its last six: a frame's picture ends with six bytes that only
# keep its last words readable.
TAIL = [0] * 6


# ---------------------------------------------------------------- decoding side


class StreamEnd(Exception):
    pass


def decode_plane(bits, w, h, offset, trees):
    """Decodes a plane's bits; a cut stream keeps what was completed."""
    recs, first, hh = trees
    L = len(recs)
    plane = [0] * (w * h)
    pos = [0]

    def bit():
        if pos[0] >= len(bits):
            raise StreamEnd()
        pos[0] += 1
        return bits[pos[0] - 1]

    def value(count):
        v = 0
        for _ in range(count):
            v = (v << 1) | bit()
        return v

    try:
        lw, lh = recs[0][0], recs[0][2]
        J = value(8)
        for r in range(lh):
            for x in range(lw):
                negative = bit()
                m = value(J)
                plane[r * w + x] = offset - m if negative else offset + m
        N = value(8)
        if N == 0:
            return plane
        t = [0] * (L + 1)
        t[0] = 1 << (N - 1)
        A = 0
        k = 1
        while k <= L and t[k - 1] < 0x4000:
            t[k] = 2 * t[k - 1]
            A = k
            k += 1
        for k in range(A + 1, L + 1):
            t[k] = 0x4000
        lsp, lip = [], list(first)
        lis = [[n, "A"] for n in first if n.children]
        passes = 0
        while True:
            kept = []
            for n in lsp:
                T = t[n.level]
                if bit():
                    v = plane[n.index]
                    plane[n.index] = v - T if v <= 0 else v + T
                if T > 1:
                    kept.append(n)
            lsp = kept
            kept = []
            for n in lip:
                T = t[n.level]
                if bit():
                    plane[n.index] = -T if bit() else T
                    if T > 1:
                        lsp.append(n)
                elif T > 1:
                    kept.append(n)
            lip = kept
            i = 0
            while i < len(lis):
                n, typ = lis[i]
                if not n.children:
                    del lis[i]
                    continue
                T, T2 = t[n.level], t[n.level + 1]
                significant = bit()
                if typ == "A" and significant:
                    def place(ch, s, negative):
                        if s:
                            plane[ch.index] = -T2 if negative else T2
                        if T2 > 1:
                            (lsp if s else lip).append(ch)
                    if len(n.children) == 4:  # the group is applied once complete
                        sig, neg = [0] * 4, [0] * 4
                        if bit():
                            j = 3 - value(2)
                            sig[j], neg[j] = 1, bit()
                        else:
                            for j in range(4):
                                sig[j] = bit()
                                neg[j] = bit() if sig[j] else 0
                        for ch, s, g in zip(n.children, sig, neg):
                            place(ch, s, g)
                    else:
                        for ch in n.children:
                            s = bit()
                            place(ch, s, bit() if s else 0)
                    del lis[i]
                    lis.append([n, "B"])
                elif significant:
                    lis.extend([ch, "A"] for ch in n.children)
                    del lis[i]
                elif T > 1:
                    i += 1
                else:
                    i = split_set(lis, i)
            if A != L:
                A += 1
            for k in range(0, A + 1):
                t[k] >>= 1
            for k in range(A + 1, L + 1):
                t[k] = 0x4000
            passes += 1
            if passes == 1:
                lip.extend(hh)
                lis.extend([n, "A"] for n in hh if n.children)
            if not lsp and not lip and not lis:
                return plane
    except StreamEnd:
        return plane


def schedule(counts, words):
    left = list(counts)
    order, state = [], 10
    while len(order) < words:
        if state >= 3:
            if left[0] == 0:
                state = 2
                continue
            left[0] -= 1
            order.append(0)
            state -= 1
        elif state == 2:
            state = 1
            if left[1]:
                left[1] -= 1
                order.append(1)
        else:
            if left[2]:
                left[2] -= 1
                order.append(2)
                state = 10
            elif left[0]:
                state = 10
            elif left[1]:
                state = 2
            else:
                break
    return order


def decode_picture(data, w, h):
    counts, pos = [], 0
    for _ in range(3):
        if data[pos] & 0x80:
            counts.append((data[pos] & 0x7F) << 8 | data[pos + 1])
            pos += 2
        else:
            counts.append(data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 | data[pos + 3] << 24)
            pos += 4
    area = min(max(len(data) - 12, 0), 4 * sum(counts)) // 4
    streams = [[], [], []]
    for k in schedule(counts, area):
        v = data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 | data[pos + 3] << 24
        streams[k] += [(v >> (31 - b)) & 1 for b in range(32)]
        pos += 4
    trees = build_trees(w, h)
    return [decode_plane(streams[k], w, h, 128 if k == 0 else 0, trees) for k in range(3)]


def lift_inverse(run, older):
    n = len(run)
    m = n - (n & 1)
    half = (n + 1) // 2
    x = [0] * n
    for j in range(m // 2):
        x[2 * j] = run[j]
        x[2 * j + 1] = run[half + j]
    if n & 1:
        x[n - 1] = run[half - 1]
    x[0] = s16(x[0] - ((x[1] >> 1) if older else ((x[1] + 1) >> 1)))
    for i in range(2, m - 1, 2):
        x[i] = s16(x[i] - ((x[i - 1] + x[i + 1] + 2) >> 2))
    for i in range(1, m - 2, 2):
        x[i] = s16(x[i] + ((x[i - 1] + x[i + 1]) >> 1))
    x[m - 1] = s16(x[m - 1] + x[m - 2])
    return x


def inverse_transform(plane, w, h, older):
    p = list(plane)
    for lw, hw, lh, hh in layout(w, h):
        c, d = lw + hw, lh + hh
        for col in range(c):
            out = lift_inverse([p[r * w + col] for r in range(d)], older)
            for r in range(d):
                p[r * w + col] = out[r]
        for r in range(d):
            p[r * w:r * w + c] = lift_inverse(p[r * w:r * w + c], older)
    return p


# ---------------------------------------------------------------- vector coder


class Table:
    def __init__(self, top, lesser=None):
        self.sym, self.cnt = [], []
        self.links = None if top else []
        self.lesser = lesser


FLUSH, DONE, ESCAPE = -2, -1, 256


class Model:
    """Order-1 context model with escapes and exclusion."""

    def __init__(self):
        self.max_order = 1
        self.minus1 = Table(False)
        self.minus1.sym = list(range(256))
        self.minus1.cnt = [1] * 256
        self.minus1.links = [None] * 256
        self.minus2 = Table(True)
        self.minus2.sym, self.minus2.cnt = [2, 1], [1, 1]
        t0 = self.link(self.minus1, 0, top=False)
        t1 = self.link(t0, 0, top=True)
        self.tables = {1: t1, 0: t0, -1: self.minus1, -2: self.minus2}
        self.order = 1
        self.score = [False] * 256
        self.totals = [0] * 258

    def link(self, parent, c, top):
        if c not in parent.sym:
            parent.sym.append(c)
            parent.cnt.append(0)
            parent.links.append(None)
        i = parent.sym.index(c)
        if parent.links[i] is None:
            parent.links[i] = Table(top, parent)
        return parent.links[i]

    @staticmethod
    def rescale(t):
        t.cnt = [c // 2 for c in t.cnt]
        if t.links is None and t.cnt and t.cnt[-1] == 0:
            while t.cnt and t.cnt[-1] == 0:
                t.cnt.pop()
                t.sym.pop()

    def totalise(self, t):
        control = t is self.minus2
        while True:
            n = len(t.sym) - 1
            acc, m = 0, 0
            self.totals[n + 2] = 0
            for i in range(n, -1, -1):
                c = t.cnt[i]
                if c and (control or not self.score[t.sym[i]]):
                    acc += c
                m = max(m, c)  # over every entry walked, excluded or not
                self.totals[i + 1] = acc
            if n < 0:
                self.totals[1] = 0
            if m == 0:
                self.totals[0] = 1
            else:
                self.totals[0] = ((256 - n) * n // 256) // m + 1 + self.totals[1]
            if self.totals[0] < 16383:
                break
            self.rescale(t)
        if not control:
            for i in range(len(t.sym) - 1):
                if t.cnt[i]:
                    self.score[t.sym[i]] = True

    def update(self, c):
        if c >= 0:
            for o in range(max(self.order, 0), self.max_order + 1):
                t = self.tables[o]
                if c not in t.sym:
                    t.sym.append(c)
                    t.cnt.append(0)
                    if t.links is not None:
                        t.links.append(None)
                p = t.sym.index(c)
                i = p
                while i > 0 and t.cnt[i - 1] == t.cnt[p]:
                    i -= 1
                if i != p:
                    t.sym[i], t.sym[p] = t.sym[p], t.sym[i]
                    if t.links is not None:
                        t.links[i], t.links[p] = t.links[p], t.links[i]
                    q = 1
                else:
                    q = p
                t.cnt[q] += 1
                if t.cnt[q] == 255:
                    self.rescale(t)
            # the context moves to the table that follows c
            t0 = self.minus1.links[0]
            self.tables[1] = self.link(t0, c, top=True)
            self.tables[0] = t0
        self.order = self.max_order
        self.score = [False] * 256

    def flush(self):
        t0 = self.minus1.links[0]
        for lnk in t0.links:
            if lnk is not None:
                self.rescale(lnk)
        self.rescale(t0)


class ArithEncoder:
    def __init__(self):
        self.low, self.high, self.under = 0, 0xFFFF, 0
        self.bits = []

    def code(self, lo, hi, scale):
        rng = self.high - self.low + 1
        self.high = (self.low + rng * hi // scale - 1) & 0xFFFF
        self.low = (self.low + rng * lo // scale) & 0xFFFF
        while True:
            if (self.low & 0x8000) == (self.high & 0x8000):
                b = 1 if self.low & 0x8000 else 0
                self.bits.append(b)
                self.bits += [1 - b] * self.under
                self.under = 0
            elif (self.low & 0x4000) and not (self.high & 0x4000):
                self.under += 1
                self.low &= 0x3FFF
                self.high |= 0x4000
            else:
                break
            self.low = (self.low << 1) & 0xFFFF
            self.high = ((self.high << 1) | 1) & 0xFFFF

    def finish(self):
        b = 1 if self.low & 0x4000 else 0
        self.bits.append(b)
        self.bits += [1 - b] * (self.under + 1)
        self.bits += [0] * 16


class CheckMarkers:
    """The compression check's markers, which persist from one array to the
    next for the life of an encoder; `ratios` records every check."""

    def __init__(self):
        self.inp, self.out = 0, 0
        self.ratios = []

    def check(self, index, bits_written):
        output = bits_written // 8
        din = index - self.inp
        dout = output - self.out
        if dout == 0:
            dout = 1
        ratio = 100 if din == 0 else dout * 100 // din
        self.inp, self.out = index, output
        self.ratios.append(ratio)
        return ratio > 90


def encode_symbol(model, enc, c):
    while True:
        t = model.tables[model.order]
        model.totalise(t)
        want = -c if model.order == -2 else c
        if want in t.sym:
            i = t.sym.index(want)
            if t.cnt[i]:
                enc.code(model.totals[i + 2], model.totals[i + 1], model.totals[0])
                return
        enc.code(model.totals[1], model.totals[0], model.totals[0])
        model.order -= 1


def encode_bytes(data, markers=None):
    """Returns the byte-array form: bit count, then the data bytes."""
    markers = markers or CheckMarkers()
    model, enc = Model(), ArithEncoder()
    j, i, flush_req = 0, 0, False
    while True:
        if j == 255 and markers.check(i, len(enc.bits)):
            flush_req = True
        if flush_req:
            c = FLUSH
        elif i < len(data):
            c = data[i]
            i += 1
        else:
            c = DONE
        encode_symbol(model, enc, c)
        if c == DONE:
            break
        if c == FLUSH:
            model.flush()
            flush_req = False
        model.update(c)
        j = (j + 1) & 0xFF
    enc.finish()
    return byte_array_form(enc.bits)


def byte_array_form(bits):
    n = (len(bits) + 31) // 32 * 32
    words = bits_to_words(bits)
    raw = []
    for v in words:
        raw += [v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24]
    raw += [0] * 4
    return [n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF, n >> 24] + raw[:(n + 8) // 8]


def decode_bytes(form, max_length):
    """Decoder of the byte-array form, used here only to check encode_bytes."""
    n = form[0] | form[1] << 8 | form[2] << 16 | form[3] << 24
    data = form[4:4 + (n + 8) // 8]
    bits = []
    for s in range(0, len(data) - len(data) % 4, 4):
        v = data[s] | data[s + 1] << 8 | data[s + 2] << 16 | data[s + 3] << 24
        bits += [(v >> (31 - b)) & 1 for b in range(32)]
    pos = [0]

    def next_bit():
        b = bits[pos[0]] if pos[0] < len(bits) else 0
        pos[0] += 1
        return b

    model = Model()
    code = 0
    for _ in range(16):
        code = (code << 1) | next_bit()
    low, high = 0, 0xFFFF
    out = []
    while True:
        t = model.tables[model.order]
        model.totalise(t)
        tot = model.totals
        scale = tot[0]
        count = ((code - low + 1) * scale - 1) // (high - low + 1)
        c = 1
        while not (tot[c] <= count < tot[c - 1]):
            c += 1
        lo, hi = tot[c], tot[c - 1]
        if c == 1:
            sym = ESCAPE
        else:
            sym = t.sym[c - 2]
            if model.order == -2:
                sym = -sym
        rng = high - low + 1
        high = (low + rng * hi // scale - 1) & 0xFFFF
        low = (low + rng * lo // scale) & 0xFFFF
        while True:
            if (low & 0x8000) == (high & 0x8000):
                pass
            elif (low & 0x4000) and not (high & 0x4000):
                code ^= 0x4000
                low &= 0x3FFF
                high |= 0x4000
            else:
                break
            low = (low << 1) & 0xFFFF
            high = ((high << 1) | 1) & 0xFFFF
            code = ((code << 1) | next_bit()) & 0xFFFF
        if sym == ESCAPE:
            model.order -= 1
            continue
        if sym == DONE or len(out) == max_length:
            break
        if sym == FLUSH:
            model.flush()
        else:
            out.append(sym)
        model.update(sym)
    return out


# ---------------------------------------------------------------- motion


RAMP = [1, 2, 3, 5, 6, 7, 8, 8, 7, 6, 5, 3, 2, 1]  # positions -3 .. 10
FIRST = [8, 8, 8, 8, 8, 7, 6, 5, 3, 2, 1]  # 0 .. 10
LAST = [1, 2, 3, 5, 6, 7, 8, 8, 8, 8, 8]  # -3 .. 7


def profile(index, count):
    if index == 0:
        return 0, FIRST
    if index == count - 1:
        return -3, LAST
    return -3, RAMP


def pad_plane(plane, w, h):
    """The plane at (32, 32) of a (w + 64) x (h + 64) one: 16 samples around
    it repeat its nearest edge sample, the 16 beyond them are 0."""
    s = w + 64
    out = [0] * (s * (h + 64))
    for py in range(16, h + 48):
        sy = min(max(py - 32, 0), h - 1)
        row = plane[sy * w:(sy + 1) * w]
        out[py * s + 16:py * s + w + 48] = [row[0]] * 16 + row + [row[-1]] * 16
    return out, s


def predict(ref_planes, w, h, vectors):
    """vectors: list of (dx, dy) per 8x8 block in raster order."""
    cols, rows = w // 8, h // 8
    result = []
    for plane in ref_planes:
        padded, s = pad_plane(plane, w, h)
        acc = [0] * (w * h)
        for by in range(rows):
            for bx in range(cols):
                dx, dy = vectors[by * cols + bx]
                hx0, hp = profile(bx, cols)
                vy0, vp = profile(by, rows)
                for j, wy in enumerate(vp):
                    y = by * 8 + vy0 + j
                    for i, wx in enumerate(hp):
                        x = bx * 8 + hx0 + i
                        ref = padded[(y + dy + 32) * s + x + dx + 32]
                        acc[y * w + x] = s16(acc[y * w + x] + wx * wy * ref)
        result.append([v >> 6 for v in acc])
    return result


def neighbour_residuals(vectors, cols, rows):
    """Older configuration: each vector minus the mean of its causal neighbours."""
    out = []
    for i, (dx, dy) in enumerate(vectors):
        col, row = i % cols, i // cols
        nb = []
        if col > 0:
            nb.append(i - 1)
        if row > 0:
            nb.append(i - cols)
        if row > 0 and col + 1 < cols:
            nb.append(i - cols + 1)
        if col > 0 and row > 0:
            nb.append(i - cols - 1)
        sx = sy = 0
        for b in nb:
            sx = s8(sx + vectors[b][0])
            sy = s8(sy + vectors[b][1])
        pdx = int(sx / len(nb)) if nb else 0
        pdy = int(sy / len(nb)) if nb else 0
        out.append((s8(dx - pdx), s8(dy - pdy)))
    return out


def s8(v):
    v &= 0xFF
    return v - 0x100 if v & 0x80 else v


def older_vectors(residuals, cols, rows):
    """Older configuration: vectors from the residuals and the neighbours' mean."""
    vectors = []
    for i, (rx, ry) in enumerate(residuals):
        col, row = i % cols, i // cols
        nb = []
        if col > 0:
            nb.append(i - 1)
        if row > 0:
            nb.append(i - cols)
        if row > 0 and col + 1 < cols:
            nb.append(i - cols + 1)
        if col > 0 and row > 0:
            nb.append(i - cols - 1)
        sx = sy = 0
        for b in nb:
            sx = s8(sx + vectors[b][0])
            sy = s8(sy + vectors[b][1])
        pdx = int(sx / len(nb)) if nb else 0
        pdy = int(sy / len(nb)) if nb else 0
        vectors.append((s8(pdx + rx), s8(pdy + ry)))
    return vectors


def coded_size(w, h, older, mode):
    """The picture size a frame coder works on for frames of w x h: whole
    8 x 8 blocks in mode 1, multiples of 4 in mode 0; the older
    configuration's mode 0 keeps the full size (its mode 1 leaves other
    sizes open; this system aligns them as the current one does)."""
    if mode == 1:
        return w & ~7, h & ~7
    return (w, h) if older else (w & ~3, h & ~3)


class StreamDecoder:
    """A decoder of one stream: configuration, codec mode and, in the
    current configuration, bitstream version 4 (offset forms in mode 1
    deltas) are fixed; the coded size is w x h."""

    def __init__(self, w, h, older, mode, version4):
        self.w, self.h, self.older, self.mode = w, h, older, mode
        self.offset = version4 and not older and mode == 1
        self.key_seen = False
        self.previous_was_key = True
        self.planes = None  # mode 0: the reconstruction's coefficient planes
        self.picture = None  # mode 1: the last decoded picture
        self.vector_block = None  # mode 1: the last delta's vector block and its bytes
        self.vector_bytes = [0] * (2 * (w // 8) * (h // 8))

    def decode(self, data):
        """One coded frame; returns the decoded picture (Y, Cb, Cr planes)
        and whether it is shown through the offset form, or None when the
        frame is empty or a delta before the first key frame."""
        if not data:
            return None
        key = data[0] & 1 == 0
        if not key and not self.key_seen:
            return None
        self.key_seen = True
        w, h, payload = self.w, self.h, data[1:]
        offset = False
        if self.mode == 0:
            if not self.previous_was_key:
                self.planes = [self.planes[0]] + [damp_chroma(self.planes[k], w, h, 1) for k in (1, 2)]
            decoded = decode_picture(payload, w, h)
            if key:
                self.planes = decoded
            else:
                self.planes = [[s16(a + b) for a, b in zip(self.planes[k], decoded[k])] for k in range(3)]
            picture = [inverse_transform(p, w, h, self.older) for p in self.planes]
        elif key:
            picture = [inverse_transform(p, w, h, self.older) for p in decode_picture(payload, w, h)]
            self.vector_block = None
        else:
            cols, rows = w // 8, h // 8
            n = payload[0] | payload[1] << 8 | payload[2] << 16 | payload[3] << 24
            used = 4 + (n + 8) // 8
            sent = decode_bytes(payload[:used], 2 * cols * rows)
            sent += self.vector_bytes[len(sent):]  # bytes a cut block lacks keep the last frame's
            self.vector_bytes = sent
            self.vector_block = (payload[:used], sent)
            pairs = [(s8(sent[i]), s8(sent[cols * rows + i])) for i in range(cols * rows)]
            vectors = older_vectors(pairs, cols, rows) if self.older else pairs
            pred = predict(self.picture, w, h, vectors)
            back = [inverse_transform(p, w, h, self.older) for p in decode_picture(payload[used:], w, h)]
            picture = [[s16(pred[k][i] + back[k][i]) for i in range(w * h)] for k in range(3)]
            offset = self.offset
        self.picture = picture
        self.previous_was_key = key
        return picture, offset


def decode_motion_stream(frames, w, h, older, offset):
    """Decodes coded frames of codec mode 1 (the first a key frame) into the
    RGB24 pictures a decoder shows."""
    decoder = StreamDecoder(w, h, older, 1, offset)
    pictures = []
    for data in frames:
        picture, shown_offset = decoder.decode(data)
        pictures.append(planes_to_rgb(picture, w, h, shown_offset))
    return pictures


def seed_frames(path):
    """Frames of a fuzz seed: options, size index, then frames behind lengths."""
    data = list(open(path, "rb").read())
    pos, frames = 2, []
    while pos + 2 <= len(data):
        length = data[pos] | data[pos + 1] << 8
        frames.append(data[pos + 2:pos + 2 + length])
        pos += 2 + length
    return data[0], data[1], frames


# ---------------------------------------------------------------- goldens


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n


def emit_bytes(name, data):
    lines = ["inline const uint8_t %s[] = {" % name]
    for s in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[s:s + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def emit_ints(name, ctype, data):
    lines = ["inline const %s %s[] = {" % (ctype, name)]
    for s in range(0, len(data), 16):
        lines.append("    " + ", ".join(str(v) for v in data[s:s + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def frame_bytes(frame, w, h):
    """Memory image of a frame: rows in memory order, padded to four bytes."""
    stride = (3 * w + 3) & ~3
    out = []
    for r in range(h):
        row = [b for px in frame[r] for b in px]
        out += row + [0] * (stride - 3 * w)
    return out


def rgb_bytes(picture, w):
    return frame_bytes(picture, w, len(picture))


def smooth_frame(w, h, t, seed):
    """A soft picture with one moving spot: cheap to code without loss."""
    rnd = Lcg(seed)
    base = [(rnd.next(40) + 60, rnd.next(40) + 90, rnd.next(40) + 120)]
    frame = []
    for r in range(h):
        row = []
        for x in range(w):
            c0 = base[0][0] + (x * 3) // 4 + r // 2
            c1 = base[0][1] + (r * 5) // 8
            c2 = base[0][2] - x // 3
            if abs(x - (5 + 2 * t)) < 3 and abs(r - 6) < 3:
                c0, c1, c2 = 230, 40 + 10 * t, 30
            row.append((clamp8(c0), clamp8(c1), clamp8(c2)))
        frame.append(row)
    return frame


def tree_test_planes():
    """14 x 14 planes: parents with one, two, three, four and six children,
    values down to 1 so that sets split at threshold 1, and HH roots that
    only join in the second pass."""
    w = h = 14
    rnd = Lcg(7)
    planes = []
    for k in range(3):
        p = [0] * (w * h)
        for i in range(w * h):
            r = rnd.next(100)
            p[i] = 0 if r < 55 else (rnd.next(3) + 1) * (1 if r % 2 else -1) if r < 90 else rnd.next(40) - 20
        # LL band (2 x 2): near the DC offset for Y
        for i in (0, 1, w, w + 1):
            p[i] = (120 + rnd.next(30)) if k == 0 else rnd.next(20) - 10
        planes.append(p)
    return planes, w, h


def main():
    out = ["// Generated by oracle/codec_oracle.py from the format's description;",
           "// do not edit. Byte arrays are coded frames, coded pictures, vector",
           "// blocks or RGB24 pictures (rows in memory order, padded to four bytes).",
           "#pragma once", "#include <cstdint>", "", "namespace lmvideo::golden {", ""]

    # 1. Coefficient coder: 14 x 14 planes, complete and cut, and what a
    #    decoder makes of each (the format drops the finest bits).
    planes, w, h = tree_test_planes()
    for k in range(3):
        out.append(emit_ints("kTreePlane%d" % k, "int16_t", planes[k]))
    full = encode_picture(planes, w, h, 16000)
    cut = encode_picture(planes, w, h, 12 + 4 * 13 + 3)
    out.append(emit_bytes("kTreePicture", full))
    out.append(emit_bytes("kTreePictureCut", cut))
    for name, data in (("Decoded", full + TAIL), ("CutDecoded", cut)):
        decoded = decode_picture(data, w, h)
        for k in range(3):
            out.append(emit_ints("kTree%s%d" % (name, k), "int16_t", decoded[k]))
    out.append("")

    # 2. Vector coder: a short array with exchanges and exclusions; an
    #    incompressible one long enough for the first compression check.
    short = [0, 0, 3, 0, 253, 3, 3, 0, 1, 0, 3, 3, 0]
    form = encode_bytes(short)
    assert decode_bytes(form, len(short)) == short
    out.append(emit_bytes("kVectorShort", short))
    out.append(emit_bytes("kVectorShortCoded", form))
    rnd = Lcg(99)
    noise = [rnd.next(256) for _ in range(320)]
    form = encode_bytes(noise)
    assert decode_bytes(form, len(noise)) == noise
    out.append(emit_bytes("kVectorNoise", noise))
    out.append(emit_bytes("kVectorNoiseCoded", form))
    #    One byte (the end bits take the bit count to a second word); 300
    #    equal bytes (their count reaches 255 and is halved once); two bytes
    #    taking turns 300 times (each one's count in the other's context
    #    reaches 255); 256 bytes whose first check sees exactly 90 output
    #    bytes per 100 (no FLUSH) and 91 (FLUSH); two arrays of 255 equal
    #    bytes through one encoder: the markers persist, so the second
    #    array's check finds no input since the first's and flushes.
    rows = [("One", [0xF9], []), ("Run300", [0] * 300, [0]), ("Alternating600", [1, 0xFF] * 300, [1, 0])]
    for name, alphabet, seed, ratio in (("Ratio90", 26, 26, 90), ("Ratio91", 30, 1330, 91)):
        rnd = Lcg(seed)
        rows.append((name, [rnd.next(alphabet) for _ in range(256)], [ratio]))
    for name, data, ratios in rows:
        markers = CheckMarkers()
        form = encode_bytes(data, markers)
        assert markers.ratios == ratios, (name, markers.ratios)
        assert decode_bytes(form, len(data)) == data
        out.append(emit_bytes("kVector%s" % name, data))
        out.append(emit_bytes("kVector%sCoded" % name, form))
    markers = CheckMarkers()
    run = [0] * 255
    first, second = encode_bytes(run, markers), encode_bytes(run, markers)
    assert markers.ratios[1] == 100 and decode_bytes(second, 255) == run
    out.append(emit_bytes("kVectorRun255", run))
    out.append(emit_bytes("kVectorRun255Coded", first))
    out.append(emit_bytes("kVectorRun255AgainCoded", second))
    out.append("")

    # 3. One predicted sample beside a moved block (16 x 16, 2 x 2 blocks).
    w = h = 16
    rnd = Lcg(5)
    ref = [[rnd.next(200) for _ in range(w * h)] for _ in range(3)]
    vectors = [(0, 0), (3, -2), (0, 0), (0, 0)]
    pred = predict(ref, w, h, vectors)
    x, y = 6, 3  # block 0, within reach of block 1's window
    out.append(emit_ints("kPredictReference", "int16_t", [ref[k][i] for i in range(w * h) for k in range(3)]))
    out.append(emit_bytes("kPredictVectors", encode_bytes([v[0] & 0xFF for v in vectors] +
                                                          [v[1] & 0xFF for v in vectors])))
    out.append("inline constexpr int kPredictX = %d, kPredictY = %d;" % (x, y))
    out.append(emit_ints("kPredictSample", "int16_t", [pred[k][y * w + x] for k in range(3)]))
    out.append("")

    # 4. Two-frame mode 1 streams (24 x 16): a key frame and a delta frame with
    #    moved blocks (one at the corner of the search range), in bitstream
    #    version 4 (offset forms), the current version 3 and the older
    #    configuration.
    w, h = 24, 16
    vectors = [(0, 0), (2, 0), (0, 0), (-1, 3), (0, 0), (7, -7)]
    for name, older, offset in (("V4", False, True), ("V3", False, False), ("Older", True, False)):
        f1, f2 = smooth_frame(w, h, 0, 11), smooth_frame(w, h, 1, 11)
        key = encode_picture([forward_transform(p, w, h, older) for p in frame_to_planes(f1, w, h, False)], w, h,
                             600) + TAIL
        rec1 = [inverse_transform(p, w, h, older) for p in decode_picture(key, w, h)]
        target = frame_to_planes(f2, w, h, offset)
        pred = predict(rec1, w, h, vectors)
        residual = [[s16(target[k][i] - pred[k][i]) for i in range(w * h)] for k in range(3)]
        sent = neighbour_residuals(vectors, w // 8, h // 8) if older else vectors
        vec = encode_bytes([v[0] & 0xFF for v in sent] + [v[1] & 0xFF for v in sent])
        delta = encode_picture([forward_transform(p, w, h, older) for p in residual], w, h, 500) + TAIL
        back = [inverse_transform(p, w, h, older) for p in decode_picture(delta, w, h)]
        rec2 = [[s16(pred[k][i] + back[k][i]) for i in range(w * h)] for k in range(3)]
        out.append("// Mode 1, %s: frames of %d x %d" % (name, w, h))
        out.append(emit_bytes("kMotion%sKey" % name, [0x00] + key))
        out.append(emit_bytes("kMotion%sDelta" % name, [0x01] + vec + delta))
        out.append(emit_bytes("kMotion%sPicture1" % name, rgb_bytes(planes_to_rgb(rec1, w, h, False), w)))
        out.append(emit_bytes("kMotion%sPicture2" % name, rgb_bytes(planes_to_rgb(rec2, w, h, offset), w)))
    out.append("")

    # 5. Mode 0 of the older configuration at 18 x 14 (no alignment): a key
    #    frame and two deltas, the second against the damped reference.
    w, h = 18, 14
    frames = [smooth_frame(w, h, t, 3) for t in range(3)]
    out.append("// Mode 0, older configuration: frames of %d x %d" % (w, h))
    reference = None
    decoder = StreamDecoder(w, h, True, 0, False)
    for t in range(3):
        coeffs = [forward_transform(p, w, h, True) for p in frame_to_planes(frames[t], w, h, False)]
        if t == 2:
            reference = [reference[0]] + [damp_chroma(reference[k], w, h, 1) for k in (1, 2)]
        diff = coeffs if t == 0 else [[s16(coeffs[k][i] - reference[k][i]) for i in range(w * h)]
                                      for k in range(3)]
        coded = encode_picture(diff, w, h, 900) + TAIL
        back = decode_picture(coded, w, h)
        reference = back if t == 0 else [[s16(reference[k][i] + back[k][i]) for i in range(w * h)]
                                         for k in range(3)]
        picture = planes_to_rgb([inverse_transform(p, w, h, True) for p in reference], w, h, False)
        shown, offset = decoder.decode([0x01 if t else 0x00] + coded)
        assert planes_to_rgb(shown, w, h, offset) == picture
        out.append(emit_bytes("kWaveletOlderFrame%d" % t, frame_bytes(frames[t], w, h)))
        out.append(emit_bytes("kWaveletOlderCoded%d" % t, [0x01 if t else 0x00] + coded))
        out.append(emit_bytes("kWaveletOlderPicture%d" % t, rgb_bytes(picture, w)))
    out.append("")
    # 6. Streams of the project's own encoder (the decoder fuzz seeds, made by
    #    make_video_seeds) as a decoder following the format shows them:
    #    version 4 offset forms and the older vector residuals, with the
    #    vectors its search found.
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "fuzz", "corpus")
    for name, path, older in (("SeedV4", "fuzz_video_decode_current/v4-mode1-24x16", False),
                              ("SeedOlder", "fuzz_video_decode_older/mode1-24x16", True)):
        options, _, frames = seed_frames(os.path.join(corpus, path))
        w, h = 24, 16
        pictures = decode_motion_stream(frames, w, h, older, bool(options & 8))
        out.append("// Encoder output (%s), %d frames of %d x %d" % (path, len(frames), w, h))
        stream = []
        for f in frames:
            stream += [len(f) & 0xFF, len(f) >> 8] + f
        out.append(emit_bytes("k%sStream" % name, stream))
        out.append(emit_bytes("k%sPictures" % name, [b for p in pictures for b in rgb_bytes(p, w)]))
    out.append("")
    out.append("}  // namespace lmvideo::golden")
    sys.stdout.write("\n".join(out) + "\n")


def read_stream(path):
    """Coded frames, each behind its length (4 bytes, little-endian); a
    length of 0 is an empty sample."""
    data, frames, pos = open(path, "rb").read(), [], 0
    while pos + 4 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "little")
        frames.append(list(data[pos + 4:pos + 4 + length]))
        pos += 4 + length
    return frames


def check_encoder_stream(args):
    """Decodes a stream of the system's encoder as the format says a decoder
    shows it, and writes, per frame, 0 (no picture) or 1 followed by the
    decoded samples (Y, Cb, Cr per pixel, 16-bit little-endian) and the
    RGB24 picture (rows packed) of the coded size. It also codes again the
    vectors each vector block carries, with the compression check's markers
    carried from block to block as one encoder carries them: the block must
    be what the format makes of them."""
    w, h = (int(v) for v in args.size.split("x"))
    older = args.config == "older"
    w, h = coded_size(w, h, older, args.mode)
    decoder = StreamDecoder(w, h, older, args.mode, args.version4)
    markers = CheckMarkers()
    out = bytearray()
    for number, frame in enumerate(read_stream(args.stream)):
        decoded = decoder.decode(frame)
        if decoded is None:
            out.append(0)
            continue
        picture, offset = decoded
        if frame[0] & 1 and args.mode == 1:
            block, vectors = decoder.vector_block
            again = encode_bytes(vectors, markers)
            if again != block:
                sys.exit("frame %d: its vector block (%d bytes) is not the coding of its vectors (%d bytes)"
                         % (number, len(block), len(again)))
        out.append(1)
        for i in range(w * h):
            for k in range(3):
                out += (picture[k][i] & 0xFFFF).to_bytes(2, "little")
        out += bytes(b for row in planes_to_rgb(picture, w, h, offset) for px in row for b in px)
    open(args.pictures, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        import argparse
        parser = argparse.ArgumentParser(description=__doc__)
        commands = parser.add_subparsers(required=True)
        stream = commands.add_parser("encoder-stream", help=check_encoder_stream.__doc__.split(".")[0])
        stream.add_argument("--config", choices=("current", "older"), required=True)
        stream.add_argument("--mode", type=int, choices=(0, 1), required=True)
        stream.add_argument("--version4", action="store_true")
        stream.add_argument("--size", required=True, help="width x height of the frames, as WxH")
        stream.add_argument("stream", help="coded frames, each behind a 4-byte little-endian length")
        stream.add_argument("pictures", help="where the decoded pictures go")
        stream.set_defaults(run=check_encoder_stream)
        arguments = parser.parse_args()
        arguments.run(arguments)
    else:
        main()
