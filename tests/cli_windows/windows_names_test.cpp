// Names as Windows treats them: names it takes for a device, names it
// changes (trailing dots and spaces), and what cmd leaves on a command line
// (wildcards the program is to expand, a stray quote after a backslash,
// drive-relative folders, 8.3 short names).

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/took_message.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using test::read_file;
using test::TempDir;

constexpr const char* kNoRecord = "WARNING: found no VLR with PTS or PTX info.\n";

std::string sample() {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < 50; ++i) builder.add_point({.x = 1000 + i, .y = -7, .z = 3 * i, .intensity = 9});
    const std::vector<uint8_t> bytes = builder.build();
    return std::string(bytes.begin(), bytes.end());
}

struct Result {
    int exit_status = -1;
    std::string out;
    std::string err;
};

Result run_tavrine(const fs::path& dir, std::vector<std::string> args) {
    TempDir streams;
    test::ChildRun run{.args = std::move(args), .dir = dir, .out_path = streams.path() / "out",
                       .err_path = streams.path() / "err"};
    Result result;
    result.exit_status = test::run_child(run);
    result.out = read_file(streams.path() / "out");
    result.err = test::without_time(read_file(streams.path() / "err"));
    return result;
}

// `name` in `dir` as the system spells it, never taken for a device or
// trimmed: "\\?\" before the whole path.
fs::path verbatim(const fs::path& dir, const std::string& name) {
    return fs::path(L"\\\\?\\" + fs::absolute(dir).native() + L"\\" + path_from_utf8(name).native());
}

// Files the ordinary calls cannot make or remove (aux.las, a.las.), made and
// removed by their verbatim paths, so that the folder can go afterwards.
class VerbatimFiles {
public:
    explicit VerbatimFiles(const fs::path& dir) : dir_(dir) {}
    ~VerbatimFiles() {
        for (const std::string& name : names_) DeleteFileW(verbatim(dir_, name).c_str());
    }
    VerbatimFiles(const VerbatimFiles&) = delete;
    VerbatimFiles& operator=(const VerbatimFiles&) = delete;

