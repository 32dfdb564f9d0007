/*
 * Converts between the program's Unicode texts and the configuration image's bytes. A Windows-1250
 * table built on first use drives both directions. Field writers cut a text to a fixed width and
 * end a shorter one with 0xFF, and the readers stop at that terminator. Text fields also swap four
 * accented bytes on the way in and back on the way out. Phone fields keep only ASCII digits and
 * "+", Contact ID codes travel as one byte per character, and recipient masks and 16-bit words are
 * packed from and into the form's controls.
 */
#include "module/config/Encodings.h"

#include "form/FormModel.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace kt {

namespace {

// The 256 characters of Windows-1250 from Qt's converter, and the way back.
struct CodePage {
    // Decodes all 256 byte values in one pass, so toUnicode[i] is the character of byte i and
    // fromUnicode maps it back; when two bytes decode to the same character, the later byte's
    // insert replaces the earlier one in fromUnicode.
    CodePage() {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QStringDecoder dec("windows-1250");
        const QString chars = dec.decode(all);
        // The size check stops at the decoder's output length; any toUnicode entry past it stays a
        // default-constructed QChar.
        for (int i = 0; i < 256 && i < chars.size(); ++i) {
            toUnicode[static_cast<size_t>(i)] = chars[i];
            fromUnicode.insert(chars[i].unicode(), static_cast<char>(i));
        }
    }
    std::array<QChar, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;
};

// Function-local static: the table is built on the first call only, and the language runs that
// initialisation once even with concurrent first callers.
const CodePage& codePage() {
    static const CodePage cp;
    return cp;
}

} // namespace

// One output byte per character, with '?' for any character the table lacks; reserve() sizes for
// that one-to-one case.
QByteArray toAnsi(const QString& text) {
    const CodePage& cp = codePage();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one character: the index moves to the low surrogate, which
        // has no table entry, so the pair yields a single '?'.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character
        out.append(cp.fromUnicode.value(text[i].unicode(), '?'));
    }
    return out;
}

// Each byte indexes the 256-entry table directly, so the result always has exactly bytes.size()
// characters.
QString fromAnsi(QByteArrayView bytes) {
    const CodePage& cp = codePage();
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = cp.toUnicode[static_cast<std::uint8_t>(bytes[i])];
    return out;
}

// Only these four bytes move, each down by one; every other byte passes through. Example: 0xE9 is
// stored as 0xE8, and accentFromModule turns 0xE8 back into 0xE9.
std::uint8_t accentToModule(std::uint8_t b) {
    switch (b) {
    case 0xE1:
        return 0xE0;
    case 0xE9:
        return 0xE8;
    case 0xF3:
        return 0xF2;
    case 0xED:
        return 0xEC;
    default:
        return b;
    }
}

std::uint8_t accentFromModule(std::uint8_t b) {
    switch (b) {
    case 0xE0:
        return 0xE1;
    case 0xE8:
        return 0xE9;
    case 0xF2:
        return 0xF3;
    case 0xEC:
        return 0xED;
    default:
        return b;
    }
}

namespace {

// Bytes from `address` up to the first 0xFF (or 0x00 when asked), at most `width`.
QByteArray fieldBytes(const QByteArray& image, int address, int width, bool stopAtZero) {
    QByteArray out;
    // A field whose first byte is the terminator yields an empty array; a field with no terminator
    // in its width yields exactly `width` bytes.
    for (int i = 0; i < width; ++i) {
        const std::uint8_t b = byteAt(image, address + i);
        if (b == 0xFF || (stopAtZero && b == 0)) break;
        out.append(static_cast<char>(b));
    }
    return out;
}

// Returns the text byte count so callers can append after the text, as the access point and server
// strings do. Example: width 32 with 5 bytes writes offsets 0-4 and 0xFF at 5, leaving 6-31
// untouched.
int writeBytes(QByteArray& image, int address, QByteArray bytes, int width, bool mapAccents) {
    if (bytes.size() > width) bytes.truncate(width);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        setByteAt(image, address + static_cast<int>(i), mapAccents ? accentToModule(b) : b);
    }
    // A text of exactly `width` bytes gets no terminator; the reader then stops at the width
    // instead.
    if (bytes.size() < width) setByteAt(image, address + static_cast<int>(bytes.size()), 0xFF);
    return static_cast<int>(bytes.size());
}

} // namespace

int writeTextField(QByteArray& image, int address, const QString& text, int width) {
    return writeBytes(image, address, toAnsi(text), width, true);
}

