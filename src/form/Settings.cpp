/*
 * Wraps a QSettings object as a string-only key/value store in INI format. The default constructor
 * opens the user-scope file for organisation "GSM" and application "KT-SETUPER"; the other
 * constructor opens a given path. Writes and removals are flushed to disk at once.
 */
#include "form/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kt {

SettingsStore::SettingsStore()
    : m_settings(
          std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "GSM", "KT-SETUPER")) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::read(const QString& name) const {
    const QVariant v = m_settings->value(name);
    // Only plain strings count; anything else written by hand reads as empty.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void SettingsStore::write(const QString& name, const QString& value) {
    // A read-only or inaccessible file turns the write into a silent no-op.
    if (!m_settings->isWritable()) return;
    m_settings->setValue(name, value);
    // sync() flushes at once, so another store on the same file sees the value.
    m_settings->sync();
}

void SettingsStore::remove(const QString& name) {
    m_settings->remove(name);
    m_settings->sync();
}

QString SettingsStore::fileName() const {
    return m_settings->fileName();
}

QString defaultStartDir() {
    const QString dir =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("KT-SETUPER");
    // mkpath also creates missing parents and succeeds when the folder already exists. Its result
    // is not checked, so the path is returned either way.
    QDir().mkpath(dir);
    return dir;
}

} // namespace kt
