/*
 * Builds a complete WAV image in memory and puts such bytes on disk. EncodeWav lays a fixed-size
 * header before the little-endian samples; WriteIfChanged first compares the target through
 * SameContents, then writes a temporary file and renames it over the target. Encoding touches no
 * files, and writing does not look inside the bytes, so the two can be used apart.
 */
#include "tools/soundgen/Wav.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace soundgen {
namespace {

constexpr std::size_t kHeaderBytes = 44;

// Little-endian stores at a byte offset of a buffer already sized for them.
void StoreU16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v & 0xFF);
  at[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void StoreU32(std::uint8_t* at, std::uint32_t v) {
  StoreU16(at, v & 0xFFFF);
  StoreU16(at + 2, v >> 16);
}

void StoreTag(std::uint8_t* at, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(tag[i]);
}

// A missing, unreadable or differently sized file counts as different, which makes the caller go
// on to write. Comparing sizes first spares reading a file that cannot match.
bool SameContents(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size != bytes.size()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> existing(bytes.size());
  in.read(reinterpret_cast<char*>(existing.data()), static_cast<std::streamsize>(existing.size()));
  return in.gcount() == static_cast<std::streamsize>(existing.size()) && existing == bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const Pcm16& pcm) {
  const auto channels = static_cast<std::uint32_t>(pcm.channels);
  const auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
  const std::uint32_t blockAlign = channels * 2;
  const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);

  std::vector<std::uint8_t> out(kHeaderBytes + static_cast<std::size_t>(dataBytes));
  std::uint8_t* h = out.data();
  StoreTag(h + 0, "RIFF");
  // The RIFF size leaves out the eight bytes of the tag and the size itself: 44 - 8 = 36, plus the
  // samples.
  StoreU32(h + 4, 36 + dataBytes);
  StoreTag(h + 8, "WAVE");
  StoreTag(h + 12, "fmt ");
  StoreU32(h + 16, 16);  // fmt chunk size for PCM
  StoreU16(h + 20, 1);   // PCM
  StoreU16(h + 22, channels);
  StoreU32(h + 24, rate);
  // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
  StoreU32(h + 28, rate * blockAlign);
  StoreU16(h + 32, blockAlign);
  StoreU16(h + 34, 16);
  StoreTag(h + 36, "data");
  StoreU32(h + 40, dataBytes);
  std::uint8_t* data = h + kHeaderBytes;
  for (std::int16_t s : pcm.samples) {
    StoreU16(data, static_cast<std::uint16_t>(s));
    data += 2;
  }
  return out;
}

WriteResult WriteIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (SameContents(path, bytes)) return WriteResult::Unchanged;

  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) throw std::runtime_error("cannot create folder " + path.parent_path().string() + ": " + ec.message());

  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also sees write errors that surface this late,
    // such as a full disk.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // A second code keeps the rename's reason in ec for the message.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw std::runtime_error("cannot replace " + path.string() + ": " + ec.message());
  }
  return WriteResult::Written;
}

}  // namespace soundgen
