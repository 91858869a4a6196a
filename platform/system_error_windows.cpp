/*
 * Turns a Windows failure into message words in two steps: errno_from_windows folds the system's
 * code into an errno value, and error_text gives the words for that value.
 */
#include "platform/system_error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace tavrine::platform {

std::string error_text(int error_number) {
    if (error_number == EBUSY) return "File in use by another program";
    return std::strerror(error_number);
}

int errno_from_windows(unsigned long windows_error) {
    // Several codes share one errno value, so the code cannot be recovered from it:
    // ERROR_PATH_NOT_FOUND and ERROR_BAD_NETPATH both give ENOENT.
    switch (windows_error) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME: return ENOENT;
        // Another program has the file open and shares it with nobody.
        case ERROR_SHARING_VIOLATION:
        // A named pipe whose instances are all busy gives EBUSY too, so error_text describes it as
        // a file in use.
        case ERROR_PIPE_BUSY: return EBUSY;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_BROKEN_PIPE:
        // Despite its name, ERROR_NO_DATA says that the pipe is being closed, so it joins the
        // broken pipe.
        case ERROR_NO_DATA: return EPIPE;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_OPERATION_ABORTED: return EINTR;
        // EIO is not zero, so an unlisted code never reads as the 0 of ERROR_SUCCESS.
        default: return EIO;
    }
}

}  // namespace tavrine::platform
