#pragma once
// Byte encodings shared by every area of the configuration image: fixed text fields with the accent
// mapping, phone number fields, digit nibbles, recipient masks and words. Texts are Unicode in the
// program and Windows-1250 in the image; the conversion happens only here.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <cstdint>

namespace kt {

class FormModel;

// Windows-1250 conversion at the edges (image fields and files). Characters the code page lacks
// become "?".
QByteArray toAnsi(const QString& text);
QString fromAnsi(QByteArrayView bytes);

// Accent mapping of the module's text fields: 0xE1<->0xE0, 0xE9<->0xE8, 0xF3<->0xF2, 0xED<->0xEC.
std::uint8_t accentToModule(std::uint8_t b);
std::uint8_t accentFromModule(std::uint8_t b);

// Fixed text field of `width` bytes: at most `width` characters with the accent mapping, one 0xFF after
// a shorter text (an empty text is a single 0xFF); bytes after the terminator keep their content.
// Returns the number of text bytes written.
int writeTextField(QByteArray& image, int address, const QString& text, int width);
// Reads up to the first 0xFF or `width` bytes and maps the accents back.
QString readTextField(const QByteArray& image, int address, int width);

// Plain field: characters copied unchanged, 0xFF after a text shorter than `width`.
void writePlainField(QByteArray& image, int address, const QString& text, int width);
// Reads up to the first 0xFF (and the first 0x00 when `stopAtZero`) or `width` bytes, no mapping.
QString readPlainField(const QByteArray& image, int address, int width, bool stopAtZero = false);

// Phone number field (16 bytes): digits and "+" as ASCII; the first other character (or the end of
// the text) is stored as 0xFF and ends the field. Decoding is the plain 16-byte read.
void writePhoneField(QByteArray& image, int address, const QString& text);
QString readPhoneField(const QByteArray& image, int address);

// One Contact ID code character as a byte, and back.
std::uint8_t NibbleFromChar(QChar c);
QChar CharFromNibble(std::uint8_t b);
// `count` nibbles from the code's characters; a missing character is stored as 0xFF.
void writeNibbles(QByteArray& image, int address, const QString& code, int count);
QString readNibbles(const QByteArray& image, int address, int count);

// Recipient mask: bit k = item k of a check list.
std::uint8_t maskFromList(const FormModel& form, const QString& list);
void listFromMask(FormModel& form, const QString& list, std::uint8_t mask);

// 16-bit words.
void writeWordHighFirst(QByteArray& image, int address, int value);
int readWordHighFirst(const QByteArray& image, int address);
void writeWordLowFirst(QByteArray& image, int address, int value);
int readWordLowFirst(const QByteArray& image, int address);

inline std::uint8_t byteAt(const QByteArray& image, int address) {
    return static_cast<std::uint8_t>(image[address]);
}
inline void setByteAt(QByteArray& image, int address, int value) {
    image[address] = static_cast<char>(static_cast<std::uint8_t>(value));
}

} // namespace kt
