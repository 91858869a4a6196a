#!/usr/bin/env bash
# The Windows packages as a user meets them, under Wine: the installer puts
# every file into Program Files\Tavrine and the dialog's entry into the Start
# menu (msiexec /i ... /qn), the command line it installed runs, and
# msiexec /x takes all of it away again; the zip holds the same files as the
# installer. Arguments go to package-windows.sh (--no-build when the stage
# has just built). Run inside a Wine session (scripts/wine/session.sh), or
# the first program starts a server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine/env.sh
run=scripts/wine/run.sh

bash scripts/package-windows.sh "$@"
version=$(sed -n 's/^project(tavrine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
msi=build-windows/package/tavrine-$version-x64.msi
zip=build-windows/package/tavrine-$version-x64.zip

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A Unix path as Windows programs name it, on Wine's drive Z:.
windows_path() { printf 'Z:%s' "$(readlink -f "$1")" | tr / '\\'; }

"$run" cmd.exe /c exit 0 # makes the prefix before its folders are looked at
installed="$WINEPREFIX/drive_c/Program Files/Tavrine"
# The installer asks for every user's Start menu; Wine's installer gives the
# installing user's. Either is the entry.
menu_entries=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrine.lnk"
  "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavrine.lnk")
# The system's PATH as the registry holds it, and how often the install
# folder stands in it (a new process takes its PATH from there).
system_path() {
  "$run" reg.exe query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v PATH 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//Ip'
}
path_entries() { system_path | tr ';' '\n' | grep -ixc 'C:\\Program Files\\Tavrine\\\?' || true; }
# Wine's installer takes the entry away but leaves the ';' before it, and
# Wine's cmd finds nothing on a PATH with an empty entry: PATH is compared
# without them, and set back without them, so that a prefix used again
# collects none.
without_empty() { tr ';' '\n' <<<"$1" | grep -v '^$' | paste -sd';' || true; }
set_system_path() {
  "$run" reg.exe add 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v PATH /t REG_EXPAND_SZ \
    /d "$1" /f >/dev/null
}
menu_entry_count() { local n=0 entry; for entry in "${menu_entries[@]}"; do [ -f "$entry" ] && n=$((n + 1)); done; echo "$n"; }
expected=$(printf '%s\n' tavrine.exe tavrine-gui.exe tavrine.dll \
  "lib/$(cd "build-windows/package/tavrine-$version/lib" && ls)" \
  $(cd "build-windows/package/tavrine-$version" && find include -type f | sort) | sort)

# The zip: one folder, the files the installer installs.
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sed "s|^tavrine-$version/||" | sort)
[ "$listed" = "$expected" ] || fail "the zip holds $(echo $listed), not $(echo $expected)"

# A leftover of an earlier run would pass for this one's install.
"$run" msiexec /x "$(windows_path "$msi")" /qn >/dev/null 2>&1 || true
[ ! -e "$installed" ] || fail "Program Files\\Tavrine is there before the install"
set_system_path "$(without_empty "$(system_path)")"
path_before=$(system_path)

"$run" msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i ended with status $?"
found=$( (cd "$installed" 2>/dev/null && find . -type f | sed 's|^\./||' | sort) || true)
[ "$found" = "$expected" ] || fail "installed: $(echo $found); expected: $(echo $expected)"
[ "$(menu_entry_count)" = 1 ] || fail "no Start menu entry Tavrine.lnk"
answer=$("$run" "C:\\Program Files\\Tavrine\\tavrine.exe" --version 2>&1 | tr -d '\r') ||
  fail "the installed tavrine.exe --version ended with status $?"
[ "$answer" = "tavrine $version" ] || fail "the installed tavrine.exe --version said '$answer'"
# The installed library reads a file.
info=$("$run" "C:\\Program Files\\Tavrine\\tavrine.exe" --info "$(windows_path samples/sample.kvr)" 2>&1 | tr -d '\r') ||
  fail "the installed tavrine.exe --info ended with status $?"
grep -qx 'number of point records 24' <<<"$info" || fail "the installed tavrine.exe --info said: $info"

# The install folder on the system's PATH, where a new console finds it.
[ "$(path_entries)" = 1 ] || fail "the system's PATH holds the install folder $(path_entries) times, not once"
answer=$("$run" cmd.exe /c tavrine --version 2>&1 | tr -d '\r') || fail "tavrine --version by PATH ended with status $?"
[ "$answer" = "tavrine $version" ] || fail "tavrine --version by PATH said '$answer'"

"$run" msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x ended with status $?"
[ ! -e "$installed" ] || fail "left after the uninstall: $(cd "$installed" && find . | tr '\n' ' ')"
[ "$(path_entries)" = 0 ] || fail "the install folder is left on the system's PATH after the uninstall"
[ "$(without_empty "$(system_path)")" = "$path_before" ] || fail "the uninstall left the system's PATH as: $(system_path)"
set_system_path "$path_before"
[ "$(menu_entry_count)" = 0 ] || fail "the Start menu entry is left after the uninstall"
if "$run" reg.exe query 'HKLM\Software\Tavrine' >/dev/null 2>&1; then
  fail "HKLM\\Software\\Tavrine is left after the uninstall"
fi

# The PATH entry is a feature of its own, which an install can leave out.
"$run" msiexec /i "$(windows_path "$msi")" ADDLOCAL=Complete /qn || fail "msiexec /i ADDLOCAL=Complete ended with status $?"
[ -f "$installed/tavrine.exe" ] || fail "ADDLOCAL=Complete installed no tavrine.exe"
[ "$(system_path)" = "$path_before" ] || fail "ADDLOCAL=Complete changed the system's PATH to: $(system_path)"
"$run" msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x after ADDLOCAL=Complete ended with status $?"
[ "$(system_path)" = "$path_before" ] || fail "the uninstall changed the system's PATH to: $(system_path)"

if ((failures)); then
  echo "windows packages: $failures failure(s)"
  exit 1
fi
echo "windows packages: the zip, install, run and uninstall of $msi pass"
