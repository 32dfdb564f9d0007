/*
 * Shows, hides, enables and presets controls from the firmware version and product code in
 * ModuleData. It acts on the module window, the door-phone window's transfer buttons and, when one
 * is given, the status window. The rules run in sequence, so a control matched by several rules
 * keeps the last one's setting. A control that no rule touches keeps the state it had before the
 * call.
 */
#include "module/config/Gating.h"

#include "module/config/ModuleData.h"

#include <initializer_list>

namespace kt {

namespace {

void setVisible(FormModel& f, std::initializer_list<const char*> names, bool visible) {
    for (const char* n : names)
        f.setVisible(n, visible);
}

// Status window indicators named by the gating.
void statusTemperature(FormModel* status, bool visible) {
    // With no status window, the temperature indicators are left alone.
    if (!status) return;
    status->setVisible("Label11", visible);
    status->setVisible("Edit3", visible);
}

} // namespace

void applyFirmwareGating(ModuleData& m, const QString& deviceSetting, FormModel* status) {
    // Writes back into ModuleData, so the substituted 90 also drives every rule below. Example:
    // version 60 with "ALL" becomes 90, while 70 is kept.
    if (m.firmwareVersion < 70 && deviceSetting == QLatin1String("ALL")) m.firmwareVersion = 90;
    const int v = m.firmwareVersion;
    const int p = m.productCode;
    // Codes outside 72-76 are neither basic nor 74, so only the rules that test the version alone
    // apply to them.
    const bool basic = p == 72 || p == 73 || p == 75 || p == 76; // every product but 74
    FormModel& f = m.form;

    // Each call re-enables both transfer buttons on whichever windows have them. ComboBox15 is
    // hidden first and reappears only through the version rule above 72.
    for (FormModel* w : {&m.form, &m.dphone})
        for (const char* b : {"BitBtn1", "BitBtn2"})
            if (w->has(b)) w->setEnabled(b, true);
    f.setVisible("ComboBox15", false);

    // Rows top to bottom; a later row can undo an earlier one.
    if (v > 15) f.setEnabled("Hibakeress1", true); // "Monitor"
    if (v > 18) f.setVisible("CheckEgyeb4", true);
    if (v > 19) f.setVisible("CheckEgyeb5", true);
    if (v > 22) f.setVisible("CheckEgyeb6", true);
    if (v > 69) f.setVisible("Naplkiolvassa1", true);        // "Naplo kiolvasása"
    if (v > 72) setVisible(f, {"rer1", "ComboBox15"}, true); // "Térerő"
    if (v < 73) f.setVisible("CheckBox12", false);
    if (v < 74) // "Távfelügyelet" tab and the "Távfelügyelet értesítés" boxes
        setVisible(f, {"TabSheet15", "best15", "best25", "best35", "best45", "best95", "best105"}, false);
    if (v < 75) // heartbeat cycle, heartbeat and opening/closing Contact ID
        setVisible(f,
                   {"Label129", "SpinEdit17", "ELETcid", "Label138", "CIDelet", "CheckEgyeb8", "Label109",
                    "CIDnyit"},
                   false);
    if (v < 78) statusTemperature(status, false);
    if (v > 67) f.setVisible("FirmwareDownload1", true);
    // Product 73 hides ComboBox15 and CheckEgyeb6 again after the version rules showed them, and
    // resets both channel type lists to index 0.
    if (p == 73) {
        setVisible(f, {"CheckEgyeb3", "CheckEgyeb6", "ComboBox15"}, false);
        f.setIndex("ComboBox3", 0);
        f.setIndex("ComboBox4", 0);
        if (status) setVisible(*status, {"Image2", "image1024"}, false); // outputs 2..4
    }
    if (v < 88) setVisible(f, {"TabSheet42", "checkegyeb2_4", "checkegyeb2_5"}, false);
    if (basic && v < 82) f.setVisible("TabSheet24", false); // "Nyitás/zárás"
    if (basic && v < 83)
        setVisible(f, {"CheckEgyeb2_0", "SpinEdit19", "SpinEdit20", "AUTOOPEN", "AUTOCLOSE"}, false);
    if (basic && v < 84) f.setVisible("TabSheet39", false); // "Saját memóriás"
    if (basic && v < 87) // DTMF acknowledgement, control rights, OUT3, OUT4
        setVisible(f,
                   {"checkegyeb2_3", "best17", "best27", "best37", "best47", "best97", "best107", "Panel9",
                    "TabSheet32", "TabSheet33"},
                   false);
    if (basic && v < 78) // "Híváskor nem kell felvenni!" and "Anti-Jammer"
        setVisible(f, {"best16", "best26", "best36", "best46", "best96", "best106", "TabSheet23"}, false);
    if (basic && v > 80) {
        setVisible(f, {"TabSheet20", "CheckBox15"}, true);
        setVisible(f, {"CheckBox16", "RadioGroup1"}, false);
    }
    if (basic && v < 82) setVisible(f, {"ComboBox20", "Label175"}, false); // power alarm voltage
    // Runs after the v < 78 rule, so for product 74 at version 77 the status window's temperature
    // indicators end up shown.
    if (p == 74 && v > 76) {
        f.setVisible("TabSheet20", true);
        statusTemperature(status, true);
    }
    // Below version 80 the two monitoring number fields are disabled and emptied, so the encoder's
    // Plain16 rows then store an empty text for them.
    if (p == 74 && v < 80) {
        for (const char* n : {"TAV1", "TAV2"}) {
            f.setEnabled(n, false);
            f.setText(n, QString());
        }
    }
    // For product 74 these controls stay hidden up to version 80, while the basic products show
    // them from version 78.
    if (p == 74 && v < 81)
        setVisible(f, {"best16", "best26", "best36", "best46", "best96", "best106", "TabSheet23"}, false);
    if (p == 74 && v < 84) setVisible(f, {"CheckEgyeb2_1", "CheckBox18"}, false);
    if (p == 74 && v > 83) f.setVisible("TabSheet24", false);
    if (p == 74 && v < 85) f.setVisible("TabSheet39", false);
    // Every call from version 85 on product 74 resets these two spin edits to 15 and 20, replacing
    // what they held.
    if (p == 74 && v > 84) {
        f.setValue("SpinEdit11", 15);
        f.setValue("SpinEdit12", 20);
    }
    // Placed last, so below version 18 the temperature page and indicators end up hidden whatever
    // the rules above set.
    if (v < 18) {
        f.setVisible("TabSheet16", false); // "Hőméséklet"
        statusTemperature(status, false);
    }
}

} // namespace kt
