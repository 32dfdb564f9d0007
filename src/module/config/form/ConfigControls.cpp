#include "module/config/ModuleData.h"

namespace kt {

void declareConfigControls(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
    });
}

} // namespace kt
