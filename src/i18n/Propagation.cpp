// Text propagation: controls that repeat on several pages or windows get their text once from the
// tables, on a master, and the propagation copies the master's current text (or list items) to the
// others. Copies a window's model does not have are skipped. Also the language-dependent visibility.
#include "form/FormModel.h"
#include "i18n/Localisation.h"

#include <algorithm>

namespace kt::i18n {

namespace {

const QString kModule = QStringLiteral("TQ7Form1");

struct Target {
    QString window;
    QString control;
};

// The models of a window; the module window first ("TQ7Form1" masters).
QList<FormModel*> models(const QString& window) {
    return FormModel::liveModels(window);
}

QString masterCaption(const QString& window, const QString& name) {
    for (FormModel* m : models(window))
        if (m->has(name)) return m->caption(name);
    return {};
}

void setCaption(const Target& t, const QString& text) {
    for (FormModel* m : models(t.window))
        if (m->has(t.control)) m->setCaption(t.control, text);
}

void copyCaption(const QString& master, const QList<Target>& copies, const QString& suffix = {}) {
    const QString text = masterCaption(kModule, master);
    if (text.isEmpty()) return;
    for (const Target& t : copies)
        setCaption(t, text + suffix);
}

QList<Target> inModule(const QStringList& names) {
    QList<Target> out;
    for (const QString& n : names)
        out.append({kModule, n});
    return out;
}

// Items 0 .. count-1 of a master list into its copies (each copy keeps its length).
void copyItems(const QString& master, const QStringList& copies, int count) {
    for (FormModel* m : models(kModule)) {
        if (!m->has(master)) continue;
        const QStringList items = m->items(master);
        for (const QString& c : copies) {
            if (!m->has(c)) continue;
            const int n =
                std::min<int>({count, static_cast<int>(items.size()), static_cast<int>(m->items(c).size())});
            for (int i = 0; i < n; ++i)
                m->setItem(c, i, items[i]);
        }
    }
}

QStringList numbered(const QString& pattern, std::initializer_list<int> numbers) {
    QStringList out;
    for (int n : numbers)
        out << pattern.arg(n);
    return out;
}

// Labels of `fields` ("Lbl" + field).
QStringList labelsOf(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields)
        out << QStringLiteral("Lbl") + f;
    return out;
}

} // namespace

