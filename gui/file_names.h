#pragma once

#include <QString>
#include <string>
#include <string_view>

class QUrl;

namespace tavrine {

// A name is the file system's bytes, which need not be UTF-8; a QString holds
// Unicode text and turns such a byte into U+FFFD, after which the file cannot
// be opened by that name. Paths therefore travel as bytes and meet QString
// only here.

// Text of the run, a path or a file's own text (its control characters
// already escaped by the app layer) as the widgets show it: UTF-8 as it is,
// each byte that is no part of UTF-8 as "\xff", as a terminal user would
// write it.
QString display_text(std::string_view text);

// The bytes of a local file URL, from a drop or a native file dialog (both
// give a name that is not UTF-8 percent-encoded, byte for byte): its path
// decoded byte for byte, never through a QString.
std::string path_of_url(const QUrl& url);

// The local file URL of a path's bytes, percent-encoded byte for byte, so
// that a desktop's file manager opens the folder of that name.
QUrl url_of_path(std::string_view path);

}  // namespace tavrine
