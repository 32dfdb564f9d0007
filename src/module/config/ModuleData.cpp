#include "module/config/ModuleData.h"

namespace kt {

ModuleData::ModuleData() : imageBuffer(kImageSize + 1, '\0') {
    declareModuleWindow(form);
    declareDoorPhoneWindow(dphone);
}

void declareModuleWindow(FormModel& form) {
    declareConfigControls(form);
    declareEngineControls(form);
    declarePageControls(form);
    declareSafetyControls(form);
    declareVoiceControls(form);
    declareCaptionControls(form);
}

void declareDoorPhoneWindow(FormModel& form) {
    declareDoorPhoneControls(form);
}

} // namespace kt
