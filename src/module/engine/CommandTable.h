#pragma once
// The command table: for each command code, its engine step and its reply handling.
//
// Each subsystem file registers its own codes (configuration transfer, version and clock, status
// polling; later maintenance, firmware, voice and event log), so a command is found next to the data
// it serves. registerAllCommands lists the subsystems; a new subsystem adds one line there.

#include <QHash>
#include <functional>

namespace kt {

class Engine;

struct CommandEntry {
    // One engine step: builds and sends the frame of the command (after the step prologue).
    std::function<void(Engine&)> step;
    // The receive handler's part for this command: checks the bytes in rxBuffer and advances.
    // Commands without one get the reply-frame default (a good frame is dropped).
    std::function<void(Engine&)> reply;
};

class CommandTable {
public:
    void add(int code, CommandEntry entry) { m_entries.insert(code, std::move(entry)); }
    const CommandEntry* find(int code) const {
        auto it = m_entries.constFind(code);
        return it == m_entries.constEnd() ? nullptr : &it.value();
    }
    bool contains(int code) const { return m_entries.contains(code); }

private:
    QHash<int, CommandEntry> m_entries;
};

// The subsystems' registration functions.
void registerConfigTransferCommands(CommandTable& table); // 98, 100, 101, 102, 104, 110-114
void registerVersionClockCommands(CommandTable& table);   // 99, 210
void registerStatusCommands(CommandTable& table);         // 5
void registerWriteVerifyCommands(CommandTable& table);    // 140, 141: read-back after a write
void registerVoiceCommands(CommandTable& table);          // 0 (late block answers), 1000, 1001
void registerFirmwareCommands(CommandTable& table);       // 1099-1102
void registerEventLogCommands(CommandTable& table);       // 499-501, 510, 1110, 1111
void registerMonitorCommands(CommandTable& table);        // 80, 82
void registerMaintenanceCommands(CommandTable& table);    // 10-81, 115-130, 190-326, 100000
void registerLiveTransferCommands(CommandTable& table);   // 150-152: pages or bytes of a live change

inline void registerAllCommands(CommandTable& table) {
    registerConfigTransferCommands(table);
    registerVersionClockCommands(table);
    registerStatusCommands(table);
    registerWriteVerifyCommands(table);
    registerVoiceCommands(table);
    registerFirmwareCommands(table);
    registerEventLogCommands(table);
    registerMaintenanceCommands(table);
    registerMonitorCommands(table);
    registerLiveTransferCommands(table);
}

} // namespace kt
