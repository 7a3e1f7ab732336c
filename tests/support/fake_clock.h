// The wall clock at a time the test sets, and a random source that gives the numbers the test lists.
#pragma once

#include <deque>

#include "core/clock.h"

namespace retracer::testing {

class FakeClock final : public WallClock {
 public:
  CalendarTime now{2001, 3, 15, 12, 30, 45, 0};
  void Set(int year, int month, int day, int hour, int minute, int second = 0) {
    now = CalendarTime{year, month, day, hour, minute, second, 0};
  }
  CalendarTime Now() const override { return now; }
};

class FakeRandom final : public RandomSource {
 public:
  std::deque<uint16_t> values;  // given in order; then 0
  uint16_t Next16() override {
    if (values.empty()) return 0;
    const uint16_t v = values.front();
    values.pop_front();
    return v;
  }
};

}  // namespace retracer::testing
