#include "module/config/ModuleData.h"

namespace kt {

void declareDoorPhoneControls(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
    });
}

} // namespace kt
