// The monitor window TQ7Form3: the module's text stream, the AT input and the buttons that clear,
// save and send the text.
#include "form/Settings.h"
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "windows/MonitorWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kt::gui {

SideDialog* createMonitorDialog(MonitorWindow& logic, SettingsStore& settings) {
    FormModel& f = logic.form();
    auto* d = new SideDialog("TQ7Form3", &settings, true);
    d->setWindowTitle(QStringLiteral("Monitor"));
    auto* root = new QVBoxLayout(d);

    // The text grows by appending; the binder would set the whole text again at every chunk.
    auto* text = new QPlainTextEdit(d);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setAccessibleName(QStringLiteral("Monitor"));
    text->setPlainText(logic.text());
    QObject::connect(&logic, &MonitorWindow::appended, text, [text](const QString& chunk) {
        QScrollBar* bar = text->verticalScrollBar();
        const bool atEnd = bar->value() == bar->maximum();
        QTextCursor c(text->document());
        c.movePosition(QTextCursor::End);
        c.insertText(chunk);
        if (atEnd) bar->setValue(bar->maximum());
    });
    QObject::connect(&logic, &MonitorWindow::cleared, text, &QPlainTextEdit::clear);
    root->addWidget(text, 1);

    auto* at = new QHBoxLayout;
    auto* label = qobject_cast<QLabel*>(createWidget(f, "Label1", d));
    auto* edit = qobject_cast<QLineEdit*>(createWidget(f, "Edit1", d));
    label->setBuddy(edit);
    auto* sendAt = qobject_cast<QPushButton*>(createWidget(f, "BitBtn5", d));
    auto* smsEnd = createWidget(f, "BitBtn6", d);
    at->addWidget(label);
    at->addWidget(edit, 1);
    at->addWidget(sendAt);
    at->addWidget(smsEnd);
    // The second clear button of the window: its model shows it, so it takes a place in the layout
    // rather than lying loose over the text at the window's corner. It sits in the AT row, which is
    // empty in monitor mode, so the bottom row keeps its width when the window is scaled down.
    at->addWidget(createWidget(f, "BitBtn3", d), 0, Qt::AlignRight);
    root->addLayout(at);

    auto* buttons = new QHBoxLayout;
    for (const char* name : {"Button1", "BitBtn2", "Button2", "BitBtn4"})
        buttons->addWidget(createWidget(f, name, d));
    buttons->addStretch();
    auto* exit = qobject_cast<QPushButton*>(createWidget(f, "BitBtn1", d));
    buttons->addWidget(exit);
    root->addLayout(buttons);

    // The default button follows the mode: "Send AT" with AT input, else the exit button.
    const auto defaults = [&f, sendAt, exit] {
        const bool atMode = f.text("DefaultButton") == QLatin1String("BitBtn5");
        sendAt->setDefault(atMode);
        exit->setDefault(!atMode);
    };
    defaults();
    QObject::connect(&f, &FormModel::changed, d, [defaults](const QString& n) {
        if (n == "DefaultButton") defaults();
    });
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);
    text->setObjectName("RichEdit1"); // named after binding: the view appends, see above
    QObject::connect(&logic, &MonitorWindow::closeRequested, d, &QDialog::close);
    d->resize(640, 480);
    return d;
}

} // namespace kt::gui
