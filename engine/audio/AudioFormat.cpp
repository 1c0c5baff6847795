/*
 * Measures WAV and Ogg data held in memory and reports failures through the error string. WAV data
 * is decoded by SDL and its frames counted from the decoded size. For Ogg, the first page's packet
 * gives channels and frequency, then a walk over the pages finds the final granule position, so no
 * audio is decoded.
 */
#include "engine/audio/AudioFormat.h"

#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_error.h>
#include <SDL2/SDL_rwops.h>

#include <cstring>

namespace engine {
namespace {

// Lowest byte first, whatever the machine's byte order: 44 AC 00 00 (hex) reads as 44100.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint64_t Le64(const std::uint8_t* p) { return std::uint64_t(Le32(p)) | std::uint64_t(Le32(p + 4)) << 32; }

// One page of an Ogg stream: header fields and the span of its packet data.
struct OggPage {
  std::uint8_t flags = 0;
  std::uint64_t granule = 0;
  std::uint32_t serial = 0;
  std::span<const std::uint8_t> body;
  size_t size = 0;  // header + body
};

// Reads the page at the start of `in`; nothing when it is not a complete page.
std::optional<OggPage> ReadPage(std::span<const std::uint8_t> in) {
  constexpr size_t kHeader = 27;
  // Byte 4 is the Ogg structure version, and only version 0 is accepted.
  if (in.size() < kHeader || std::memcmp(in.data(), "OggS", 4) != 0 || in[4] != 0) return std::nullopt;
  const size_t segments = in[26];
  if (in.size() < kHeader + segments) return std::nullopt;
  size_t bodySize = 0;
  // The segment table holds one length byte per segment, so the body size is their sum: 255, 255
  // and 10 make 520 bytes.
  for (size_t i = 0; i < segments; ++i) bodySize += in[kHeader + i];
  const size_t total = kHeader + segments + bodySize;
  if (in.size() < total) return std::nullopt;
  OggPage page;
  page.flags = in[5];
  page.granule = Le64(in.data() + 6);
  page.serial = Le32(in.data() + 14);
  page.body = in.subspan(kHeader + segments, bodySize);
  page.size = total;
  return page;
}

}  // namespace

std::optional<AudioFormatInfo> ReadWavInfo(std::span<const std::uint8_t> bytes, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return std::nullopt;
  }
  SDL_AudioSpec wavSpec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw on success and on failure, so no path here closes it.
  if (!SDL_LoadWAV_RW(rw, 1, &wavSpec, &buffer, &length)) {
    error = SDL_GetError();
    return std::nullopt;
  }
  SDL_FreeWAV(buffer);
  // Bytes per sample frame: 16-bit stereo gives 16 / 8 * 2 = 4, so 176400 decoded bytes are 44100
  // frames.
  const int frameBytes = SDL_AUDIO_BITSIZE(wavSpec.format) / 8 * wavSpec.channels;
  if (frameBytes <= 0 || wavSpec.freq <= 0) {
    error = "the WAV header has no channels or no frequency";
    return std::nullopt;
  }
  return AudioFormatInfo{wavSpec.channels, wavSpec.freq, static_cast<std::int64_t>(length / Uint32(frameBytes))};
}

std::optional<AudioFormatInfo> ReadOggInfo(std::span<const std::uint8_t> bytes, std::string& error) {
  std::optional<OggPage> first = ReadPage(bytes);
  // Flag 0x02 marks the first page of a logical stream, the one that carries the identification
  // header.
  if (!first || !(first->flags & 0x02)) {
    error = "not an Ogg stream (no first page)";
    return std::nullopt;
  }
  AudioFormatInfo info;
  std::int64_t preSkip = 0;
  std::span<const std::uint8_t> id = first->body;
  // The 16 byte minimum covers the last field read here, the four frequency bytes at 12 to 15.
  if (id.size() >= 16 && id[0] == 0x01 && std::memcmp(id.data() + 1, "vorbis", 6) == 0) {
    info.channels = id[11];
    info.frequency = static_cast<int>(Le32(id.data() + 12));
  } else if (id.size() >= 19 && std::memcmp(id.data(), "OpusHead", 8) == 0) {
    info.channels = id[9];
    info.frequency = 48000;  // Opus always decodes at 48 kHz
    // Opus counts these priming frames in its granule positions although they are not part of the
    // sound, so they are subtracted at the end.
    preSkip = id[10] | id[11] << 8;
  } else {
    error = "the Ogg stream is neither Vorbis nor Opus";
    return std::nullopt;
  }
  if (info.channels <= 0 || info.frequency <= 0) {
    error = "the Ogg header has no channels or no frequency";
    return std::nullopt;
  }
  // The granule position of the stream's last page is its length in sample frames. A page with
  // no packet ending on it carries -1. A truncated tail ends the walk.
  constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
  std::uint64_t last = 0;
  for (size_t at = 0; at < bytes.size();) {
    std::optional<OggPage> page = ReadPage(bytes.subspan(at));
    if (!page) break;
    // Pages of other streams multiplexed into the file are skipped by serial number, so their
    // granules cannot replace this stream's length.
    if (page->serial == first->serial && page->granule != kNoGranule) last = page->granule;
    // A page is at least its 27 byte header, so the walk always moves forward.
    at += page->size;
  }
  // Masking the top bit keeps the cast from going negative. An Opus stream ending at 48312 with a
  // pre-skip of 312 has 48000 frames, 1 second; a result below zero becomes 0.
  const std::int64_t frames = static_cast<std::int64_t>(last & 0x7fffffffffffffffULL) - preSkip;
  info.samples = frames > 0 ? frames : 0;
  return info;
}

}  // namespace engine
