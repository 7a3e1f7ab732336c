// The wall clock and the random source: what the daily mail-check switch and the made-up Message-Id read. The
// program's clock asks the system; tests set the time.
#pragma once

#include <cstdint>
#include <memory>

#include "core/date_time.h"

namespace retracer {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // The local date and time, to the millisecond.
  virtual CalendarTime Now() const = 0;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A number from 0 to 65535, every value equally likely.
  virtual uint16_t Next16() = 0;
};

// A small generator of the full 16-bit range (the C library's rand() stops at 32767 on Windows).
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  // Seeded from the clock, as the program does at its start: starts at different times draw differently.
  static SeededRandom FromClock(const WallClock& clock);
  uint16_t Next16() override;

 private:
  uint64_t state_;
};

#ifdef _WIN32
std::unique_ptr<WallClock> MakeSystemClock();
// The system's cryptographic random source; where the system has none, a generator seeded from the clock
// and the performance counter.
std::unique_ptr<RandomSource> MakeSystemRandom(const WallClock& clock);
#endif

}  // namespace retracer
