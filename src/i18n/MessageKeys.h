/*
 * Keeps the list of message keys in two X-macros, the keys of the language tables and the keys
 * this program adds. Expanding the lists gives one char-array constant per key and two pointer
 * arrays. A consteval constructor checks each key literal against the full array while compiling.
 * Lookups then pass a MessageKey together with the Hungarian fallback text through a MessageLookup
 * function.
 */
#pragma once
// The one list of message table keys the program reads. Every lookup names its key as a string
// literal, and that literal is checked against this list while compiling (MessageKey), so a key the
// tables do not have cannot slip in; the i18n tests compare the list with the Hungarian table both ways.
//
// Adding a message: add its key here, and a line to the [messages] section of all nine tables.

#include <QString>
#include <cstddef>
#include <functional>

// clang-format off
// The message table every language table carries (some languages leave gaps).
#define KT_TABLE_MESSAGE_KEYS(X) \
    X(msgPinError) \
    X(msgModuleFirmwareVersion) \
    X(msgInvalidPin) \
    X(msgSecurityCodeMismatch) \
    X(msgConfirmRestart) \
    X(msgGsmProgramStop) \
    X(msgGsmRoute) \
    X(msgPhonebookReading) \
    X(msgPhonebookReadDone) \
    X(msgPinOffInProgress) \
    X(msgPinOffFailed) \
    X(msgPhonebookWriteDone) \
    X(msgPhonebookWriting) \
    X(msgGsmModemOk) \
    X(msgPinOk) \
    X(msgPinOff) \
    X(msgGsmTime) \
    X(msgGsmModemMode) \
    X(msgReadAllDone) \
    X(msgClockSyncInProgress) \
    X(msgClockSyncDone) \
    X(msgSendDone) \
    X(msgRegOk) \
    X(msgReadAllInProgress) \
    X(msgSendAllInProgress) \
    X(msgPinOffCaption) \
    X(msgEnterSimPin) \
    X(msgGsmErrorNone) \
    X(msgGsmErrorModemConfig) \
    X(msgGsmErrorNoModule) \
    X(msgGsmErrorNoSim) \
    X(msgGsmErrorSimLocked) \
    X(msgGsmErrorModemMode) \
    X(msgNetNotRegistered) \
    X(msgNetHome) \
    X(msgNetNotRegisteredWasRoaming) \
    X(msgNetRoaming) \
    X(msgDataCallCaption) \
    X(msgCallNumberPrompt) \
    X(msgVoiceCallCaption) \
    X(msgEnterSmsNumber) \
    X(msgGsmCheck) \
    X(msgTestSmsText) \
    X(msgTestSmsSending) \
    X(msgConfirmQuitBusy) \
    X(msgNoAccents) \
    X(msgCustomerPrefix) \
    X(msgCallIdentified) \
    X(msgCallRejected) \
    X(msgGsmLost) \
    X(msgGsmLogged) \
    X(msgNotConnected) \
    X(msgConnected) \
    X(msgRoaming) \
    X(msgImeiPrefix) \
    X(msgClose) \
    X(msgOpen) \
    X(msgPhoneNumberHeader) \
    X(msgNameHeader) \
    X(msgConfirmAssignAll) \
    X(msgConfirmExit) \
    X(msgConfirmSend) \
    X(msgMonitorFileName) \
    X(msgEnterImei) \
    X(msgInvalidImei) \
    X(msgSendFailed) \
    X(msgErrorDescriptionCaption) \
    X(msgDescribeError) \
    X(msgLogColEvent) \
    X(msgLogColDate) \
    X(msgLogColSignal) \
    X(msgLogColNetwork) \
    X(msgLogColNote) \
    X(msgLogCsvHeader)

