// The voices the music themes play: soft pad, round bass, mallet bell, plucked arpeggio, lead,
// and the small kit (kick, hat, snare) plus bubbles. Each fits the sequencer's Voice signature.
#pragma once

#include <vector>

#include "tools/soundgen/Sequencer.h"

namespace soundgen {

void PadVoice(const NoteInfo& note, std::vector<float>& out);
void BassVoice(const NoteInfo& note, std::vector<float>& out);
void MalletVoice(const NoteInfo& note, std::vector<float>& out);
void PluckVoice(const NoteInfo& note, std::vector<float>& out);
void LeadVoice(const NoteInfo& note, std::vector<float>& out);
void KickVoice(const NoteInfo& note, std::vector<float>& out);
void HatVoice(const NoteInfo& note, std::vector<float>& out);
void SnareVoice(const NoteInfo& note, std::vector<float>& out);
// A rising underwater blip; the note's frequency is where it starts.
void BubbleVoice(const NoteInfo& note, std::vector<float>& out);

}  // namespace soundgen
