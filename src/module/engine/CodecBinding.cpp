// The engine's binding to the configuration image codec. Kept in a file of its own so that the
// engine core links (and is tested) without the codec; the program and the command line call it.
#include "module/config/ImageCodec.h"
#include "module/engine/Engine.h"

namespace kt {

void bindImageCodec(Engine& engine) {
    engine.encodeImage = [](ModuleData& m) { EncodeImage(m); };
    engine.decodeImage = [](ModuleData& m) { DecodeImage(m); };
}

} // namespace kt
