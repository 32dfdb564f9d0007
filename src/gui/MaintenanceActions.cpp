// The maintenance menu items and page buttons of the module window ("Karbantartás", "GSM", the
// developer menu and the buttons of the SIM, own-memory, output and heartbeat pages), and the three
// maintenance side windows they open. The status and monitor windows and "Event DELETE" are not here.
#include "form/Settings.h"
#include "gui/MaintenanceViews.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/QtDialogs.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"
#include "windows/MaintenanceWindows.h"

#include <memory>

namespace kt::gui {

namespace {

// Owns the logic objects for as long as the module window lives.
struct MaintenanceParts : QObject {
    MaintenanceParts(ModuleWindowHost& host, QObject* parent)
        : QObject(parent), actions(host.engine(), host.dialogs()), gsmInfo(host.engine()),
          smsCentre(host.engine(), host.dialogs(), host.settings()), message(host.engine()) {}
    MaintenanceActions actions;
    GsmInfoWindow gsmInfo;
    SmsCentreWindow smsCentre;
    MessageWindow message;
};

} // namespace

void attachMaintenance(ModuleWindowHost& host) {
    ModuleWindow& w = host.window();
    Engine& e = host.engine();
    auto* parts = new MaintenanceParts(host, &w);
    auto* gsmInfo = new GsmInfoView(parts->gsmInfo, &w);
    auto* smsCentre = new SmsCentreView(parts->smsCentre, &w);
    auto* message = new MessageView(parts->message, &w);
    MaintenanceActions& a = parts->actions;

    w.setAction("jraindts1", [&a] { a.restart(); });
    w.setAction("BitBtn4", [&a] { a.restart(); });
    for (int n = 1; n <= 4; ++n)
        w.setAction(QStringLiteral("Button%1").arg(24 + n), [&e, n] { startOutputTest(e, n); });
    w.setAction("Button35", [&e] { startHeartbeatTest(e); });
    w.setAction("Button36", [&a] { a.testCall(); });
    w.setAction("IMEInumber1", [&e] { startImei(e); });
    w.setAction("ResetGSM1", [&e] { startResetGsm(e); });
    w.setAction("SIMPINkdkikapcsolsa1", [&a] { a.pinOff(); });
    w.setAction("Adathvsellenrzs1", [&a] { a.dataCall(); });
    w.setAction("Voicehvstest1", [&a] { a.voiceCall(); });
    w.setAction("SMStest1", [&a, &w] { a.smsTest(w.data().form.caption("SMStest1")); });
    w.setAction("Krtyaegyenleglekrdezse1", [message] { message->openWindow(); });
    w.setAction("GSMinformcik1", [gsmInfo] { gsmInfo->openWindow(); });
    w.setAction("SMSszervizszmbelltsa1", [smsCentre] { smsCentre->openWindow(); });
    w.setAction("BitBtn5", [&e] { startPhonebookRead(e); });
    w.setAction("BitBtn6", [&e] { startPhonebookWrite(e); });
    w.setAction("BitBtn18", [&e] { startOwnListRead(e); });
    w.setAction("BitBtn19", [&e] { startOwnListWrite(e); });
    w.setAction("Biztonsgibelps1", [&a] { a.pcCode(); });
    w.setAction("PhoneLineRESET1", [&e] { phoneLineReset(e); });
    w.setAction("Read2561", [&e] { read256(e); });
    w.setAction("Send2561", [&e] { startSend256(e); });
}

} // namespace kt::gui
