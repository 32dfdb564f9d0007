#pragma once
// Line timing for engine tests that drive the tick by hand: a clock that moves on by a fixed step each
// time the engine reads it, so quiet periods and adaptive waits run out after a few ticks whatever the
// speed of the machine. Tests of the timing itself set their own clock.

#include "module/engine/Engine.h"

#include <memory>

namespace kt::test {

inline void useSteppingLineClock(Engine& e, qint64 stepMs = 10) {
    auto now = std::make_shared<qint64>(0);
    e.lineClockMs = [now, stepMs] { return *now += stepMs; };
}

} // namespace kt::test
