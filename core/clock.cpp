// The random source seeded from the clock.
#include "core/clock.h"

namespace retracer {

SeededRandom SeededRandom::FromClock(const WallClock& clock) {
  const CalendarTime t = clock.Now();
  uint64_t seed = static_cast<uint64_t>(t.year);
  for (const int part : {t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) seed = seed * 1000 + part;
  return SeededRandom(seed);
}

uint16_t SeededRandom::Next16() {
  // SplitMix64: every seed gives a well-mixed sequence; the top bits are the best.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint16_t>((z ^ (z >> 31)) >> 48);
}

}  // namespace retracer
