/*
 * Blocks until the device's output queue is empty, retrying tcdrain() when interrupted by a
 * signal.
 */
#include "link/LineDrain.h"

#include <cerrno>
#include <termios.h>

namespace kt {

void drainOutput(int handle) {
    if (handle < 0) return;
    while (::tcdrain(handle) != 0 && errno == EINTR) {
    }
}

} // namespace kt
