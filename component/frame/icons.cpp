/*
 * Builds the two icon images in memory from filled rectangles and discs, and wraps each one in a
 * reference-counted picture object. A Canvas holds a square of 24-bit pixels, row by row, three
 * bytes each. The Draw functions paint shapes in order, so later shapes cover earlier ones, and
 * Take hands over the buffer. LoadIconPicture picks the drawing and its size by resource id and
 * returns a Picture that answers size, depth and pixel queries from that buffer.
 */
#include "frame/icons.h"

#include <cmath>

#include "frame/runtime.h"

namespace ktr::frame {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// The icon images are drawn from a few shapes, so the library carries no binary blobs.
class Canvas {
 public:
  // The buffer holds size*size pixels of three bytes each, so a 32-pixel canvas has 3072 bytes,
  // all zero until painted.
  explicit Canvas(int size) : size_(size), px_(static_cast<std::size_t>(size * size) * 3) {}
  void Fill(Rgb c) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) Put(x, y, c);
  }
  // Bounds are half-open: Rect(9, 6, 13, 26) paints columns 9 to 12 and rows 6 to 25, and Put
  // drops any part outside the canvas.
  void Rect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, c);
  }
  // A pixel is inside when the distance from its centre (x + 0.5, y + 0.5) to (cx, cy) is at most
  // r, and every pixel of the canvas is tested.
  void Disc(double cx, double cy, double r, Rgb c) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Put(x, y, c);
  }
  // Moves the buffer out and leaves the canvas empty, so Take belongs last.
  std::vector<std::uint8_t> Take() { return std::move(px_); }

 private:
  // Coordinates outside the square are silently clipped. The byte offset is (y * size + x) * 3, so
  // pixel (2, 1) of a 32-pixel canvas starts at byte 102.
  void Put(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    std::size_t i = (static_cast<std::size_t>(y) * size_ + x) * 3;
    px_[i] = c.r;
    px_[i + 1] = c.g;
    px_[i + 2] = c.b;
  }
  int size_;
  std::vector<std::uint8_t> px_;
};

constexpr Rgb kNavy{0x1F, 0x3A, 0x5F};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kRed{0xC8, 0x28, 0x28};
constexpr Rgb kGrey{0xB0, 0xB8, 0xC0};

// Manufacturer: a white "B" on navy.
std::vector<std::uint8_t> DrawManufacturer() {
  Canvas c(32);
  c.Fill(kNavy);
  c.Rect(9, 6, 13, 26, kWhite);
  c.Rect(9, 6, 20, 9, kWhite);
  c.Rect(9, 14, 21, 17, kWhite);
  c.Rect(9, 23, 22, 26, kWhite);
  c.Rect(19, 8, 22, 15, kWhite);
  c.Rect(20, 16, 23, 24, kWhite);
  return c.Take();
}

// Device: a thermometer on a grey head-mounted housing.
std::vector<std::uint8_t> DrawDevice() {
  Canvas c(48);
  c.Fill(kWhite);
  c.Disc(24, 24, 22, kGrey);
  c.Rect(21, 8, 27, 32, kWhite);
  c.Rect(23, 14, 25, 34, kRed);
  c.Disc(24, 35, 5, kRed);
  return c.Take();
}

// Starts with the one reference from RefCounted, which the caller of LoadIconPicture owns. Width
// and Height both report the single side length.
class Picture final : public host::IPicture, public ErrorSourceImpl, private RefCounted {
 public:
  Picture(int size, std::vector<std::uint8_t> pixels) : size_(size), pixels_(std::move(pixels)) {}

  // IUnknown and IPicture share the IPicture base pointer, while IErrorSource is answered with the
  // pointer to its own base subobject.
  host::HRESULT QueryInterface(const host::GUID& iid, void** out) override {
    void* primary = static_cast<host::IPicture*>(this);
    return Answer(iid, out,
                  {{&host::IID_IUnknown, primary},
                   {&host::IID_IPicture, primary},
                   {&host::IID_IErrorSource, static_cast<host::IErrorSource*>(this)}});
  }
  std::uint32_t AddRef() override { return AddRefImpl(); }
  std::uint32_t Release() override { return ReleaseImpl(); }

  host::HRESULT Width(std::int32_t* out) override { return Put(out, size_); }
  host::HRESULT Height(std::int32_t* out) override { return Put(out, size_); }
  host::HRESULT BitsPerPixel(std::int32_t* out) override { return Put(out, 24); }
  // The copy into *out runs inside Boundary, so a null pointer or a failed allocation becomes a
  // result code with its error details kept.
  host::HRESULT Pixels(std::vector<std::uint8_t>* out) override {
    return Boundary([&] {
      if (!out) throw host::HostError(host::E_POINTER, kLibrarySource, "Invalid pointer");
      *out = pixels_;
    });
  }

 private:
  // Runs outside Boundary: a null pointer returns E_POINTER without touching the thread's last
  // error.
  static host::HRESULT Put(std::int32_t* out, std::int32_t v) {
    if (!out) return host::E_POINTER;
    *out = v;
    return host::S_OK;
  }
  int size_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

// Any id other than the two icon ids gives nullptr, and each call draws a fresh image.
host::IPicture* LoadIconPicture(int id) {
  switch (id) {
    case kManufacturerIconId:
      return new Picture(32, DrawManufacturer());
    case kDeviceIconId:
      return new Picture(48, DrawDevice());
    default:
      return nullptr;
  }
}

}  // namespace ktr::frame
