#include "win32/folder_chooser.h"

#include <shobjidl.h>

#include "win32/com_ptr.h"
#include "win32/utf16_text.h"

namespace tavrine::win32 {

std::string choose_folder(HWND owner, std::wstring_view caption) {
    ComPtr<IFileOpenDialog> picker;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(picker.put())))) {
        return {};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(picker->GetOptions(&options))) return {};
    // A folder of the file system only: a library or a phone's storage has
    // no path the conversion could name.
    if (FAILED(picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                                  FOS_NOCHANGEDIR))) {
        return {};
    }
    picker->SetTitle(std::wstring(caption).c_str());
    // A cancel answers HRESULT_FROM_WIN32(ERROR_CANCELLED), like any failure.
    if (FAILED(picker->Show(owner))) return {};
    ComPtr<IShellItem> chosen;
    if (FAILED(picker->GetResult(chosen.put()))) return {};
    PWSTR name = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name))) return {};
    const CoTaskText held(name);
    return utf8_from_wide(held.get());
}

}  // namespace tavrine::win32
