// BGM_001: the calm menu theme. F major at 80 beats per minute, eight bars (24 s): a soft pad,
// a root-and-fifth bass, a mallet melody with a ping-pong echo, and a few drifting bubbles.
#include <array>

#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Oscillators.h"
#include "tools/soundgen/Sounds.h"

namespace soundgen {
namespace {

struct Chord {
  double beat;
  double beats;
  std::array<int, 4> pad;  // MIDI notes of the voicing
  int root;                // bass, octave 2
  int fifth;               // the bass's passing note
};

// Fmaj7 | Dm9 | Bbmaj7 | Csus | Fmaj7 | Am7 | Bbmaj7 Gm7 | Csus C  (into Fmaj7 again at the loop)
constexpr Chord kChords[] = {
    {0, 4, {53, 57, 60, 64}, 41, 48},  {4, 4, {50, 57, 60, 64}, 38, 45},  {8, 4, {50, 53, 57, 62}, 34, 41},
    {12, 4, {55, 60, 62, 65}, 36, 43}, {16, 4, {53, 57, 60, 64}, 41, 48}, {20, 4, {52, 55, 60, 64}, 45, 40},
    {24, 2, {50, 53, 57, 62}, 34, 41}, {26, 2, {50, 53, 58, 62}, 43, 38}, {28, 2, {55, 60, 65, 67}, 36, 43},
    {30, 2, {55, 60, 64, 67}, 36, 43},
};

struct MelodyNote {
  double beat;
  double beats;
  int midi;
};

constexpr MelodyNote kMelody[] = {
    {0, 1, 72},    {1, 0.5, 69},    {1.5, 0.5, 72},  {2, 1.5, 77},    {3.5, 0.5, 76},                    // Fmaj7
    {4, 1.5, 74},  {5.5, 0.5, 72},  {6, 2, 69},                                                          // Dm9
    {8, 1, 70},    {9, 0.5, 74},    {9.5, 0.5, 77},  {10, 1.5, 81},   {11.5, 0.5, 79},                   // Bbmaj7
    {12, 1.5, 77}, {13.5, 0.5, 74}, {14, 0.5, 72},   {14.5, 1.5, 74},                                    // Csus
    {16, 1, 72},   {17, 0.5, 69},   {17.5, 0.5, 72}, {18, 1, 77},     {19, 0.5, 79},   {19.5, 0.5, 81},  // Fmaj7
    {20, 1.5, 79}, {21.5, 0.5, 76}, {22, 2, 72},                                                         // Am7
    {24, 1, 74},   {25, 0.5, 77},   {25.5, 0.5, 81}, {26, 1, 79},     {27, 0.5, 77},   {27.5, 0.5, 74},  // Bb-Gm7
    {28, 1.5, 79}, {29.5, 0.5, 77}, {30, 1, 76},     {31, 0.5, 74},   {31.5, 0.5, 76},                   // Csus-C
};

}  // namespace

Signal RenderMenuTheme() {
  LoopSong song(80.0, 32);
  const int pad = song.AddTrack({PadVoice, 0.45f, 0.0f, 0.7f, 0.0f});
  const int bass = song.AddTrack({BassVoice, 0.9f, 0.0f, 0.15f, 0.0f});
  const int mallet = song.AddTrack({MalletVoice, 0.85f, 0.1f, 0.45f, 0.35f});
  const int bubble = song.AddTrack({BubbleVoice, 0.22f, 0.0f, 0.8f, 0.2f});

  constexpr std::array<float, 4> kSpread = {-0.55f, -0.2f, 0.2f, 0.55f};
  for (const Chord& c : kChords) {
    for (std::size_t k = 0; k < 4; ++k) song.Note(pad, c.beat, c.beats - 0.1, c.pad[k], 0.8f, kSpread[k]);
    // Bass: root, a passing fifth, root again and a step up an octave into the next chord.
    song.Note(bass, c.beat, 1.4, c.root, 0.9f);
    song.Note(bass, c.beat + 1.5, 0.45, c.fifth, 0.6f);
    if (c.beats > 2) {
      song.Note(bass, c.beat + 2.0, 1.4, c.root, 0.8f);
      song.Note(bass, c.beat + 3.5, 0.45, c.root + 12, 0.5f);
    }
  }
  for (const MelodyNote& n : kMelody) {
    const float accent = (n.beat - static_cast<int>(n.beat)) == 0.0 ? 0.85f : 0.7f;
    song.Note(mallet, n.beat, n.beats, n.midi, accent);
  }
  Noise scatter(0xB0BB1E5u);
  for (int i = 0; i < 14; ++i) {
    const double beat = scatter.Uniform(0.0, 32.0);
    const double midi = scatter.Uniform(74.0, 90.0);
    song.Note(bubble, beat, 0.1, midi, static_cast<float>(scatter.Uniform(0.4, 1.0)),
              static_cast<float>(scatter.Uniform(-0.8, 0.8)));
  }

  MixSettings mix;
  mix.reverbSize = 0.75;
  mix.reverbDamping = 0.45;
  mix.reverbReturn = 0.3f;
  mix.echoBeats = 0.75;
  mix.echoFeedback = 0.38;
  mix.masterCutoff = 7000.0;
  return song.Render(mix);
}

}  // namespace soundgen
