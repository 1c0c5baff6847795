// Amplitude envelopes: a soft attack/decay/sustain/release shape evaluated at a time, and the
// small curves (exponential glide, smooth hump) the effects use for pitch and level.
#pragma once

namespace soundgen {

struct Adsr {
  double attack = 0.005;  // seconds to full level, along a smoothstep
  double decay = 0.2;     // time constant (s) of the fall towards sustain
  double sustain = 0.7;   // level held while the gate is open
  double release = 0.3;   // seconds from gate close to silence (cubic fall, reaches 0)

  // Level at `t` seconds after note start for a note held `gate` seconds.
  double Value(double t, double gate) const;
  // Seconds after which the level is 0 for good.
  double Length(double gate) const { return gate + release; }
};

// Exponential decay from 1 with time constant `tau` (a struck sound), with a smooth
// `attack` to avoid a click at the start.
double StrikeEnvelope(double t, double attack, double tau);

// exp-glide from `from` to `to` over `seconds` (held at `to` afterwards), for pitch sweeps.
double Glide(double t, double from, double to, double seconds);

// sin² hump over [0, length] peaking at `peakAt` (0..1 of the length); 0 outside.
double Hump(double t, double length, double peakAt);

}  // namespace soundgen
