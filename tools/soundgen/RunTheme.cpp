// BGM_Ingame001: the run theme. A minor at 128 beats per minute, sixteen bars (30 s): a bouncing
// bass in eighths, a plucked sixteenth arpeggio, a soft kit, a quiet pad, and a lead melody that
// enters in bar five. The last bar turns to E major so the loop falls back into A minor.
#include <array>

#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Sounds.h"

namespace soundgen {
namespace {

struct Chord {
  std::array<int, 3> tones;  // arpeggio voicing, octave 3-4
  int root;                  // bass
};

constexpr Chord kAm{{57, 60, 64}, 45};
constexpr Chord kF{{57, 60, 65}, 41};
constexpr Chord kC{{55, 60, 64}, 48};
constexpr Chord kG{{55, 59, 62}, 43};
constexpr Chord kDm{{57, 62, 65}, 38};
constexpr Chord kE{{56, 59, 64}, 40};

constexpr std::array<Chord, 16> kBars = {kAm, kF, kC, kG, kAm, kF, kC, kG, kAm, kF, kC, kG, kDm, kF, kG, kE};

struct MelodyNote {
  double beat;  // from the start of the phrase
  double beats;
  int midi;
};

// Over Am F C G.
constexpr MelodyNote kPhraseA[] = {
    {0, 0.5, 69},   {0.5, 0.5, 72}, {1, 1, 76},      {2, 0.5, 74}, {2.5, 0.5, 72}, {3, 1, 76}, {4, 1.5, 77},
    {5.5, 0.5, 76}, {6, 1, 72},     {7, 1, 69},      {8, 0.5, 67}, {8.5, 0.5, 72}, {9, 1, 76}, {10, 1, 79},
    {11, 1, 76},    {12, 1.5, 74},  {13.5, 0.5, 71}, {14, 1, 67},  {15, 1, 71},
};
// The same phrase answered: its last bar climbs instead of falling.
constexpr MelodyNote kPhraseAEnd[] = {
    {12, 1, 74}, {13, 1, 79}, {14, 0.5, 77}, {14.5, 0.5, 76}, {15, 1, 74},
};
// Over Dm F G E.
constexpr MelodyNote kPhraseB[] = {
    {0, 1, 77},   {1, 0.5, 76},   {1.5, 0.5, 74}, {2, 1, 69},  {3, 1, 74},    {4, 1, 72},
    {5, 0.5, 69}, {5.5, 0.5, 72}, {6, 2, 77},     {8, 1, 79},  {9, 0.5, 77},  {9.5, 0.5, 76},
    {10, 1, 74},  {11, 1, 71},    {12, 1, 68},    {13, 1, 71}, {14, 1.5, 76},
};

constexpr std::array<int, 16> kArp = {0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 1};
constexpr std::array<int, 8> kBassSteps = {0, 0, 12, 0, 0, 12, 7, 0};
constexpr std::array<float, 8> kBassAccents = {1.0f, 0.6f, 0.8f, 0.6f, 0.9f, 0.7f, 0.7f, 0.6f};

}  // namespace

Signal RenderRunTheme() {
  LoopSong song(128.0, 64);
  const int bass = song.AddTrack({BassVoice, 0.85f, 0.0f, 0.05f, 0.0f});
  const int pluck = song.AddTrack({PluckVoice, 0.55f, -0.25f, 0.25f, 0.3f});
  const int pad = song.AddTrack({PadVoice, 0.3f, 0.0f, 0.6f, 0.0f});
  const int lead = song.AddTrack({LeadVoice, 0.75f, 0.15f, 0.35f, 0.25f});
  const int kick = song.AddTrack({KickVoice, 0.7f, 0.0f, 0.0f, 0.0f});
  const int hat = song.AddTrack({HatVoice, 0.35f, 0.3f, 0.1f, 0.0f});
  const int snare = song.AddTrack({SnareVoice, 0.45f, -0.05f, 0.35f, 0.0f});

  for (std::size_t b = 0; b < kBars.size(); ++b) {
    const Chord& c = kBars[b];
    const double at = 4.0 * static_cast<double>(b);
    for (std::size_t i = 0; i < kArp.size(); ++i) {
      const int step = kArp[i];
      const int midi = step == 3 ? c.tones[0] + 12 : c.tones[static_cast<std::size_t>(step)];
      song.Note(pluck, at + 0.25 * static_cast<double>(i), 0.2, midi, i % 4 == 0 ? 0.9f : 0.6f);
    }
    for (std::size_t i = 0; i < kBassSteps.size(); ++i) {
      song.Note(bass, at + 0.5 * static_cast<double>(i), 0.35, c.root + kBassSteps[i], kBassAccents[i]);
    }
    constexpr std::array<float, 3> kSpread = {-0.5f, 0.0f, 0.5f};
    for (std::size_t k = 0; k < 3; ++k) song.Note(pad, at, 3.9, c.tones[k] + 12, 0.7f, kSpread[k]);
    for (int beat = 0; beat < 4; ++beat) {
      song.Note(kick, at + beat, 0.2, 36, 0.85f);
      song.Note(hat, at + beat + 0.5, 0.4, 90, 0.6f, 0.1f);
      song.Note(hat, at + beat + 0.25, 0.1, 90, 0.22f, -0.2f);
      song.Note(hat, at + beat + 0.75, 0.1, 90, 0.22f, -0.2f);
    }
    song.Note(snare, at + 1, 0.2, 60, 0.7f);
    song.Note(snare, at + 3, 0.2, 60, 0.7f);
  }
  // A short roll leads back to the top.
  song.Note(snare, 63.25, 0.1, 60, 0.3f);
  song.Note(snare, 63.5, 0.1, 60, 0.4f);
  song.Note(snare, 63.75, 0.1, 60, 0.5f);

  auto phrase = [&](double start, std::span<const MelodyNote> notes, double until) {
    for (const MelodyNote& n : notes) {
      if (n.beat >= until) break;
      song.Note(lead, start + n.beat, n.beats - 0.05, n.midi, n.beat == static_cast<int>(n.beat) ? 0.85f : 0.7f);
    }
  };
  phrase(16.0, kPhraseA, 16.0);
  phrase(32.0, kPhraseA, 12.0);
  phrase(32.0, kPhraseAEnd, 16.0);
  phrase(48.0, kPhraseB, 16.0);

  MixSettings mix;
  mix.reverbSize = 0.55;
  mix.reverbDamping = 0.5;
  mix.reverbReturn = 0.22f;
  mix.echoBeats = 0.75;
  mix.echoFeedback = 0.3;
  mix.masterCutoff = 8000.0;
  return song.Render(mix);
}

}  // namespace soundgen
