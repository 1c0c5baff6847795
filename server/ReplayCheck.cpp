#include "server/ReplayCheck.h"

#include <fmt/format.h>
#include <zstd.h>

#include <cstring>

namespace rankd {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'R', 'D', 'R', 0x1A};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kMaxFrames = 1u << 23;
constexpr std::size_t kMaxHitName = 64;
constexpr std::int64_t kMaxValue = 1 << 24;
constexpr std::uint32_t kMaxFormatStep = 333'334;

class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
  bool Take(void* out, std::size_t n) {
    if (b_.size() - pos_ < n) return false;
    std::memcpy(out, b_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  template <typename T>
  bool Le(T& v) {
    std::uint8_t raw[sizeof(T)];
    if (!Take(raw, sizeof(T))) return false;
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) x |= std::uint64_t(raw[i]) << (8 * i);
    v = static_cast<T>(x);
    return true;
  }
  std::size_t Pos() const { return pos_; }
  std::size_t Left() const { return b_.size() - pos_; }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

ReplayHeaderRead Refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

std::string HashHex(const std::array<std::uint8_t, 32>& hash) {
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : hash) fmt::format_to(std::back_inserter(out), "{:02x}", b);
  return out;
}

ReplayHeaderRead ReadReplayHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxReplayBytes) return Refuse(fmt::format("replay of {} bytes (at most {})", bytes.size(), kMaxReplayBytes));
  Cursor c(bytes);
  std::array<std::uint8_t, 4> magic{};
  if (!c.Take(magic.data(), 4) || magic != kMagic) return Refuse("not a replay file");
  ReplayHeader h;
  std::uint16_t version = 0;
  std::uint8_t flags = 0, fish = 0, hitLen = 0, reviveCount = 0;
  std::uint32_t sensitivityBits = 0, nearMisses = 0, compressed = 0;
  if (!c.Le(version)) return Refuse("header cut short");
  if (version != kVersion) return Refuse(fmt::format("format version {} (this server reads {})", version, kVersion));
  if (!c.Le(flags) || !c.Le(fish) || !c.Take(h.contentHash.data(), 32) || !c.Le(h.seed) ||
      !c.Le(sensitivityBits) || !c.Le(h.frames) || !c.Le(h.seconds) || !c.Le(h.points) ||
      !c.Le(nearMisses) || !c.Le(hitLen)) {
    return Refuse("header cut short");
  }
  if (flags & ~1u) return Refuse(fmt::format("flags {}", flags));
  if (fish < 1 || fish > 30) return Refuse(fmt::format("fish id {}", fish));
  float sensitivity = 0;
  std::memcpy(&sensitivity, &sensitivityBits, 4);
  if (!(sensitivity > 0.0f && sensitivity <= 16.0f)) return Refuse("sensitivity out of range");
  if (h.frames < 1 || h.frames > kMaxFrames) return Refuse(fmt::format("frame count {}", h.frames));
  if (h.seconds > h.frames / 3 + 1) return Refuse(fmt::format("result time {} s in {} frames", h.seconds, h.frames));
  if (h.points > 3ull * h.frames) return Refuse(fmt::format("result points {}", h.points));
  if (nearMisses > h.frames) return Refuse(fmt::format("near misses {}", nearMisses));
  if (hitLen > kMaxHitName) return Refuse(fmt::format("hit name of {} bytes", hitLen));
  char hit[kMaxHitName];
  if (!c.Take(hit, hitLen)) return Refuse("header cut short");
  for (std::size_t i = 0; i < hitLen; ++i) {
    if (hit[i] < 0x20 || hit[i] > 0x7e) return Refuse("hit name not printable");
  }
  if (!c.Le(reviveCount)) return Refuse("header cut short");
  if (reviveCount > 1) return Refuse(fmt::format("{} revives (a run has at most one)", reviveCount));
  for (std::uint8_t i = 0; i < reviveCount; ++i) {
    std::uint32_t f = 0;
    if (!c.Le(f)) return Refuse("header cut short");
    if (f >= h.frames) return Refuse(fmt::format("revive at frame {} of {}", f, h.frames));
    h.revives.push_back(f);
  }
  if (!c.Le(h.rawFrameBytes) || !c.Le(compressed)) return Refuse("header cut short");
  const std::uint64_t minRaw = 3ull * h.frames, maxRaw = 30ull * h.frames;
  if (h.rawFrameBytes < minRaw || h.rawFrameBytes > maxRaw) {
    return Refuse(fmt::format("frame records of {} bytes for {} frames", h.rawFrameBytes, h.frames));
  }
  if (h.rawFrameBytes > kMaxRawFrameBytes) {
    return Refuse(fmt::format("frame records of {} bytes (this server inflates at most {})", h.rawFrameBytes, kMaxRawFrameBytes));
  }
  if (compressed != c.Left()) return Refuse(fmt::format("compressed frames of {} bytes, {} in the file", compressed, c.Left()));
  h.payloadOffset = c.Pos();
  const unsigned long long declared = ZSTD_getFrameContentSize(bytes.data() + h.payloadOffset, compressed);
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN) {
    return Refuse("the compressed frames are damaged");
  }
  if (declared != h.rawFrameBytes) return Refuse(fmt::format("compressed frames declare {} bytes, the header {}", declared, h.rawFrameBytes));
  return {std::move(h), {}};
}

std::string CheckReplayFrames(std::span<const std::uint8_t> bytes, const ReplayHeader& h) {
  std::vector<std::uint8_t> raw(h.rawFrameBytes);
  const std::size_t got = ZSTD_decompress(raw.data(), raw.size(), bytes.data() + h.payloadOffset,
                                          bytes.size() - h.payloadOffset);
  if (ZSTD_isError(got) || got != raw.size()) return "the compressed frames are damaged";
  std::size_t pos = 0;
  auto next = [&](std::int64_t& out) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (pos >= raw.size()) return false;
      const std::uint8_t b = raw[pos++];
      v |= std::uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        out = static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
        return true;
      }
    }
    return false;
  };
  std::int64_t value[3] = {};
  std::uint64_t clock = 0;
  for (std::uint32_t f = 0; f < h.frames; ++f) {
    if (!h.revives.empty() && h.revives[0] == f && clock < kReviveAfterMicros) {
      return fmt::format("revive at {:.3f} s (offered only after 20 s)", clock / 1e6);
    }
    for (std::int64_t& v : value) {
      std::int64_t d = 0;
      if (!next(d)) return "frames cut short";
      v += d;
      if (v < -kMaxValue || v > kMaxValue) return fmt::format("frame {}: value out of range", f);
    }
    if (value[0] < 0 || value[0] > kMaxFormatStep) return fmt::format("frame {}: step of {} microseconds", f, value[0]);
    const auto step = static_cast<std::uint32_t>(value[0]);
    if (step != 0 && (step < kMinStepMicros || step > kMaxStepMicros)) {
      return fmt::format("frame {}: step of {} microseconds (a game step lies within 1/250 and 1/20 s)", f, step);
    }
    clock += step;
  }
  if (pos != raw.size()) return fmt::format("{} bytes after the last frame record", raw.size() - pos);
  return {};
}

}  // namespace rankd