// The texts this program adds beyond that table; every language has them all.
#define KT_OWN_MESSAGE_KEYS(X) \
    X(msgArchiveTitle) \
    X(msgArchiveCustomer) \
    X(msgArchiveDate) \
    X(msgArchiveProduct) \
    X(msgArchiveDirection) \
    X(msgArchiveOpen) \
    X(msgArchiveWrite) \
    X(msgArchiveRead) \
    X(msgArchiveFailed) \
    X(msgArchiveOpened) \
    X(msgCompareTitle) \
    X(msgCompareScreen) \
    X(msgCompareFile) \
    X(msgVerifyTitle) \
    X(msgVerifySent) \
    X(msgVerifyStored) \
    X(msgDiffPage) \
    X(msgDiffSetting) \
    X(msgDiffNone) \
    X(msgDiffCount) \
    X(msgVerifyRunning) \
    X(msgVerifyDone) \
    X(msgVerifyFailed) \
    X(msgBadTransfer) \
    X(msgBadFormat) \
    X(msgWavUploadError) \
    X(msgCommError) \
    X(msgPortLost) \
    X(msgSendContactId) \
    X(msgBadOldPcCode) \
    X(msgBalanceWaiting) \
    X(msgBalanceDone) \
    X(msgSmsCentreRunning) \
    X(msgSmsCentreDone) \
    X(msgTestSend) \
    X(msgNoPhoneNumber) \
    X(msgEventLogErased) \
    X(msgConfirmEventDelete) \
    X(msgCliBadLanguage) \
    X(msgCliBadTimeout) \
    X(msgCliUnknownCommand) \
    X(msgCliNoModule) \
    X(msgCliNoVersion) \
    X(msgNoAudioOutput) \
    X(msgFileNotFound) \
    X(msgNoAudioInput) \
    X(msgRecordFormat) \
    X(msgRecordFailed) \
    X(msgCliRecords) \
    X(msgCliSamples) \
    X(msgCliLogStopped) \
    X(msgCliHistoryStopped) \
    X(msgCliEraseNoAck) \
    X(msgCliNoStatus) \
    X(msgCliMonitoring) \
    X(msgCliMonitorOffNoAck) \
    X(msgCliMonitorOnNoAck) \
    X(msgCliDocAProcess) \
    X(msgCliDocRuleMissing) \
    X(msgCliDocRuleNotApplied) \
    X(msgCliDocRuleLocalOnly) \
    X(msgCliDocRuleNoDriver) \
    X(msgCliDocUnknown) \
    X(msgCliDocUser) \
    X(msgCliDocOwned) \
    X(msgCliDocOwnerOnly) \
    X(msgCliDocChmodFix) \
    X(msgCliDocAddedLater) \
    X(msgCliDocNewgrpFix) \
    X(msgCliDocNotInGroup) \
    X(msgCliDocUsermodFix) \
    X(msgCliDocCannotExamine) \
    X(msgCliDocInUse) \
    X(msgCliDocKillFix) \
    X(msgCliDocModemManager) \
    X(msgCliDocBrltty) \
    X(msgCliDocNoAdapter) \
    X(msgCliDocDmesgFix) \
    X(msgCliDocMmRunning) \
    X(msgCliDocRuleKeepsOff) \
    X(msgCliDocRuleNotInstalled) \
    X(msgCliDocOtherUsers) \
    X(msgCliDocProblem) \
    X(msgCliDocWarning) \
    X(msgCliDocFix) \
    X(msgCliDocUsable) \
    X(msgCliDocNote) \
    X(msgCliUsage) \
    X(msgCliUnexpectedArg) \
    X(msgCliUnknownOption) \
    X(msgCliBadOptionValue) \
    X(msgCliNeedsValue) \
    X(msgCliOutputNameNeeded) \
    X(msgCliInterrupted) \
    X(msgCliInterruptedAt) \
    X(msgCliNoAnswer) \
    X(msgCliCommandNoAnswer) \
    X(msgCliCommandFailed) \
    X(msgCliStoppedAnswering) \
    X(msgCliVerifyStoredElse) \
    X(msgCliAssignmentNeeded) \
    X(msgCliDecodedAs) \
    X(msgCliPhoneMask) \
    X(msgCliSettingDisabled) \
    X(msgCliItemDisabled) \
    X(msgCliNeedsProduct) \
    X(msgCliNeedsFirmware) \
    X(msgCliNoSuchSetting) \
    X(msgCliSettingNotHeld) \
    X(msgCliWouldHold) \
    X(msgCliArchived) \
    X(msgCliNotArchived) \
    X(msgCliGsmProgramNoStop) \
    X(msgCliChipNoAnswer) \
    X(msgCliChipRefused) \
    X(msgCliModuleGone) \
    X(msgCliOutputNumber) \
    X(msgCliEntryNumber) \
    X(msgCliNotPhoneNumber) \
    X(msgCliDataOrVoice) \
    X(msgCliCodeTooLong) \
    X(msgCliNoAudio) \
    X(msgCliVoiceSlot) \
    X(msgCliVoiceInterrupted) \
    X(msgCliBlocksAcked) \
    X(msgCliMenuCannotSend) \
    X(msgCliNoProcessorId) \
    X(msgCliFaultFirmware) \
    X(msgCliFirmwareOlder) \
    X(msgCliFirmwareInterrupted) \
    X(msgCliFirmwareDone) \
    X(msgCliBadProduct) \
    X(msgCliNoSuchFile) \
    X(msgCliNotAFile) \
    X(msgCliNotWholeConfig) \
    X(msgCliIsFolder) \
    X(msgCliNoFolder) \
    X(msgCliFolderReadOnly) \
    X(msgCliFileReadOnly) \
    X(msgCliNotWav) \
    X(msgCliWavFormat) \
    X(msgCliWavTag) \
    X(msgCliNoFmtChunk) \
    X(msgCliNoDataChunk) \
    X(msgCliVoiceFilesAre) \
    X(msgCliBadFirmware) \
    X(msgCliNewNeedsProduct) \
    X(msgCliPortName) \
    X(msgCliDoctorHint) \
    X(msgCliUnknownProduct) \
    X(msgCliNoModuleWithin) \
    X(msgCliNoSuchUser) \
    X(msgCliNoAdapter) \
    X(msgCliUnusable) \
    X(msgCliEraseConfirm) \
    X(msgCliTitle) \
    X(msgCliCommands) \
    X(msgCliOptPort) \
    X(msgCliOptTimeout) \
    X(msgCliOptSettings) \
    X(msgCliOptStartDir) \
    X(msgCliOptLang) \
    X(msgCliOptCommand) \
    X(msgCliAboutRead) \
    X(msgCliAboutWrite) \
    X(msgCliAboutVersion) \
    X(msgCliAboutClock) \
    X(msgCliAboutShow) \
    X(msgCliAboutNew) \
    X(msgCliAboutIdentify) \
    X(msgCliAboutDoctor) \
    X(msgCliAboutLog) \
    X(msgCliAboutHistory) \
    X(msgCliAboutEraseLog) \
    X(msgCliAboutStatus) \
    X(msgCliAboutMonitor) \
    X(msgCliAboutArchive) \
    X(msgCliAboutDiff) \
    X(msgCliAboutSet) \
    X(msgCliAboutGsmInfo) \
    X(msgCliAboutImei) \
    X(msgCliAboutRestart) \
    X(msgCliAboutResetGsm) \
    X(msgCliAboutHeartbeat) \
    X(msgCliAboutOutputTest) \
    X(msgCliAboutTestCall) \
    X(msgCliAboutCallTest) \
    X(msgCliAboutSmsTest) \
    X(msgCliAboutSmsCentre) \
    X(msgCliAboutBalance) \
    X(msgCliAboutPinOff) \
    X(msgCliAboutPcCode) \
    X(msgCliAboutPhonebook) \
    X(msgCliAboutOwnList) \
    X(msgCliAboutVoice) \
    X(msgCliAboutFirmware) \
    X(msgArchiveOtherProduct) \
    X(msgAtNumber) \
    X(msgAtNumberRule) \
    X(msgAtRowName) \
    X(msgAtRowNumber) \
    X(msgAtText) \
    X(msgAtTextCharset) \
    X(msgAtTextControl) \
    X(msgAtTextQuote) \
    X(msgFirmwareTooLarge) \
    X(msgReadContactId) \
    X(msgStopFirmwareDownload) \
    X(msgVoiceTooLong) \
    X(msgProvUsage) \
    X(msgProvBadOption) \
    X(msgProvSitesFile) \
    X(msgProvBadRow) \
    X(msgProvNoPorts) \
    X(msgProvOtherProduct) \
    X(msgProvVerifyFailed) \
    X(msgProvInterrupted) \
    X(msgProvNoResult) \
    X(msgProvNoModuleForRow) \
    X(msgProvReportWrite) \
    X(msgProvSummary) \
    X(msgProvPhaseIdentify) \
    X(msgProvPhaseWrite) \
    X(msgProvPhaseVerify) \
    X(msgProvPhaseClock) \
    X(msgProvPhaseImei) \
    X(msgProvPhaseDone) \
    X(msgProvPhaseFailed) \
    X(msgProvPhaseNoModule) \
    X(msgProvPhaseWaiting) \
    X(msgProvBadValue) \
    X(msgProvNoAnswer) \
    X(msgProvNoHeader) \
    X(msgProvUnnamedColumn) \
    X(msgProvDuplicateColumn) \
    X(msgProvFieldCount) \
    X(msgProvAbout) \
    X(msgCliPortTaken) \
    X(msgCliStoppedAt) \
    X(msgCliHalfConfiguration) \
    X(msgCliNothingSaved) \
    X(msgCliPinRefused) \
    X(msgProvNoImei) \
    X(msgProvChanged) \
    X(msgProvHoldsRow) \
    X(msgProvDuplicateSite) \
    X(msgProvDuplicatePort) \
    X(msgCliLineNotQuiet) \
    X(msgCliHelpOptions) \
    X(msgCliHelpCommonOptions) \
    X(msgCliHelpExitCodes) \
    X(msgCliHelpExample) \
    X(msgCliHelpUsageLine) \
    X(msgCliOptHelp) \
    X(msgCliOptVersion) \
    X(msgCliExitOk) \
    X(msgCliExitUsage) \
    X(msgCliExitNoModule) \
    X(msgCliExitBadFile) \
    X(msgCliExitRefused) \
    X(msgCliExitMismatch) \
    X(msgCliExitDiffSame) \
    X(msgCliExitDiffDifferent) \
    X(msgCliExitDiffTrouble) \
    X(msgCliExitDoctorOk) \
    X(msgCliExitDoctorUnusable) \
    X(msgCliMissingArgument) \
    X(msgCliNoSuchPort) \
    X(msgCliOptTickMs) \
    X(msgCliOptProduct) \
    X(msgCliOptFirmware) \
    X(msgCliOptJson) \
    X(msgCliOptOutput) \
    X(msgCliOptVerify) \
    X(msgCliOptSet) \
    X(msgCliOptLimit) \
    X(msgCliOptYes) \
    X(msgCliOptWatch) \
    X(msgCliOptAt) \
    X(msgCliOptData) \
    X(msgCliOptVoice) \
    X(msgCliOptCode) \
    X(msgCliOptOldCode) \
    X(msgCliOptNewCode) \
    X(msgCliOptForce) \
    X(msgCliOptNoVoiceMenu) \
    X(msgCliOptUser) \
    X(msgCliOptRoot) \
    X(msgCliOptTemplate) \
    X(msgCliOptSites) \
    X(msgCliOptPorts) \
    X(msgCliOptReport) \
    X(msgCliOptProvWatch) \
    X(msgCliYes) \
    X(msgCliNo) \
    X(msgSetOutOfRange) \
    X(msgSetControlCharacter) \
    X(msgSetItemNeeded) \
    X(msgSetNotAnItem) \
    X(msgSetRowsNeeded) \
    X(msgSetRowTexts) \
    X(msgSetNumbersNeeded) \
    X(msgSetTextNeeded) \
    X(msgSetTooLong) \
    X(msgSetBoolNeeded) \
    X(msgSetWholeNumber) \
    X(msgSetBoolsNeeded) \
    X(msgPortNotMapped) \
    X(msgPortNotAName) \
    X(msgPortInUse) \
    X(msgPortNoPermission) \
    X(msgPortNoDevice) \
    X(msgPortSystemError) \
    X(msgPortDeviceLost) \
    X(msgCliOptProvRewrite) \
    X(msgCliOptProvNoImei) \
    X(msgCliOptProvStay) \
    X(msgCliOptRecords) \
    X(msgCliOptNoImei) \
    X(msgRecOutbox) \
    X(msgRecLost) \
    X(msgRecPasswordRefused) \
    X(msgRecBadAddress) \
    X(msgRecUnreachable) \
    X(msgRecNoVersion) \
    X(msgRecNoFolder) \
    X(msgRecImported) \
    X(msgRecSynced) \
    X(msgCliAboutRecords) \
    X(msgLiveReadRunning) \
    X(msgLiveReadDone) \
    X(msgLiveWriteRunning) \
    X(msgLivePagesWritten) \
    X(msgLiveBytesWritten) \
    X(msgLiveNoChanges) \
    X(msgCliAboutGet) \
    X(msgCliAboutChange) \
    X(msgCliNoChange) \
    X(msgCliWouldWrite) \
    X(msgCliWrittenBeforeStop) \
    X(msgCliNothingWritten) \
    X(msgCliClosestNames) \
    X(msgCliOptShowNames) \
    X(msgCliOptNoVerify) \
    X(msgCliOptDryRun) \
    X(msgCliOptRecordsSince)

