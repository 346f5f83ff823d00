#include "support/bomb_files.hpp"

#include <gio/gio.h>

#include <stdexcept>
#include <vector>

namespace pt::test {
namespace {

std::string big_endian(std::uint64_t v, std::size_t width) {
  std::string out(width, '\0');
  for (std::size_t i = 0; i < width; ++i) out[width - 1 - i] = char(v >> (8 * i));
  return out;
}

// A binary property list built object by object; references are object numbers.
class BinaryPlist {
 public:
  std::size_t string(const std::string& text) { return add(marker(0x5, text.size()) + text, {}); }
  std::size_t array(const std::vector<std::size_t>& refs) {
    return add(marker(0xA, refs.size()), refs);
  }
  std::size_t dict(std::size_t key, std::size_t value) { return add(marker(0xD, 1), {key, value}); }

  std::string bytes(std::size_t top) const {
    std::size_t ref_width = objects_.size() < 256 ? 1 : objects_.size() < 65536 ? 2 : 4;
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    for (const auto& [head, refs] : objects_) {
      offsets.push_back(out.size());
      out += head;
      for (std::size_t r : refs) out += big_endian(r, ref_width);
    }
    std::size_t table = out.size();
    for (std::size_t o : offsets) out += big_endian(o, 4);
    out += std::string(6, '\0') + char(4) + char(ref_width);
    out += big_endian(objects_.size(), 8) + big_endian(top, 8) + big_endian(table, 8);
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::vector<std::size_t>>> objects_;

  static std::string marker(unsigned type, std::size_t count) {
    if (count < 15) return std::string(1, char(type << 4 | count));
    return std::string(1, char(type << 4 | 0xF)) + char(0x13) + big_endian(count, 8);
  }
  std::size_t add(std::string head, std::vector<std::size_t> refs) {
    objects_.emplace_back(std::move(head), std::move(refs));
    return objects_.size() - 1;
  }
};

std::string chained(const char* key, int levels, std::size_t refs_each) {
  BinaryPlist p;
  std::size_t below = p.string("x");
  for (int i = 0; i < levels; ++i) below = p.array(std::vector<std::size_t>(refs_each, below));
  return p.bytes(p.dict(p.string(key), below));
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string png_chunk(const std::string& type, const std::string& data) {
  return big_endian(data.size(), 4) + type + data + big_endian(crc32(type + data), 4);
}

// `rows` copies of `row`, deflated in the zlib format.
std::string zlib_of_rows(const std::string& row, std::uint32_t rows) {
  GZlibCompressor* zlib = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, 9);
  GOutputStream* memory = g_memory_output_stream_new_resizable();
  GOutputStream* out = g_converter_output_stream_new(memory, G_CONVERTER(zlib));
  bool ok = true;
  for (std::uint32_t i = 0; ok && i < rows; ++i)
    ok = g_output_stream_write_all(out, row.data(), row.size(), nullptr, nullptr, nullptr);
  ok = g_output_stream_close(out, nullptr, nullptr) && ok;
  auto* m = G_MEMORY_OUTPUT_STREAM(memory);
  std::string bytes(static_cast<const char*>(g_memory_output_stream_get_data(m)),
                    g_memory_output_stream_get_data_size(m));
  g_object_unref(out);
  g_object_unref(memory);
  g_object_unref(zlib);
  if (!ok) throw std::runtime_error("fixture PNG not compressed");
  return bytes;
}

}  // namespace

std::string binary_plist_bomb(int levels) {
  return chained("Bomb", levels, 2);
}

std::string binary_plist_nest(int levels) {
  return chained("Deep", levels, 1);
}

std::string binary_plist_wide(std::size_t count) {
  BinaryPlist p;
  std::size_t x = p.string("x");
  return p.bytes(p.array(std::vector<std::size_t>(count, x)));
}

std::string png_bomb(std::uint32_t side) {
  // Width, height, one bit a pixel, greyscale, the standard compression, filters and
  // no interlacing.
  std::string header = big_endian(side, 4) + big_endian(side, 4) + std::string{1, 0, 0, 0, 0};
  std::string row(1 + (side + 7) / 8, '\0');  // filter byte "none", then black pixels
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
         png_chunk("IDAT", zlib_of_rows(row, side)) + png_chunk("IEND", "");
}

}  // namespace pt::test
