#pragma once

#include <string>
#include <string_view>

namespace tavrine::platform {

// Why the system would not take `path` (UTF-8) for the file it spells, or
// an empty string when it would: always empty on POSIX. On Windows, a
// component that the system takes for a device (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, CONIN$, CONOUT$, with any extension, in any case) would open the
// device, and a component ending in a dot or a space would name another
// file, since Windows drops those from names ("a.las." opens a.las, and
// "out2 " becomes a folder "out2"). A path beginning "\\?\" is taken by the
// system as it is spelled, and is never refused.
// The reason names the component: "'aux.las' is a device name on Windows".
std::string name_refusal(std::string_view path);

// `path` with its last component as the folder holds it: on Windows an 8.3
// short name ("LONG~GOJ.LAS", which holds a '~') becomes the long name it
// stands for ("long survey.las"), so that what is derived from the name is
// derived from the name the user sees; as it is otherwise, and on POSIX.
std::string with_long_name(std::string_view path);

}  // namespace tavrine::platform
