/*
 * Carries names between raw bytes, display text and file URLs. Display is one-way, since escaped
 * bytes are not turned back; the two URL functions undo each other for absolute paths.
 */
#include "gui/file_names.h"

#include <QByteArray>
#include <QUrl>

namespace tavrine {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `text`
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF); 0
// when there is none.
size_t sequence_length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Needs a non-empty text; the loop in display_text() guarantees it.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 to E0 9F would be overlong, and ED A0 upwards surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so byte(1) is not read past the end.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!is_continuation(byte(i))) return 0;
    }
    return length;
}

}  // namespace

QString display_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequence_length(text.substr(at));
        if (length > 0) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        // One byte is consumed, then decoding resumes: E2 82 41 shows as "\xe2\x82A".
        const auto byte = static_cast<unsigned char>(text[at++]);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    }
    return QString::fromStdString(shown);
}

QUrl url_of_path(std::string_view path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    // The path must start with "/", or its first part would be read as the host. A "%" becomes
    // "%25", so a name containing "%41" survives.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

std::string path_of_url(const QUrl& url) {
    // The fully encoded path is ASCII, so toLatin1() loses nothing.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace tavrine