// The table keys come first, then the program's own. Every array expanded from this macro follows
// that order, and a key placed in both lists would appear twice.
#define KT_MESSAGE_KEYS(X) KT_TABLE_MESSAGE_KEYS(X) KT_OWN_MESSAGE_KEYS(X)
// clang-format on

namespace kt::i18n {

// One constant per key, for code that names a key without looking it up (tests, tables of keys).
namespace msgkey {
// Each constant is a char array spelling its own name, so msgkey::msgOpen holds "msgOpen", 8 chars
// with the terminating NUL. It binds to MessageKey's array constructor just as a literal does.
#define KT_MESSAGE_KEY_CONSTANT(name) inline constexpr char name[] = #name;
// Expands to one inline constexpr definition per key, in list order.
KT_MESSAGE_KEYS(KT_MESSAGE_KEY_CONSTANT)
#undef KT_MESSAGE_KEY_CONSTANT
} // namespace msgkey

// Every key the program reads.
inline constexpr const char* kMessageKeys[] = {
#define KT_MESSAGE_KEY_NAME(name) msgkey::name,
    KT_MESSAGE_KEYS(KT_MESSAGE_KEY_NAME)
#undef KT_MESSAGE_KEY_NAME
};

// The keys this program adds beyond the languages' own message table.
inline constexpr const char* kOwnMessageKeys[] = {
#define KT_MESSAGE_KEY_NAME(name) msgkey::name,
    KT_OWN_MESSAGE_KEYS(KT_MESSAGE_KEY_NAME)
#undef KT_MESSAGE_KEY_NAME
};

// Keys of the Hungarian table that no code reads, each for its reason.
inline constexpr const char* kUnusedMessageKeys[] = {
    "msgUnknownError", // text of the help menu item, which every product keeps hidden
};

// Compile-time string equality. It walks both strings while the chars match and are not NUL, then
// compares the chars where it stopped. For example, "msgOpen" against "msgOpenX" stops at a's NUL
// against 'X' and gives false, so a key never matches a longer key that starts with it.
constexpr bool sameKey(const char* a, const char* b) {
    // Testing only *a for NUL is enough: if b ends first, its NUL differs from *a and the loop
    // stops.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // True only when both strings end at the same place; two empty strings compare equal.
    return *a == *b;
}

// A linear scan over every listed key, evaluated at compile time for each MessageKey built from a
// literal.
constexpr bool isListedMessageKey(const char* key) {
    for (const char* k : kMessageKeys)
        if (sameKey(k, key)) return true;
    return false;
}

// A message key, made only from a literal (or constant) of the list above: anything else does not
// compile.
class MessageKey {
public:
    // Only a char array binds to this reference, so a const char* or a QString value has no
    // conversion to MessageKey. The implicit form lets a call site pass "msgOpen" where a
    // MessageKey is expected.
    template <std::size_t N>
    consteval MessageKey(const char (&key)[N]) : m_key(key) { // NOLINT: implicit on purpose
        // A throw reached during consteval evaluation stops constant evaluation, so an unlisted
        // key is a compile error. The string is only there to show up in the compiler's message.
        if (!isListedMessageKey(key)) throw "message key missing from KT_MESSAGE_KEYS";
    }
    // Gives back the stored pointer itself, the key's spelling, which callers such as Localisation
    // turn into a QString.
    constexpr const char* name() const { return m_key; }

private:
    const char* m_key;
};

} // namespace kt::i18n

namespace kt {
// The message table lookup of the current language: key and Hungarian text in, the text to show out.
// Empty: the Hungarian text.
using MessageLookup = std::function<QString(i18n::MessageKey key, const QString& hungarian)>;
// The text of `key` through `msg`; the Hungarian text when there is no lookup.
inline QString messageText(const MessageLookup& msg, i18n::MessageKey key, const QString& hungarian) {
    // An empty lookup gives the Hungarian text. Otherwise the lookup's result is returned
    // unchanged, even if it is empty.
    return msg ? msg(key, hungarian) : hungarian;
}
} // namespace kt
