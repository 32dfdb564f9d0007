/*
 * Builds the shared module state: a zero-filled image one byte larger than kImageSize, and both
 * form models filled with their declared controls.
 */
#include "module/config/ModuleData.h"

namespace kt {

ModuleData::ModuleData() : imageBuffer(kImageSize + 1, '\0') {
    declareModuleWindow(form);
    declareDoorPhoneWindow(dphone);
}

// The area files are declared one after another into the same form, so a name repeated across them
// is refused and listed in duplicateNames().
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
    // The language prompt and the frame of the flat numbers.
    form.declare(std::vector<ControlDesc>{
        {.name = "Label7", .kind = Kind::Label, .caption = "Nyelv (Language):"},
        {.name = "GroupBox1", .kind = Kind::GroupBox, .caption = "Kaputelefon telefonszámok beállítása"},
    });
}

} // namespace kt
