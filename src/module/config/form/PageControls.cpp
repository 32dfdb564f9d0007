#include "module/config/ModuleData.h"

namespace kt {

void declarePageControls(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
    });
}

} // namespace kt
