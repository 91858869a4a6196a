#include "win32/folder_opener.h"

#include <shellapi.h>

#include "win32/utf16_text.h"

namespace tavrine::win32 {

// A folder's default verb opens it in Explorer. ShellExecuteW answers a
// value above 32 when it did, an error code otherwise.
bool open_in_explorer(HWND owner, const std::string& folder) {
    const HINSTANCE result = ShellExecuteW(owner, nullptr, wide_from_utf8(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace tavrine::win32
