#include "module/config/ModuleData.h"

namespace kt {

void declareEngineControls(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
    });
}

} // namespace kt
