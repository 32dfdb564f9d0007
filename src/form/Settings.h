#pragma once
// The settings store: string values under one key, read and written by name.
//
// Backed by QSettings in INI format: organisation "GSM", application "KT-SETUPER", so the values live in
// ~/.config/GSM/KT-SETUPER.ini under the same names the program has always used ("comport",
// "Language", ...). Every value is a string; a missing value reads as the empty string. A value that
// cannot be written is silently not stored.

#include <QString>
#include <memory>

class QSettings;

namespace kt {

class SettingsStore {
public:
    // The user's settings file of the program.
    SettingsStore();
    // A settings file of its own (command line --settings, tests).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString read(const QString& name) const;
    void write(const QString& name, const QString& value);
    void remove(const QString& name);
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

// The folder of the program's own files (sound slots, base.wav, contact.txt, specfunc.txt):
// $XDG_DATA_HOME/KT-SETUPER, created when missing. Used when no --start-dir is given.
QString defaultStartDir();

} // namespace kt
