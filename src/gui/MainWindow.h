#pragma once
// The main window TForm1: the launcher's controls as widgets, bound to its form model by object name.
// It holds no logic: clicks and choices go to the model, where the Launcher handles them.

#include "app/Launcher.h"

#include <QWidget>

class QLabel;

namespace kt::gui {

class FormBinder;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Launcher& launcher, QWidget* parent = nullptr);

    Launcher& launcher() { return m_launcher; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* make(const QString& name, QWidget* parent);

    Launcher& m_launcher;
    FormBinder* m_binder = nullptr;
    bool m_activated = false;
};

// A stand-in for a product window that is not built yet: shows the product it was opened for.
class ProductWindow : public QWidget {
    Q_OBJECT
public:
    ProductWindow(const QString& windowName, QWidget* parent = nullptr);
    void open(const HandOver& info);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_product;
    QLabel* m_details;
};

} // namespace kt::gui
