// Picture files for the resource scripts, written by the small drawing
// programs that the build runs on the build machine: BMP (24 bits, or 4 and
// 8 bits with a palette) and ICO (32-bit images with alpha and an AND mask).
// Header only: each drawing program is one source file compiled with the
// host's compiler and this folder on its include path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace art {

struct Rgba {
  std::uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};

inline Rgba Opaque(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

// A picture of w x h pixels, top row first. Pixels outside are ignored.
class Image {
 public:
  Image(int width, int height, Rgba fill = kClear)
      : w(width), h(height), px(static_cast<size_t>(width * height), fill) {}
  void Set(int x, int y, Rgba c) {
    if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<size_t>(y * w + x)] = c;
  }
  Rgba Get(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }

  int w, h;
  std::vector<Rgba> px;
};

// A square picture of `size` pixels whose colours a function of the unit
// square gives, taken at each pixel's centre: Rgba shape(double x, double y).
template <class Shape>
Image Sample(int size, const Shape& shape) {
  Image image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.Set(x, y, shape((x + 0.5) / size, (y + 0.5) / size));
  return image;
}

// Little-endian fields.
inline void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A BITMAPINFOHEADER of an uncompressed bitmap.
inline void PutInfoHeader(std::string& out, int width, int height, int bits, unsigned imageSize,
                          unsigned colours = 0) {
  Put32(out, 40);
  Put32(out, static_cast<unsigned>(width));
  Put32(out, static_cast<unsigned>(height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, colours);
  Put32(out, 0);
}

// A BMP file: the file header before a DIB.
inline std::string BmpFile(const std::string& dib, unsigned headersAndPalette) {
  std::string out = "BM";
  Put32(out, 14 + static_cast<unsigned>(dib.size()));
  Put32(out, 0);
  Put32(out, 14 + headersAndPalette);
  return out + dib;
}

// A bottom-up 24-bit BMP of the picture; alpha is dropped.
inline std::string Bmp(const Image& image) {
  const size_t stride = static_cast<size_t>((image.w * 3 + 3) / 4 * 4);
  std::string pixels;
  for (int y = image.h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < image.w; ++x) {
      const Rgba p = image.Get(x, y);
      row += static_cast<char>(p.b);
      row += static_cast<char>(p.g);
      row += static_cast<char>(p.r);
    }
    row.resize(stride, '\0');
    pixels += row;
  }
  std::string dib;
  PutInfoHeader(dib, image.w, image.h, 24, static_cast<unsigned>(pixels.size()));
  return BmpFile(dib + pixels, 40);
}

// A bottom-up BMP of 4 or 8 bits per pixel with a palette of 2^bits entries
// (missing ones black, alpha dropped); `indexes` holds one palette index per
// pixel, top row first.
inline std::string Bmp(int width, int height, int bits, const std::vector<Rgba>& palette,
                       const std::vector<std::uint8_t>& indexes) {
  const int colours = 1 << bits;
  const size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
  std::string dib;
  PutInfoHeader(dib, width, height, bits, static_cast<unsigned>(stride * static_cast<size_t>(height)),
                static_cast<unsigned>(colours));
  for (int i = 0; i < colours; ++i) {
    const Rgba c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : Rgba{0, 0, 0, 0};
    dib += static_cast<char>(c.b);
    dib += static_cast<char>(c.g);
    dib += static_cast<char>(c.r);
    dib += '\0';
  }
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = indexes[static_cast<size_t>(y * width + x)];
      auto& byte = reinterpret_cast<std::uint8_t&>(row[static_cast<size_t>(x * bits / 8)]);
      if (bits == 8)
        byte = v;
      else  // 4 bits: the left pixel in the high nibble
        byte = static_cast<std::uint8_t>(byte | (x % 2 ? v & 0x0F : (v & 0x0F) << 4));
    }
    dib += row;
  }
  return BmpFile(dib, 40 + 4 * static_cast<unsigned>(colours));
}

// One image of an icon file: a 32-bit DIB of double height (colour rows, then
// the AND mask rows, both bottom up); the mask marks the pixels of alpha 0.
inline std::string IconImage(const Image& image) {
  const size_t maskStride = static_cast<size_t>((image.w + 31) / 32 * 4);
  std::string colour, mask;
  for (int y = image.h - 1; y >= 0; --y) {
    std::string maskRow(maskStride, '\0');
    for (int x = 0; x < image.w; ++x) {
      const Rgba p = image.Get(x, y);
      colour += static_cast<char>(p.b);
      colour += static_cast<char>(p.g);
      colour += static_cast<char>(p.r);
      colour += static_cast<char>(p.a);
      if (p.a == 0)
        maskRow[static_cast<size_t>(x / 8)] = static_cast<char>(maskRow[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    }
    mask += maskRow;
  }
  std::string out;
  PutInfoHeader(out, image.w, image.h * 2, 32, static_cast<unsigned>(colour.size() + mask.size()));
  return out + colour + mask;
}

// An icon file with the images in the order given.
inline std::string Ico(const std::vector<Image>& images) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, static_cast<unsigned>(images.size()));
  std::vector<std::string> bodies;
  for (const Image& image : images) bodies.push_back(IconImage(image));
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out += static_cast<char>(images[i].w >= 256 ? 0 : images[i].w);
    out += static_cast<char>(images[i].h >= 256 ? 0 : images[i].h);
    out += '\0';  // colours
    out += '\0';
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits
    Put32(out, static_cast<unsigned>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<unsigned>(bodies[i].size());
  }
  for (const std::string& body : bodies) out += body;
  return out;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace art
