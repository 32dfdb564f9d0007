#pragma once
// The end of a read-back that found bytes the module stored otherwise: one text and one signal for the
// full write's verify and a live change's read-back.

namespace kt {
class Engine;
// Ends the transfer as failed, naming how many bytes differ (Engine::verifyMismatches), and emits
// Engine::verifyFailed.
void finishVerifyMismatch(Engine& e);
} // namespace kt
