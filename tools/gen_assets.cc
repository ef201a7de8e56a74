// Build-time generator of an asset table.
//
//   gen_assets <dist-dir> <out-dir> <function-name>
//
// Compresses every file under <dist-dir> with Brotli, concatenates the
// results into <out-dir>/<function-name>.bin (pulled into the executable by
// an assembler .incbin) and writes a C++ index with a perfect-hash map, so a
// lookup at run time is one probe and nothing is read from disk.
#include "lib/perfect_hash.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using merova::phash::bucket_of;
using merova::phash::fnv1a;
using merova::phash::slot_of;

namespace {

struct Item {
  std::string key;
  std::uint64_t hash;
  std::uint64_t offset;
  std::uint32_t compressed_size;
  std::uint32_t size;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + p.string());
  return ss.str();
}

std::string compress(const std::string& data) {
  std::size_t out_size = BrotliEncoderMaxCompressedSize(data.size());
  if (out_size == 0) out_size = data.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

// Hash-and-displace: buckets are placed largest first, each trying
// displacements until all its keys fall into free slots.
bool build_map(const std::vector<Item>& items, std::vector<std::uint32_t>& disp, std::vector<std::uint16_t>& slots) {
  const auto n = static_cast<std::uint32_t>(items.size());
  const std::uint32_t buckets = std::max<std::uint32_t>(1, (n + 3) / 4);
  const std::uint32_t nslots = std::max<std::uint32_t>(1, n + n / 4 + 1);
  std::vector<std::vector<std::uint32_t>> members(buckets);
  for (std::uint32_t i = 0; i < n; ++i) members[bucket_of(items[i].hash, buckets)].push_back(i);
  std::vector<std::uint32_t> order(buckets);
  for (std::uint32_t b = 0; b < buckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return members[a].size() > members[b].size(); });
  disp.assign(buckets, 0);
  slots.assign(nslots, 0);
  for (std::uint32_t b : order) {
    if (members[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d = 0; d < 1u << 20 && !placed; ++d) {
      std::vector<std::uint32_t> taken;
      bool ok = true;
      for (std::uint32_t i : members[b]) {
        const std::uint32_t s = slot_of(items[i].hash, d, nslots);
        if (slots[s] != 0 || std::find(taken.begin(), taken.end(), s) != taken.end()) {
          ok = false;
          break;
        }
        taken.push_back(s);
      }
      if (!ok) continue;
      for (std::size_t k = 0; k < taken.size(); ++k) slots[taken[k]] = static_cast<std::uint16_t>(members[b][k] + 1);
      disp[b] = d;
      placed = true;
    }
    if (!placed) return false;
  }
  return true;
}

std::string c_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: gen_assets <dist-dir> <out-dir> <function-name>\n";
    return 2;
  }
  try {
    const fs::path dist = argv[1];
    const fs::path out_dir = argv[2];
    const std::string fn = argv[3];
    if (!fs::is_regular_file(dist / "index.html")) {
      std::cerr << "gen_assets: " << dist << " has no index.html (build the web UI first)\n";
      return 1;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dist)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    if (files.size() >= 0xffff) throw std::runtime_error("too many assets");

    fs::create_directories(out_dir);
    std::vector<Item> items;
    std::ofstream blob(out_dir / (fn + ".bin"), std::ios::binary);
    std::uint64_t offset = 0;
    for (const auto& f : files) {
      const std::string data = read_file(f);
      const std::string packed = compress(data);
      std::string key = "/";
      key += fs::relative(f, dist).generic_string();
      items.push_back({key, fnv1a(key), offset, static_cast<std::uint32_t>(packed.size()),
                       static_cast<std::uint32_t>(data.size())});
      blob.write(packed.data(), static_cast<std::streamsize>(packed.size()));
      offset += packed.size();
    }
    blob.close();
    if (!blob) throw std::runtime_error("cannot write blob");

    std::vector<std::uint32_t> disp;
    std::vector<std::uint16_t> slots;
    if (!build_map(items, disp, slots)) throw std::runtime_error("no perfect hash found");

    const std::string sym = "merova_blob_" + fn;
    std::ofstream s(out_dir / (fn + "_blob.S"));
    // The same file assembles for ELF (Linux) and PE/COFF (Windows): it goes
    // through the preprocessor first.
    s << "#if defined(_WIN32)\n  .section .rdata,\"dr\"\n#else\n  .section .rodata\n#endif\n"
      << "  .balign 16\n  .global " << sym << "\n"
      << sym << ":\n  .incbin " << c_string(fs::absolute(out_dir / (fn + ".bin")).string()) << "\n  .byte 0\n"
      << "#if defined(__ELF__)\n  .section .note.GNU-stack,\"\",@progbits\n#endif\n";

    std::ofstream c(out_dir / (fn + "_index.cc"));
    c << "// Generated by gen_assets; do not edit.\n#include \"lib/assets.h\"\n\n"
      << "extern \"C\" const std::uint8_t " << sym << "[];\n\nnamespace merova {\nnamespace {\n\n"
      << "constexpr AssetEntry kEntries[] = {\n";
    for (const auto& i : items) {
      c << "    {" << c_string(i.key) << ", " << i.offset << "u, " << i.compressed_size << "u, " << i.size << "u},\n";
    }
    c << "};\n\nconstexpr std::uint32_t kDisp[] = {";
    for (auto d : disp) c << d << "u, ";
    c << "};\n\nconstexpr std::uint16_t kSlots[] = {";
    for (auto v : slots) c << v << ", ";
    c << "};\n\n}  // namespace\n\nconst AssetTable& " << fn << "() {\n"
      << "  static const AssetTable table{kEntries, kDisp, kSlots, " << sym << "};\n  return table;\n}\n\n"
      << "}  // namespace merova\n";
    if (!c || !s) throw std::runtime_error("cannot write index");
    std::cout << "gen_assets: " << items.size() << " files, " << offset << " bytes compressed\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "gen_assets: " << e.what() << "\n";
    return 1;
  }
}
