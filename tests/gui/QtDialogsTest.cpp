// The Qt answers to the core's dialogs: the user's button or typed text comes back as the answer.
#include "gui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kt::gui;

namespace {

// Runs `act` on the modal dialog of type T as soon as it is open.
template <typename T> void whenOpen(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Look through every top-level window: another window may hold the activation.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<T*>(w);
            if (!d || !d->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            act(d);
            return;
        }
    });
    timer->start();
}

} // namespace

TEST(QtDialogs, QuestionsAndInputBoxesReturnTheUsersAnswer) {
    QtDialogs dialogs;
    for (const auto& [button, answer] :
         {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        whenOpen<QMessageBox>([b = button](QMessageBox* box) { box->button(b)->click(); });
        EXPECT_EQ(dialogs.question("Biztosan ki akar lépni?"), answer);
    }
    whenOpen<QInputDialog>([](QInputDialog* d) {
        d->setTextValue("+36301234567");
        d->accept();
    });
    EXPECT_EQ(dialogs.inputBox("Hanghívás", "Kérjük adja meg a telefonszámot", ""), QString("+36301234567"));
    whenOpen<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(dialogs.inputBox("Hanghívás", "Kérjük adja meg a telefonszámot", ""), std::nullopt);
}

TEST(QtDialogs, SaveDialogAddsTheDefaultExtensionAndKeepsTheFilter) {
    QTemporaryDir dir;
    QtDialogs dialogs;
    dialogs.directory = dir.path();
    whenOpen<QFileDialog>([](QFileDialog* d) {
        d->selectNameFilter("SIM nevek (*.sim)");
        d->selectFile("ugyfel");
        QMetaObject::invokeMethod(d, "accept");
    });
    const QString path = dialogs.saveFileName(".csv (Excel) (*.csv);;SIM nevek (*.sim)", "csv");
    EXPECT_EQ(path, dir.filePath("ugyfel.csv"));
    EXPECT_EQ(dialogs.selectedFilter(), "SIM nevek (*.sim)");
    whenOpen<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(dialogs.openFileName("Save File (*.dat)", "dat"), "");
}