void propagateTexts(const QHash<QString, QString>& messages, const QStringList& openTexts,
                    const QStringList& closeTexts) {
    // Lists of the alarm sources, rest states and outputs.
    copyItems("ComboBox1", numbered("ComboBox%1", {2, 3, 4, 5, 6, 9, 10, 13}), 6);
    copyItems("BE1inv", numbered("BE%1inv", {2, 3, 4, 9}), 2);
    copyItems("ComboKi1", numbered("ComboKi%1", {2, 3, 4}), 3);

    // Input 1 page labels and options into the other alarm source pages.
    copyCaption("Label13", inModule(labelsOf(numbered("ComboBox%1", {2, 3, 4, 9, 10, 13, 5, 6}))));
    copyCaption("Label14", inModule(labelsOf(QStringList{"riasztas2", "riasztas3", "riasztas4", "riasztas9",
                                                         "riasztas10", "riasztas11", "riasztas5", "riasztas6",
                                                         "riasztas15", "Edit17", "Edit18"})));
    copyCaption("Label10",
                inModule(labelsOf(numbered("SMSst%1", {2, 3, 4, 9, 10, 11, 13, 5, 6, 15, 16, 17, 7}))));
    copyCaption("Label12", inModule(labelsOf(numbered("VOICEst%1", {2, 3, 4, 9, 10, 13, 5, 6, 15}))));
    const QList<std::pair<QString, QStringList>> options{
        {"best11", {"best21", "best31", "best41", "best91", "best101", "BEst51", "BEst61", "best131"}},
        {"best13", {"best23", "best33", "best43", "best93", "best103", "best153"}},
        {"best14", {"best24", "best34", "best44", "best94", "best104"}},
        {"best15", {"best25", "best35", "best45", "best95", "best105", "best155"}},
        {"best16", {"best26", "best36", "best46", "best96", "best106"}},
        {"best17", {"best27", "best37", "best47", "best97", "best107"}},
    };
    for (const auto& [master, copies] : options)
        copyCaption(master, inModule(copies));

    // Frames and labels of the settings pages that repeat the input 1 page's.
    copyCaption("GrpTabSheet2_1", inModule({"GrpTabSheet3_1", "GrpTabSheet4_1", "GrpTabSheet5_1"}));
    copyCaption("GrpTabSheet2_2",
                inModule(numbered("GrpTabSheet%1_2", {3, 4, 5, 11, 12, 13, 16, 18, 19, 23})));
    copyCaption("GrpTabSheet2_3", inModule(numbered("GrpTabSheet%1_3", {3, 4, 5, 11, 12})));
    copyCaption("LblCIDbe1", inModule(labelsOf({"CIDbe2", "CIDbe3", "CIDbe4", "CIDtap"})));
    copyCaption("LblZONAbe1", inModule(labelsOf({"ZONAbe2", "ZONAbe3", "ZONAbe4", "ZONAtamper", "ZONAtap"})));
    copyCaption("TAVbe1", inModule({"TAVbe2", "TAVbe3", "TAVbe4"}));
    copyCaption("LblCheckBox13", inModule(labelsOf({"CheckBox5", "CheckBox6"})));
    copyCaption("MediaPlayer1", inModule(numbered("MediaPlayer%1", {2, 3, 4, 5, 6, 7})));
    copyCaption("GrpTabSheet30_1", inModule(numbered("GrpTabSheet%1_1", {31, 32, 33})));
    copyCaption("GrpTabSheet30_2", inModule(numbered("GrpTabSheet%1_2", {31, 32, 33})));
    for (const QString& server : {QStringLiteral("28"), QStringLiteral("29"), QStringLiteral("35")}) {
        copyCaption("GrpTabSheet27_1", inModule({"GrpTabSheet" + server + "_1"}));
        copyCaption("GrpTabSheet27_2", inModule({"GrpTabSheet" + server + "_2"}));
    }
    copyCaption("CheckEgyeb2", {{"TDPhone1", "CheckEgyeb2"}});

    // Output 1 options and labels into outputs 2 to 4 and the door-phone window.
    for (const char* option : {"CheckBox1KI", "CheckBox2KI", "CheckBox3KI"}) {
        const QString o = QString::fromLatin1(option);
        QList<Target> copies = inModule({o + "2", o + "3", o + "4"});
        copies.append({{"TDPhone1", o + "1"}, {"TDPhone1", o + "2"}});
        copyCaption(o + "1", copies);
    }
    copyCaption("Label34", inModule(labelsOf({"ComboKi2", "ComboKi3", "ComboKi4"})));
    copyCaption("Label36", inModule(labelsOf({"SpinKI2", "SpinKI3", "SpinKI4"})));

    // Upload and test buttons, the expansion note.
    copyCaption("BitBtn9",
                inModule({"BitBtn10", "BitBtn11", "BitBtn12", "BitBtn13", "BitBtn14", "BitBtn15"}));
    copyCaption("Button25", inModule({"Button26", "Button27", "Button28", "Button35"}));
    copyCaption("Label96", inModule({"Label98"}));

    // Server 1 labels into servers 2 to 4.
    const QList<std::pair<QString, QString>> server{
        {"Label112", "USER"},     {"Label116", "PASS"},       {"Label126", "IPCIM"},  {"Label157", "PROT"},
        {"Label124", "KULCS"},    {"LblAPNNAME1", "APNNAME"}, {"LblDNS1_1", "DNS1_"}, {"LblDNS2_1", "DNS2_"},
        {"LblIPPORT1", "IPPORT"}, {"LblUDPTCP1", "UDPTCP"}};
    for (const auto& [master, field] : server)
        copyCaption(master, inModule(labelsOf({field + "2", field + "3", field + "4"})));

    // Tab captions of inputs 1 to 4 into the voice slot labels, with ":".
    for (int n = 1; n <= 4; ++n)
        copyCaption(QStringLiteral("TabSheet%1").arg(n + 1),
                    inModule({QStringLiteral("Label%1").arg(91 + n)}), QStringLiteral(":"));

    // The exit button into every window's exit button and the exit menu item.
    copyCaption("BitBtn3", {{kModule, "Kilps1"},
                            {"TForm1", "Button3"},
                            {"TQ7Form2", "BitBtn3"},
                            {"TQ7Form3", "BitBtn1"},
                            {"TQ7Form4", "BitBtn3"},
                            {"Tq7Form5", "BitBtn3"},
                            {"TQ7Form6", "BitBtn3"},
                            {"TQ7Form9", "BitBtn3"},
                            {"TQ7Form10", "BitBtn3"},
                            {"TSMSk", "Button5"},
                            {"TMESS1", "BitBtn3"},
                            {"TDPhone1", "BitBtn3"}});

    // Menu items and transfer buttons into the wiring, maintenance and door-phone windows.
    const QString wiring = masterCaption(kModule, "Bektsirajz1");
    if (!wiring.isEmpty()) {
        for (FormModel* m : models("TQ7Form4")) {
            m->setWindowCaption(wiring);
            if (m->has("TabSheet1")) m->setCaption("TabSheet1", wiring);
        }
    }
    copyCaption("rer1", {{"TQ7Form6", "Label1"}, {"TDPhone1", "Button4"}});
    copyCaption("Modulllapotmegjelentse1", {{"TDPhone1", "Button2"}});
    copyCaption("Naplkiolvassa1", {{"TDPhone1", "Button3"}, {"Tq7Form5", "Label1"}});
    copyCaption("FirmwareDownload1", {{"TDPhone1", "Eszkzprogramfrisstse1"}});
    copyCaption("BitBtn1", {{"TDPhone1", "BitBtn1"}});
    copyCaption("BitBtn2", {{"TDPhone1", "BitBtn2"}});
    copyCaption("BitBtn4", {{"TDPhone1", "BitBtn4"}});

    // The status window's on/off labels follow its first pair.
    for (FormModel* m : models("TQ7Form2")) {
        for (const char* prefix : {"LABKI", "LABBE"}) {
            const QString master = QString::fromLatin1(prefix) + "11";
            if (!m->has(master)) continue;
            const QString text = m->caption(master);
            for (const QString& n : m->names())
                if (n.startsWith(QLatin1String(prefix)) && n != master) m->setCaption(n, text);
        }
    }

    // Message table texts: phone book headers, open and close notification texts.
    for (FormModel* m : models(kModule)) {
        const QString number = messages.value("msgPhoneNumberHeader");
        const QString name = messages.value("msgNameHeader");
        if (m->has("StringGrid1") && m->colCount("StringGrid1") >= 3) {
            m->setCell("StringGrid1", 0, 1, number);
            m->setCell("StringGrid1", 0, 2, name);
        }
        if (m->has("StringGrid4") && m->colCount("StringGrid4") >= 2) m->setCell("StringGrid4", 0, 1, number);
        // The notification texts are replaced only while they hold a language's default: a text read
        // from a module or a file stays.
        if (messages.contains("msgOpen") && openTexts.contains(m->text("Edit17")))
            m->setText("Edit17", messages.value("msgOpen"));
        if (messages.contains("msgClose") && closeTexts.contains(m->text("Edit18")))
            m->setText("Edit18", messages.value("msgClose"));
        m->setVisible("TabSheet42", false);
        // The customer label: the prefix of the current language and the customer's name.
        if (messages.contains("msgCustomerPrefix") && m->has("Label120")) {
            const QString customer = m->text("Edit2").trimmed();
            m->setCaption("Label120", customer.isEmpty()
                                          ? messages.value("msgCustomerPrefix")
                                          : messages.value("msgCustomerPrefix") + " " + customer);
        }
    }
}

void applyLanguageVisibility(const QString& code) {
    const bool gsmItems = code == QLatin1String("0") || code == QLatin1String("1");
    for (FormModel* m : models(kModule)) {
        m->setVisible("GSMinformcik1", gsmItems);
        m->setVisible("MonitorAT1", gsmItems);
    }
    for (FormModel* m : models("TSMSk"))
        for (const char* preset : {"Button1", "Button2", "Button3"})
            if (m->has(preset)) m->setVisible(preset, code == QLatin1String("0"));
}

} // namespace kt::i18n
