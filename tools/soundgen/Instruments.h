// The voices the music themes play: soft pad, round bass, mallet bell, plucked arpeggio, lead,
// and the small kit (kick, hat, snare) plus bubbles. Each fits the sequencer's Voice signature.
#pragma once

#include <vector>

#include "tools/soundgen/Sequencer.h"

namespace soundgen {

void PadVoice(const NoteSpec& note, std::vector<float>& out);
void BassVoice(const NoteSpec& note, std::vector<float>& out);
void MalletVoice(const NoteSpec& note, std::vector<float>& out);
void PluckVoice(const NoteSpec& note, std::vector<float>& out);
void LeadVoice(const NoteSpec& note, std::vector<float>& out);
void KickVoice(const NoteSpec& note, std::vector<float>& out);
void HatVoice(const NoteSpec& note, std::vector<float>& out);
void SnareVoice(const NoteSpec& note, std::vector<float>& out);
// A rising underwater blip; the note's frequency is where it starts.
void BubbleVoice(const NoteSpec& note, std::vector<float>& out);

}  // namespace soundgen
