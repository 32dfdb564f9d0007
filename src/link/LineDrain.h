#pragma once
// Waiting until every byte written to a serial device has left it, before its line settings change.
// A flushed QSerialPort buffer is only in the system's queue: a rate set now would garble the bytes
// still on their way out.

namespace kt {

// Blocks until the system's output queue of the open device `handle` is empty.
// POSIX: tcdrain(). The counterpart on Windows is FlushFileBuffers() on the port handle.
void drainOutput(int handle);

} // namespace kt