QString readTextField(const QByteArray& image, int address, int width) {
    QByteArray bytes = fieldBytes(image, address, width, false);
    for (auto& c : bytes)
        c = static_cast<char>(accentFromModule(static_cast<std::uint8_t>(c)));
    return fromAnsi(bytes);
}

void writePlainField(QByteArray& image, int address, const QString& text, int width) {
    writeBytes(image, address, toAnsi(text), width, false);
}

QString readPlainField(const QByteArray& image, int address, int width, bool stopAtZero) {
    return fromAnsi(fieldBytes(image, address, width, stopAtZero));
}

// Pads the text with spaces to 16 positions; the first character that is not an ASCII digit or "+"
// (a padding space included) writes 0xFF and ends the loop. Example: "+361234" fills offsets 0-6
// and puts 0xFF at 7, while a full 16-digit number gets no terminator.
void writePhoneField(QByteArray& image, int address, const QString& text) {
    for (int i = 0; i < 16; ++i) {
        const QChar c = i < text.size() ? text[i] : QChar(' ');
        if (!(c.isDigit() && c.unicode() < 128) && c != '+') {
            setByteAt(image, address + i, 0xFF);
            return;
        }
        setByteAt(image, address + i, c.toLatin1());
    }
}

QString readPhoneField(const QByteArray& image, int address) {
    return readPlainField(image, address, 16);
}

// '1'-'9' give 1-9, '0' and 'A' both give 10, 'B'-'F' give 11-15, 'R' gives 3 and '?' gives 63;
// anything else gives 0xFF, the byte writeNibbles also uses for a missing character.
std::uint8_t NibbleFromChar(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '1' && u <= '9') return static_cast<std::uint8_t>(u - '0');
    switch (u) {
    case '0':
    case 'A':
        return 10;
    case 'B':
        return 11;
    case 'C':
        return 12;
    case 'D':
        return 13;
    case 'E':
        return 14;
    case 'F':
        return 15;
    case 'R':
        return 3;
    case '?':
        return 63;
    default:
        return 0xFF;
    }
}

// Inverse for the common characters, with 10 read back as '0', so a written 'A' reads back as '0'
// and a written 'R' as '3'. Any other byte, 0xFF included, reads as 'x'.
QChar CharFromNibble(std::uint8_t b) {
    if (b >= 1 && b <= 9) return QChar('0' + b);
    if (b == 10) return QChar('0');
    if (b >= 11 && b <= 15) return QChar('A' + (b - 10));
    if (b == 63) return QChar('?');
    return QChar('x');
}

// Example: code "12" with count 3 stores 1, 2 and 0xFF; characters past `count` are ignored.
void writeNibbles(QByteArray& image, int address, const QString& code, int count) {
    for (int i = 0; i < count; ++i)
        setByteAt(image, address + i, i < code.size() ? NibbleFromChar(code[i]) : 0xFF);
}

// Always returns exactly `count` characters, so an unused position shows as 'x'.
QString readNibbles(const QByteArray& image, int address, int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += CharFromNibble(byteAt(image, address + i));
    return out;
}

// Only items 0-7 count. Example: items 0 and 2 checked give 0x05.
std::uint8_t maskFromList(const FormModel& form, const QString& list) {
    std::uint8_t mask = 0;
    for (int k = 0; k < 8; ++k)
        if (form.itemChecked(list, k)) mask |= static_cast<std::uint8_t>(1u << k);
    return mask;
}

void listFromMask(FormModel& form, const QString& list, std::uint8_t mask) {
    for (int k = 0; k < 8; ++k)
        form.setItemChecked(list, k, (mask >> k) & 1u);
}

// setByteAt keeps the low 8 bits of each part, so 0x1234 stores 0x12 then 0x34, and bits above 16
// are dropped.
void writeWordHighFirst(QByteArray& image, int address, int value) {
    setByteAt(image, address, value >> 8);
    setByteAt(image, address + 1, value);
}

int readWordHighFirst(const QByteArray& image, int address) {
    return byteAt(image, address) << 8 | byteAt(image, address + 1);
}

// The same word low byte first: 0x1234 stores 0x34 then 0x12.
void writeWordLowFirst(QByteArray& image, int address, int value) {
    setByteAt(image, address, value);
    setByteAt(image, address + 1, value >> 8);
}

int readWordLowFirst(const QByteArray& image, int address) {
    return byteAt(image, address) | byteAt(image, address + 1) << 8;
}

} // namespace kt
