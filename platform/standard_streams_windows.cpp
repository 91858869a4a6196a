#include "platform/standard_streams.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace tavrine::platform {

namespace {

// A stream is closed when its C run-time descriptor has no handle behind it
// (-1, or -2 for a program started without one), or the handle is no longer
// open.
bool is_closed(int descriptor) {
    const intptr_t handle = _get_osfhandle(descriptor);
    if (handle == -1 || handle == -2) return true;
    DWORD flags = 0;
    return !GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags);
}

void fill(int descriptor, DWORD standard) {
    const int null = _wopen(L"NUL", descriptor == 0 ? _O_RDONLY | _O_BINARY : _O_WRONLY | _O_BINARY);
    if (null < 0) return;
    if (null != descriptor) {
        _dup2(null, descriptor);
        _close(null);
    }
    SetStdHandle(standard, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}

}  // namespace

ClosedStandardStreams open_closed_standard_streams() {
    ClosedStandardStreams closed;
    closed.input = is_closed(0);
    closed.output = is_closed(1);
    closed.error = is_closed(2);
    if (closed.input) fill(0, STD_INPUT_HANDLE);
    if (closed.output) fill(1, STD_OUTPUT_HANDLE);
    if (closed.error) fill(2, STD_ERROR_HANDLE);
    return closed;
}

}  // namespace tavrine::platform
