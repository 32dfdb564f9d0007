#pragma once
// The module window's small side windows: window size TQ7Form7, contact TQ7Form8 and wiring diagram
// TQ7Form4, and the screen scale that the status, monitor and event log windows apply once per run.

#include "form/FormModel.h"

#include <QObject>
#include <optional>

namespace kt {

class SettingsStore;

// The scale of the side windows for the "monitor" value: "0" 1/2, "1" 2/3, "3" 4/3, "4" 5/3; "2", an
// empty or unknown value leaves the windows as they are (std::nullopt).
struct SideScale {
    int numerator = 1;
    int denominator = 1;
};
std::optional<SideScale> sideWindowScale(const QString& monitor);

// TQ7Form7 ("Képernyőfelbontás").
class WindowSizeWindow : public QObject {
    Q_OBJECT
public:
    explicit WindowSizeWindow(SettingsStore& settings, QObject* parent = nullptr);
    FormModel& form() { return m_form; }
    // Activation: "monitor" (written as "1" when missing) selects the item.
    void activate();
    // "Beállít" (Button1): stores the selected index and closes.
    void apply();

signals:
    void closeRequested();

private:
    SettingsStore& m_settings;
    FormModel m_form{"TQ7Form7"};
};

// TQ7Form8 ("Kapcsolat").
class ContactWindow : public QObject {
    Q_OBJECT
public:
    explicit ContactWindow(QObject* parent = nullptr);
    FormModel& form() { return m_form; }
    // Activation: the built-in dealer text, replaced by the lines of "contact.txt" in `startDir` when
    // that file can be read.
    void activate(const QString& startDir);
    // The dealer contact text the program carries (empty unless configured).
    QString builtInText;

signals:
    void closeRequested();

private:
    FormModel m_form{"TQ7Form8"};
};

// TQ7Form4 ("Bekötési rajz").
class WiringWindow : public QObject {
    Q_OBJECT
public:
    explicit WiringWindow(QObject* parent = nullptr);
    FormModel& form() { return m_form; }
    // The module window's activation chooses the diagram by product: the second one for 73, none for
    // 74, the first for the others. `menuCaption` is the window's and its tab's caption.
    void choose(int productCode, const QString& menuCaption);
    // The resource of the chosen diagram ("" = none).
    QString diagram() const { return m_form.text("Image1"); }
    static QString diagramFor(int productCode);
    // The chosen diagram's picture with its labels in the current language: each design text of the
    // drawings is the caption of one of the window's label controls (empty when there is no diagram).
    QByteArray localisedDiagram() const;

signals:
    void closeRequested();

private:
    FormModel m_form{"TQ7Form4"};
};

} // namespace kt