    void write(const std::string& name, const std::string& bytes) {
        const HANDLE file = CreateFileW(verbatim(dir_, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        names_.push_back(name);
    }

private:
    fs::path dir_;
    std::vector<std::string> names_;
};

// Every name in `dir`, as the folder lists them (the verbatim ones too).
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(platform::utf8_from_path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Built piece by piece: GCC 12 takes a one-character literal in front of a
// string for an overlapping copy and warns.
std::string quoted(const std::string& name) {
    std::string text = "'";
    text += name;
    text += '\'';
    return text;
}

std::string refused_input(const std::string& name, const std::string& reason) {
    return "ERROR: cannot open file '" + name + "': " + reason + "\n";
}

// Real files of those names, made as a program that writes verbatim paths
// makes them, would open a device: a console that waits for its keyboard, a
// serial line that waits for ever, the null device that reads as empty.
// Each is refused before it is opened, as a conversion's, --info's and a
// list's input, and the run goes on to the next file.
TEST(WindowsNames, InputsOfDeviceNamesFailAtOnce) {
    const char* const devices[] = {"aux.las", "COM1.las", "con.las", "NUL.kvr", "lpt3.LAS", "Prn.las", "com\xC2\xB2.kvr"};
    for (const char* device : devices) {
        SCOPED_TRACE(device);
        TempDir dir;
        VerbatimFiles files(dir.path());
        files.write(device, sample());
        test::write_file(dir.path() / "a.las", sample());
        test::write_file(dir.path() / "list.txt", std::string(device) + "\r\na.las\r\n");
        const std::string refusal = refused_input(device, quoted(device) + " is a device name on Windows");

        Result r = run_tavrine(dir.path(), {device, "a.las"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err, "unzipping '" + std::string(device) + "' ...\n" + refusal +
                             "ERROR: cannot open file.\nunzipping 'a.las' ...\n" + kNoRecord +
                             "1 of 2 files converted, 1 failed - took T secs.\n");
        EXPECT_TRUE(fs::exists(dir.path() / "a.pts"));
        fs::remove(dir.path() / "a.pts");

        r = run_tavrine(dir.path(), {"--files-from", "list.txt"});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(dir.path() / "a.pts"));
        fs::remove(dir.path() / "a.pts");

        r = run_tavrine(dir.path(), {"--info", device});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err, refusal);

        std::vector<std::string> left{"a.las", device, "list.txt"};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(names_in(dir.path()), left);  // no output, no temporary
    }
}

// A device is not made a folder, nor a list read from one.
TEST(WindowsNames, DeviceNamesAreNeverOutputsNorLists) {
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* err;
    };
    const Case cases[] = {
        {{"-o", "CON", "a.las"}, 1, "tavrine: cannot make the folder 'CON': 'CON' is a device name on Windows\n"},
        {{"-o", "out\\nul.d", "a.las"}, 1,
         "tavrine: cannot make the folder 'out\\nul.d': 'nul.d' is a device name on Windows\n"},
        {{"--files-from", "CON"}, 2, "tavrine: cannot read the list 'CON': 'CON' is a device name on Windows\n"},
        {{"--files-from", "com1.txt"}, 2,
         "tavrine: cannot read the list 'com1.txt': 'com1.txt' is a device name on Windows\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TempDir dir;
        test::write_file(dir.path() / "a.las", sample());
        const Result r = run_tavrine(dir.path(), c.args);
        EXPECT_EQ(r.exit_status, c.exit_status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.las"});
    }
}

// Windows drops a name's trailing dots and spaces: "a.las." opens a.las,
// and would have given "a.lpts"; "out2 " is made as "out2", which the
// outputs' "out2 \a.pts" then does not find. Such a name is refused, as an
// input and as an output, before anything is made.
TEST(WindowsNames, NamesWindowsWouldTrimAreRefusedBeforeAnythingIsMade) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string dot = " ends in a dot, which Windows drops from names";
    const std::string space = " ends in a space, which Windows drops from names";
    auto failed_input = [](const std::string& name, const std::string& reason) {
        return "unzipping '" + name + "' ...\n" + refused_input(name, quoted(name) + reason) +
               "ERROR: cannot open file.\n0 of 1 file converted, 1 failed - took T secs.\n";
    };
    const Case cases[] = {
        {{"a.las."}, failed_input("a.las.", dot)},
        {{"a.las.."}, failed_input("a.las..", dot)},
        {{"a.las "}, failed_input("a.las ", space)},
        {{"tiles."}, failed_input("tiles.", dot)},
        {{"tiles.\\a.las"}, "unzipping 'a.las' ...\n" + refused_input("tiles.\\a.las", quoted("tiles.") + dot) +
                                "ERROR: cannot open file.\n0 of 1 file converted, 1 failed - took T secs.\n"},
        {{"-o", "out2 ", "a.las"}, "tavrine: cannot make the folder 'out2 ': " + quoted("out2 ") + space + "\n"},
        {{"-o", "out.", "a.las"}, "tavrine: cannot make the folder 'out.': " + quoted("out.") + dot + "\n"},
        {{"-o", "out. \\sub", "a.las"}, "tavrine: cannot make the folder 'out. \\sub': " + quoted("out. ") + space + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + c.args.back());
        TempDir dir;
        test::write_file(dir.path() / "a.las", sample());
        fs::create_directory(dir.path() / "tiles");
        test::write_file(dir.path() / "tiles" / "a.las", sample());
        const Result r = run_tavrine(dir.path(), c.args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.las", "tiles"}));
        EXPECT_EQ(names_in(dir.path() / "tiles"), std::vector<std::string>{"a.las"});
    }
}

// tavrine.exe started with `arguments` (UTF-8) as cmd passes them on: the
// command line as typed, quotes and wildcards left to the program.
Result run_line(const fs::path& dir, const std::string& arguments) {
    TempDir streams;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const fs::path& path, bool write) {
        return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherited, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE in = open("NUL", false);
    const HANDLE out = open(streams.path() / "out", true);
    const HANDLE err = open(streams.path() / "err", true);
    std::wstring line = L"tavrine " + path_from_utf8(arguments).native();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(test::tavrine_binary().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, dir.c_str(), &startup, &process);
    for (HANDLE handle : {in, out, err}) CloseHandle(handle);
    Result result;
    if (!started) return result;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    if (GetExitCodeProcess(process.hProcess, &status)) result.exit_status = static_cast<int>(status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.out = read_file(streams.path() / "out");
    result.err = test::without_time(read_file(streams.path() / "err"));
    return result;
}

// Every output below `dir`, as paths relative to it with '\'.
std::vector<std::string> outputs_below(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().extension() == ".pts") {
            found.push_back(platform::utf8_from_path(fs::relative(entry.path(), dir)));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The short name Windows gives `path`'s last component ("LONGSU~1.LAS"),
// from its folder's entry: asked of the whole path, Wine now and then
// answers nothing while other tests make and remove folders beside it.
std::string short_name_of(const fs::path& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    return platform::utf8_from_path(fs::path(found.cAlternateFileName));
}

// What cmd leaves to the program: wildcards to expand (unless quoted), the
// `\"` of a quoted folder, a folder relative to a drive's current folder,
// and the 8.3 name of a long one.
TEST(WindowsNames, CommandLinesAsCmdPassesThem) {
    TempDir dir;
    for (const char* name : {"a.las", "b.las", "c.kvr", ".h.las", "long survey.las"}) {
        test::write_file(dir.path() / name, sample());
    }
    for (const char* folder : {"tiles", "my tiles"}) {
        fs::create_directory(dir.path() / folder);
        test::write_file(dir.path() / folder / "x.las", sample());
    }
    const std::string drive = platform::utf8_from_path(fs::absolute(dir.path())).substr(0, 2);  // "C:"
    const std::string short_name = short_name_of(dir.path() / "long survey.las");
    ASSERT_NE(short_name.find('~'), std::string::npos) << short_name;
    struct Case {
        std::string line;
        int exit_status;
        std::vector<std::string> outputs;
        std::string err_start;  // the beginning of standard error; empty: not checked
    };
    const Case cases[] = {
        {"*.las", 0, {"a.pts", "b.pts", "long survey.pts"}, "unzipping 'a.las' ..."},
        {"?.kvr A.L?S", 0, {"a.pts", "c.pts"}, "unzipping 'c.kvr' ..."},
        {"tiles\\*", 0, {"tiles\\x.pts"}, ""},
        {"*s\\x.las", 0, {"my tiles\\x.pts", "tiles\\x.pts"}, "unzipping 'x.las' ..."},
        {"\"*.las\"", 1, {}, "unzipping '*.las' ...\nERROR: cannot open file '*.las'\n"},
        {"*.none", 1, {}, "unzipping '*.none' ...\nERROR: cannot open file '*.none'\n"},
        {"\"my tiles\\\"", 0, {"my tiles\\x.pts"}, ""},
        {"-o \"out dir\\\" a.las", 0, {"out dir\\a.pts"}, ""},
        {"-o " + drive + "out a.las", 0, {"out\\a.pts"}, ""},
        {"-o " + drive + "out\\sub\\ a.las", 0, {"out\\sub\\a.pts"}, ""},
        {short_name, 0, {"long survey.pts"}, "unzipping 'long survey.las' ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (const std::string& output : outputs_below(dir.path())) fs::remove(dir.path() / path_from_utf8(output));
        const Result r = run_line(dir.path(), c.line);
        EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
        EXPECT_EQ(outputs_below(dir.path()), c.outputs);
        EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start);
    }
}

}  // namespace
}  // namespace tavrine
