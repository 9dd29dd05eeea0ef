/*
 * Writes the component's two icons as PNG files. Each picture is asked of the kernel information
 * interface, then copied, released and checked by Take. Encode turns it into PNG bytes in memory
 * through libpng, and the bytes are written atomically. The paths come back in the order written,
 * so a failure on the second icon leaves the first one on disk.
 */
#include "cli/icons.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/dataset.h"

namespace hartdd {

namespace {

struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Three bytes per pixel, width * height * 3 bytes in all.
  std::vector<std::uint8_t> rgb;  // top row first
};

Image Take(host::IPicture* picture, const std::string& what) {
  if (!picture) throw std::runtime_error("the component gave no " + what);
  Image image;
  picture->Width(&image.width);
  picture->Height(&image.height);
  picture->Pixels(&image.rgb);
  // Released as soon as it is copied, before any check, so a rejected picture is not kept.
  picture->Release();
  // The 4096 limit bounds the size: at most 4096 * 4096 * 3 = 50331648 bytes.
  if (image.width <= 0 || image.height <= 0 || image.width > 4096 || image.height > 4096 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    throw std::runtime_error("the component's " + what + " has no usable pixels");
  }
  return image;
}

// libpng's write callback: appends each chunk to the std::string given as io pointer to
// png_set_write_fn.
void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
// Nothing is buffered here, so a flush has nothing to do.
void Flush(png_structp) {}

// The PNG encoding of an image, through libpng.
std::string Encode(const Image& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) throw std::runtime_error("libpng: cannot create a writer");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: cannot create the image information");
  }
  std::string out;
  // One pointer per row into image.rgb, row y starting at byte y * width * 3; the const_cast is
  // needed because libpng's row type is not const.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::int32_t y = 0; y < image.height; ++y) {
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
        image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3);
  }
  // libpng reports an error by jumping back here; both structures are freed and the error becomes
  // an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: cannot encode the icon");
  }
  png_set_write_fn(png, &out, WriteToMemory, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::vector<std::string> WriteIcons(engine::Component& component, const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::runtime_error(folder + ": cannot create the folder: " + ec.message());
  auto& info = component.info();
  std::vector<std::string> written;
  // Pairs each file stem with its interface member, so both icons go the same way; the stem also
  // names the icon in errors.
  const std::pair<const char*, host::HRESULT (host::IKernelInformation::*)(host::IPicture**)>
      icons[] = {{"manufacturer-icon", &host::IKernelInformation::ManufacturerIcon},
                 {"device-icon", &host::IKernelInformation::DeviceIcon}};
  for (const auto& [stem, member] : icons) {
    host::IPicture* picture = nullptr;
    const host::HRESULT hr = (info.*member)(&picture);
    // A failed call is explained by the component, with the stem as what was asked.
    if (host::Failed(hr)) {
      throw std::runtime_error(component.Describe(nullptr, hr, std::string(stem)));
    }
    const Image image = Take(picture, stem);
    const std::string path =
        (std::filesystem::path(folder) / (std::string(stem) + ".png")).string();
    engine::WriteFileAtomically(path, Encode(image));
    written.push_back(path);
  }
  return written;
}

}  // namespace hartdd
