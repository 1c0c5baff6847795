/*
 * Turns a recorded run into the bytes of a replay file and back. The encoder writes a
 * little-endian header, then the frames as differences from the frame before, packed as varints
 * and compressed with zstd. Reading has two stages: ReadReplayHeader checks the header and finds
 * the compressed part without inflating it, and DecodeReplay calls it first, then inflates and
 * rebuilds the frames. Input that breaks a rule comes back as a refusal code with a reason. Field
 * order and widths must stay the same on both sides.
 */
#include "replay/ReplayFile.h"

#include <zstd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace reef {
namespace {

using namespace replayformat;

// ---- writing ----------------------------------------------------------------------------

class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U64(std::uint64_t v) { Le(v, 8); }
  void Bytes(std::span<const std::uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  // Zigzag, then seven bits a byte, low first.
  void Varint(std::int64_t v) {
    // Zigzag folds the sign into the lowest bit, so that small negative numbers stay short: 3
    // becomes 6 and -3 becomes 5. Without it a negative value would take ten bytes.
    std::uint64_t z = (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
    while (z >= 0x80) {
      // The high bit says that another byte follows. For -100, z is 199, written as 0xC7 0x01.
      U8(static_cast<std::uint8_t>(z | 0x80));
      z >>= 7;
    }
    U8(static_cast<std::uint8_t>(z));
  }

 private:
  void Le(std::uint64_t v, int n) {
    // Shifting puts the low byte first whatever the byte order of the machine.
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// ---- reading ----------------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  // Subtracting from the size avoids the overflow that at_ + n could have with a huge n. It relies
  // on at_ not passing the end, which holds while callers ask Has before Le and Take.
  bool Has(std::size_t n) const { return b_.size() - at_ >= n; }
  std::size_t Left() const { return b_.size() - at_; }
  // Does no bounds check of its own; the caller must have asked Has for n bytes.
  std::uint64_t Le(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  // Returns a view into the input, not a copy, and like Le needs a Has before it.
  std::span<const std::uint8_t> Take(std::size_t n) {
    auto s = b_.subspan(at_, n);
    at_ += n;
    return s;
  }
  // False on a varint that runs past the end or beyond 64 bits.
  bool Varint(std::int64_t& out) {
    std::uint64_t z = 0;
    // Shifts run 0, 7, … 63, so at most ten bytes are read. A tenth byte that still has its high
    // bit set ends in false.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= b_.size()) return false;
      const std::uint8_t byte = b_[at_++];
      z |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) {
        // Undoes the zigzag: the low bit becomes a mask of all zeros or all ones. 199 gives 99 ^
        // -1 = -100.
        out = static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
        return true;
      }
    }
    return false;
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
};

// The fixed part of the header: magic … result, before the hit name.
constexpr std::size_t kFixedHeader = 4 + 2 + 1 + 1 + 32 + 8 + 4 + 4 + 4 + 4 + 4;
// 64 bits at seven a byte need ten bytes.
constexpr std::size_t kMaxVarint = 10;
constexpr int kCompressionLevel = 9;  // a few milliseconds for a long run, at the crash

// Starts from a new result, so frames decoded before the fault are not handed out with a refusal.
ReplayRead Refuse(ReplayRefusal why, std::string reason) {
  ReplayRead r;
  r.refusal = why;
  r.reason = std::move(reason);
  return r;
}

// Accepts ASCII from space to tilde; an empty name passes.
bool PrintableName(std::span<const std::uint8_t> name) {
  for (std::uint8_t c : name)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeReplay(const Replay& replay) {
  Writer raw;
  // Three varints of at least one byte each make three bytes the smallest frame, which is what a
  // frame identical to the one before takes.
  raw.bytes.reserve(replay.frames.size() * 3 + 16);
  // DecodeReplay starts its sums at zero, so a default ReplayFrame has to be all zeros for the
  // first frame to come back right.
  ReplayFrame prev;
  for (const ReplayFrame& f : replay.frames) {
    // Widened to signed 64 bits before subtracting, since a step may shrink: 16667 followed by
    // 16666 gives -1, stored as the single byte 1.
    raw.Varint(static_cast<std::int64_t>(f.stepMicros) - prev.stepMicros);
    raw.Varint(static_cast<std::int64_t>(f.steerX) - prev.steerX);
    raw.Varint(static_cast<std::int64_t>(f.steerY) - prev.steerY);
    prev = f;
  }
  // With its content size and a checksum, so that damage is found before a frame is read.
  std::vector<std::uint8_t> packed(ZSTD_compressBound(raw.bytes.size()));
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kCompressionLevel);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  // Part of the format, not a tuning choice: ReadReplayHeader refuses a payload that does not
  // declare its size.
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
  const std::size_t n = ZSTD_compress2(cctx, packed.data(), packed.size(), raw.bytes.data(), raw.bytes.size());
  ZSTD_freeCCtx(cctx);
  packed.resize(ZSTD_isError(n) ? 0 : n);

  Writer w;
  w.Bytes(kMagic);
  w.U16(kVersion);
  w.U8(replay.flags);
  w.U8(replay.fishId);
  w.Bytes(replay.contentHash);
  w.U64(replay.seed);
  // Stores the float's exact bits, so the sensitivity reads back without rounding.
  w.U32(std::bit_cast<std::uint32_t>(replay.sensitivity));
  w.U32(static_cast<std::uint32_t>(replay.frames.size()));
  w.U32(replay.result.seconds);
  w.U32(replay.result.points);
  w.U32(replay.result.nearMisses);
  // A longer name is cut to the limit the reader enforces, and the length written is that of the
  // cut name.
  const std::size_t hitLen = std::min(replay.result.hit.size(), kMaxHitName);
  w.U8(static_cast<std::uint8_t>(hitLen));
  w.Bytes({reinterpret_cast<const std::uint8_t*>(replay.result.hit.data()), hitLen});
  // The count and the loop below share the cap of 255, so the count matches the entries that
  // follow.
  w.U8(static_cast<std::uint8_t>(std::min<std::size_t>(replay.revives.size(), 255)));
  for (std::size_t i = 0; i < replay.revives.size() && i < 255; ++i) w.U32(replay.revives[i]);
  // The reader needs both sizes ahead of the payload: the first for its buffer and the check
  // against zstd's own figure, the second to tell where the file must end.
  w.U32(static_cast<std::uint32_t>(raw.bytes.size()));
  w.U32(static_cast<std::uint32_t>(packed.size()));
  w.Bytes(packed);
  return std::move(w.bytes);
}

ReplayHeaderRead ReadReplayHeader(std::span<const std::uint8_t> bytes) {
  ReplayHeaderRead out;
  // Moves out what has been filled so far, so a refused result may hold some header fields. Check
  // the refusal before using them.
  auto refuse = [&out](ReplayRefusal why, std::string reason) {
    out.refusal = why;
    out.reason = std::move(reason);
    return std::move(out);
  };
  if (bytes.size() > kMaxFileBytes)
    return refuse(ReplayRefusal::TooLarge, fmt::format("file of {} bytes (at most {})", bytes.size(), kMaxFileBytes));
  Reader r(bytes);
  if (!r.Has(4)) return refuse(ReplayRefusal::TooShort, "not a replay file (no header)");
  const auto magic = r.Take(4);
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return refuse(ReplayRefusal::BadMagic, "not a replay file");
  // This one check covers the reads down to nearMisses: the fixed part is 68 bytes, 64 of them
  // after the magic.
  if (!r.Has(kFixedHeader - 4)) return refuse(ReplayRefusal::TooShort, "header cut short");
  const auto version = static_cast<std::uint16_t>(r.Le(2));
  // Checked before the remaining fields are interpreted, as their layout belongs to this version.
  if (version != kVersion)
    return refuse(ReplayRefusal::BadVersion, fmt::format("format version {} (this build reads {})", version, kVersion));

  Replay& rp = out.replay;
  rp.flags = static_cast<std::uint8_t>(r.Le(1));
  rp.fishId = static_cast<std::uint8_t>(r.Le(1));
  const auto hash = r.Take(32);
  std::copy(hash.begin(), hash.end(), rp.contentHash.begin());
  rp.seed = r.Le(8);
  rp.sensitivity = std::bit_cast<float>(static_cast<std::uint32_t>(r.Le(4)));
  const auto frameCount = static_cast<std::uint32_t>(r.Le(4));
  rp.result.seconds = static_cast<std::uint32_t>(r.Le(4));
  rp.result.points = static_cast<std::uint32_t>(r.Le(4));
  rp.result.nearMisses = static_cast<std::uint32_t>(r.Le(4));

  if (rp.flags & ~Replay::kFlagTutorial) return refuse(ReplayRefusal::BadField, fmt::format("unknown flags {:#x}", rp.flags));
  if (rp.fishId < 1 || rp.fishId > 30) return refuse(ReplayRefusal::BadField, fmt::format("fish id {} (1 to 30)", rp.fishId));
  // The finite test is needed for NaN, which would slip through both comparisons because they are
  // false for it.
  if (!std::isfinite(rp.sensitivity) || rp.sensitivity <= 0 || rp.sensitivity > kMaxSensitivity)
    return refuse(ReplayRefusal::BadField, fmt::format("sensitivity {} (above 0, at most {})", rp.sensitivity, kMaxSensitivity));
  if (frameCount == 0 || frameCount > kMaxFrames)
    return refuse(ReplayRefusal::BadField, fmt::format("frame count {} (1 to {})", frameCount, kMaxFrames));
  // Not one second more than the frames can hold at the largest step.
  const std::uint64_t maxSeconds = static_cast<std::uint64_t>(frameCount) * 333334 / 1000000 + 1;
  // With 60 frames, 60 * 333334 / 1000000 is 20 and the 1 allows for the fraction cut off, so 21
  // seconds pass and 22 are refused.
  if (rp.result.seconds > maxSeconds)
    return refuse(ReplayRefusal::BadField, fmt::format("result time {} s in {} frames", rp.result.seconds, frameCount));
  // The bounds are three points and one near miss a frame: 100 frames allow 300 points and 100
  // near misses.
  if (rp.result.points > frameCount * 3u || rp.result.nearMisses > frameCount)
    return refuse(ReplayRefusal::BadField, fmt::format("result of {} points and {} near misses in {} frames",
                                                       rp.result.points, rp.result.nearMisses, frameCount));

  if (!r.Has(1)) return refuse(ReplayRefusal::TooShort, "header cut short before the hit name");
  const auto hitLen = static_cast<std::size_t>(r.Le(1));
  if (hitLen > kMaxHitName) return refuse(ReplayRefusal::BadField, fmt::format("hit name of {} bytes (at most {})", hitLen, kMaxHitName));
  if (!r.Has(hitLen)) return refuse(ReplayRefusal::TooShort, "header cut short in the hit name");
  const auto name = r.Take(hitLen);
  if (!PrintableName(name)) return refuse(ReplayRefusal::BadField, "hit name with unprintable bytes");
  rp.result.hit.assign(name.begin(), name.end());

  if (!r.Has(1)) return refuse(ReplayRefusal::TooShort, "header cut short before the revives");
  const auto revives = static_cast<std::size_t>(r.Le(1));
  if (revives > 1) return refuse(ReplayRefusal::BadField, fmt::format("{} revives (a run has at most one)", revives));
  // The 8 covers the two size fields after the revives, so with one revive 12 bytes must be left.
  if (!r.Has(revives * 4 + 8)) return refuse(ReplayRefusal::TooShort, "header cut short in the revives");
  for (std::size_t i = 0; i < revives; ++i) {
    const auto frame = static_cast<std::uint32_t>(r.Le(4));
    // Revives are zero-based frame indexes, so frameCount itself is already out of range.
    if (frame >= frameCount) return refuse(ReplayRefusal::BadField, fmt::format("revive at frame {} of {}", frame, frameCount));
    rp.revives.push_back(frame);
  }

  const auto rawSize = static_cast<std::uint32_t>(r.Le(4));
  const auto packedSize = static_cast<std::size_t>(r.Le(4));
  const std::uint64_t maxRaw = static_cast<std::uint64_t>(frameCount) * 3 * kMaxVarint;
  // Three varints of one to ten bytes a frame: 100 frames must give between 300 and 3000 bytes.
  // This also bounds the buffer DecodeReplay allocates.
  if (rawSize < frameCount * 3ull || rawSize > maxRaw)
    return refuse(ReplayRefusal::BadField, fmt::format("frame records of {} bytes for {} frames", rawSize, frameCount));
  // The payload must fill the rest of the file exactly. Too few bytes and too many are told apart,
  // so that a cut file gets its own reason.
  if (r.Left() < packedSize)
    return refuse(ReplayRefusal::TooShort,
                  fmt::format("compressed frames of {} bytes, {} in the file (cut short)", packedSize, r.Left()));
  if (r.Left() > packedSize)
    return refuse(ReplayRefusal::TrailingBytes, fmt::format("compressed frames of {} bytes, {} in the file ({} bytes after the frames)",
                                                            packedSize, r.Left(), r.Left() - packedSize));
  out.payload = r.Take(packedSize);
  // What the payload would inflate to is known before anything inflates it.
  const unsigned long long declared = ZSTD_getFrameContentSize(out.payload.data(), out.payload.size());
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN)
    return refuse(ReplayRefusal::BadPayload, "the compressed frames are damaged");
  if (declared != rawSize)
    return refuse(ReplayRefusal::BadPayload, fmt::format("compressed frames declare {} bytes, the header {}", declared, rawSize));
  // Set last, once the checks above have passed.
  out.frameCount = frameCount;
  out.rawFrameBytes = rawSize;
  return out;
}

ReplayRead DecodeReplay(std::span<const std::uint8_t> bytes) {
  ReplayHeaderRead header = ReadReplayHeader(bytes);
  if (!header) return Refuse(header.refusal, std::move(header.reason));
  ReplayRead out;
  out.replay = std::move(header.replay);
  Replay& rp = out.replay;
  const std::uint32_t frameCount = header.frameCount;
  std::vector<std::uint8_t> raw(header.rawFrameBytes);
  // zstd also verifies the checksum the encoder asked for. The size is compared as well, since a
  // shorter result would leave zeros at the end of raw.
  const std::size_t got = ZSTD_decompress(raw.data(), raw.size(), header.payload.data(), header.payload.size());
  if (ZSTD_isError(got) || got != raw.size()) return Refuse(ReplayRefusal::BadPayload, "the compressed frames are damaged");

  Reader fr(raw);
  rp.frames.resize(frameCount);
  // These sums play the part of prev in EncodeReplay. They are signed and 64 bits wide, so a step
  // below zero shows up as negative instead of wrapping.
  std::int64_t step = 0, sx = 0, sy = 0;
  for (std::uint32_t i = 0; i < frameCount; ++i) {
    std::int64_t d[3];
    if (!fr.Varint(d[0]) || !fr.Varint(d[1]) || !fr.Varint(d[2]))
      return Refuse(ReplayRefusal::BadFrame, fmt::format("frame {} cut short", i));
    // Each value is checked before the next delta applies, so no sum can overflow.
    if (d[0] < -2 * kMaxSteer || d[0] > 2 * kMaxSteer || d[1] < -2 * kMaxSteer || d[1] > 2 * kMaxSteer ||
        d[2] < -2 * kMaxSteer || d[2] > 2 * kMaxSteer)
      return Refuse(ReplayRefusal::BadFrame, fmt::format("frame {}: a change out of range", i));
    // Differences of 16667 and then -1 rebuild steps of 16667 and 16666.
    step += d[0];
    sx += d[1];
    sy += d[2];
    if (step < 0 || step > 333334)
      return Refuse(ReplayRefusal::BadFrame, fmt::format("frame {}: step of {} microseconds (0 to 333334)", i, step));
    if (sx < -kMaxSteer || sx > kMaxSteer || sy < -kMaxSteer || sy > kMaxSteer)
      return Refuse(ReplayRefusal::BadFrame, fmt::format("frame {}: steering ({}, {}) out of range", i, sx, sy));
    rp.frames[i] = {static_cast<std::uint32_t>(step), static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
  }
  // The inflated size can match the header while the records use fewer bytes, so what is left over
  // is checked here.
  if (fr.Left() != 0) return Refuse(ReplayRefusal::TrailingBytes, fmt::format("{} bytes after the last frame record", fr.Left()));
  return out;
}

std::string HashHex(const std::array<std::uint8_t, 32>& hash) {
  std::string s;
  s.reserve(64);
  // Two lowercase digits a byte with a leading zero, so 10 becomes "0a" and the text has 64
  // characters.
  for (std::uint8_t b : hash) s += fmt::format("{:02x}", b);
  return s;
}

// Reads both letter cases, though HashHex writes lowercase. After a bad digit the bytes before it
// are already overwritten, so out counts only when the result is true.
bool ParseHashHex(std::string_view hex, std::array<std::uint8_t, 32>& out) {
  if (hex.size() != 64) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < 32; ++i) {
    const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the high half: "3f" gives 3 * 16 + 15 = 63.
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

}  // namespace reef
