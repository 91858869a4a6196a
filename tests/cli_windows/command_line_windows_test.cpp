// The Windows command line as Windows runs it: tavrine.exe started with a
// UTF-16 command line (CreateProcessW), its standard streams on files or
// pipes, and the console's control events. What the POSIX command-line tests
// check through sh, fork and signals, these check the Windows way.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_stream.h"
#include "platform/file_system.h"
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

// What the reader says of sample(), which has no PTS or PTX record.
constexpr const char* kNoRecord = "WARNING: found no VLR with PTS or PTX info.\n";

std::string as_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string sample(int points = 300) {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < points; ++i) {
        builder.add_point({.x = 123456 + i, .y = -789, .z = 5 * i, .intensity = 3000, .red = 10, .green = 20,
                           .blue = 30});
    }
    return as_text(builder.build());
}

// The text tavrine writes for sample(): known from a file of a plain name.
std::string sample_text() {
    TempDir dir;
    test::write_file(dir.path() / "plain.las", sample());
    test::ChildRun run{.args = {"plain.las"}, .dir = dir.path(), .out_path = dir.path() / "out",
                       .err_path = dir.path() / "err"};
    EXPECT_EQ(test::run_child(run), 0) << read_file(dir.path() / "err");
    return read_file(dir.path() / "plain.pts");
}

struct Result {
    int exit_status = -1;
    std::string out;
    std::string err;
};

// Runs tavrine.exe in `dir` with UTF-8 `args`.
Result run_tavrine(const fs::path& dir, std::vector<std::string> args) {
    TempDir streams;
    test::ChildRun run{.args = std::move(args), .dir = dir, .out_path = streams.path() / "out",
                       .err_path = streams.path() / "err"};
    Result result;
    result.exit_status = test::run_child(run);
    result.out = read_file(streams.path() / "out");
    result.err = read_file(streams.path() / "err");
    return result;
}

// Every name in `dir`, hidden ones (temporary outputs) included, as UTF-8.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(platform::utf8_from_path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Names beyond ASCII: Latin letters with marks (which the ANSI code page of
// most machines would keep, and others turn into "?"), CJK, and one outside
// the Basic Multilingual Plane (a surrogate pair in UTF-16).
const char* const kUnicodeNames[] = {"\xc4\x8d" "aj \xc3\xbc.las", "\xe6\x97\xa5\xe6\x9c\xac.las",
                                     "\xf0\x9f\x8c\xb2.las"};

std::string with_extension(std::string name, const char* extension) {
    name.replace(name.size() - 3, 3, extension);
    return name;
}

TEST(WindowsCommandLine, UnicodeNamesConvertAloneAndInAFolderWithOtherInputs) {
    const std::string expected = sample_text();
    ASSERT_FALSE(expected.empty());
    for (const char* name : kUnicodeNames) {
        SCOPED_TRACE(name);
        TempDir dir;
        test::write_file(dir.path() / path_from_utf8(name), sample());
        const Result r = run_tavrine(dir.path(), {name});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(test::without_time(r.err), "unzipping '" + std::string(name) + "' ...\n" + kNoRecord + "took T secs.\n");
        EXPECT_EQ(read_file(dir.path() / path_from_utf8(with_extension(name, "pts"))), expected);
    }

    // Every input of a folder is its own file: none is taken for another.
    TempDir dir;
    fs::create_directory(dir.path() / "tiles");
    std::vector<std::string> expected_names;
    for (const char* name : {"a.las", kUnicodeNames[0], kUnicodeNames[1], kUnicodeNames[2], "z.las"}) {
        test::write_file(dir.path() / "tiles" / path_from_utf8(name), sample());
        expected_names.push_back(name);
        expected_names.push_back(with_extension(name, "pts"));
    }
    std::sort(expected_names.begin(), expected_names.end());
    const Result r = run_tavrine(dir.path(), {"tiles"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(names_in(dir.path() / "tiles"), expected_names);
    for (const char* name : kUnicodeNames) {
        EXPECT_EQ(read_file(dir.path() / "tiles" / path_from_utf8(with_extension(name, "pts"))), expected) << name;
    }
}

// `folder` as a path that begins with '/': its Unix path under Wine, which
// takes such a path for one; on Windows its path from the drive's root.
std::string slash_path(const fs::path& folder) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unix_name != nullptr) {
        char* name = unix_name(folder.c_str());
        std::string text = name != nullptr ? name : "";
        HeapFree(GetProcessHeap(), 0, name);
        return text;
    }
    std::string path = platform::utf8_from_path(folder).substr(2);  // without "C:"
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The manifest a program carries (resource type 24, id 1), or "".
std::string manifest_of(const fs::path& program) {
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return "";
    std::string text;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (const HGLOBAL loaded = LoadResource(module, found)) {
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
        }
    }
    FreeLibrary(module);
    return text;
}

// Both programs ask for paths past 260 characters where the machine allows
// them; the library spells such a path for its own calls either way.
TEST(WindowsCommandLine, BothProgramsDeclareLongPathAwareness) {
    const fs::path command_line = test::tavrine_binary();
    for (const fs::path& program : {command_line, command_line.parent_path() / "tavrine-gui.exe"}) {
        SCOPED_TRACE(program.filename().string());
        if (!fs::exists(program)) continue;  // the dialog is not built in every configuration
        EXPECT_NE(manifest_of(program).find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                                            "WindowsSettings\">true</longPathAware>"),
                  std::string::npos);
    }
}

// `text` as UTF-16LE bytes, as Notepad and PowerShell's `>` write a list.
std::string utf16le(const std::string& text) {
    const fs::path wide = path_from_utf8(text);
    std::string bytes;
    for (const wchar_t unit : wide.native()) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

// A list of names beyond ASCII, its lines ending in CR LF as Windows's
// editors end them, in each encoding they write it, read from a file of
// such a name or from standard input (which the C run-time's text mode would
// end at a ^Z and strip of its CRs).
TEST(WindowsCommandLine, ListsOfNamesBeyondAsciiFromAFileOrStandardInput) {
    TempDir dir;
    std::string lines;
    for (const char* name : kUnicodeNames) {
        test::write_file(dir.path() / path_from_utf8(name), sample());
        lines += std::string(name) + "\r\n";
    }
    const std::string list_name = "l\xc3\xadst \xc4\x8d.txt";
    const struct {
        const char* encoding;
        std::string bytes;
    } lists[] = {
        {"UTF-8", lines},
        {"UTF-8 after its mark", "\xEF\xBB\xBF" + lines},
        {"UTF-16LE after its mark", "\xFF\xFE" + utf16le(lines)},
        {"UTF-16LE without a mark", utf16le(lines)},
    };
    for (const auto& list : lists) {
        for (const bool from_standard_input : {false, true}) {
            SCOPED_TRACE(list.encoding);
            SCOPED_TRACE(from_standard_input ? "standard input" : "a list file");
            test::write_file(dir.path() / path_from_utf8(list_name), list.bytes);
            for (const char* name : kUnicodeNames) {
                fs::remove(dir.path() / path_from_utf8(with_extension(name, "pts")));
            }
            TempDir streams;
            test::ChildRun run{.args = {"--files-from", from_standard_input ? "-" : list_name}, .dir = dir.path(),
                               .out_path = streams.path() / "out", .err_path = streams.path() / "err"};
            if (from_standard_input) run.in_path = dir.path() / path_from_utf8(list_name);
            EXPECT_EQ(test::run_child(run), 0) << read_file(streams.path() / "err");
            for (const char* name : kUnicodeNames) {
                EXPECT_TRUE(fs::exists(dir.path() / path_from_utf8(with_extension(name, "pts")))) << name;
            }
        }
    }
}

// A file's bytes through the platform layer, which reaches any depth.
std::string read_anywhere(const std::string& path) {
    std::FILE* file = platform::open_file(path_from_utf8(path), "rb");
    if (file == nullptr) return "(cannot open)";
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    std::fclose(file);
    return text;
}

// Paths past 260 characters, relative or whole: a folder FILE is listed
// (neither the current folder nor an empty one), --recursive reaches the
// deepest file, each output goes beside its input, and -o makes a folder
// deeper still and fills it.
TEST(WindowsCommandLine, PathsPastTwoHundredSixtyCharactersConvert) {
    const std::string expected = sample_text();
    TempDir dir;
    const std::string level(100, 'p');
    const std::string middle = "deep\\" + level + "\\" + level;
    const std::string bottom = middle + "\\" + level + "\\" + level;  // 408 characters below the test's folder
    const std::string here = platform::utf8_from_path(dir.path()) + "\\";
    ASSERT_EQ(platform::make_folders(path_from_utf8(here + bottom)), 0);
    for (const std::string& input : {middle + "\\m.las", bottom + "\\b.las", std::string("here.las")}) {
        std::FILE* file = platform::open_file(path_from_utf8(here + input), "wb");
        ASSERT_NE(file, nullptr) << input;
        const std::string bytes = sample();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const Result folder = run_tavrine(dir.path(), {bottom});
    EXPECT_EQ(folder.exit_status, 0) << folder.err;
    EXPECT_EQ(read_anywhere(here + bottom + "\\b.pts"), expected);
    EXPECT_FALSE(platform::name_taken(path_from_utf8(here + "here.pts")));

    const Result walk = run_tavrine(dir.path(), {"--recursive", "--overwrite", here + "deep"});
    EXPECT_EQ(walk.exit_status, 0) << walk.err;
    EXPECT_NE(walk.err.find("unzipping 'b.las'"), std::string::npos) << walk.err;
    EXPECT_NE(walk.err.find("unzipping 'm.las'"), std::string::npos) << walk.err;
    EXPECT_EQ(read_anywhere(here + middle + "\\m.pts"), expected);

    const std::string out = bottom + "\\out\\" + level;
    const Result into = run_tavrine(dir.path(), {"-o", out, middle + "\\m.las"});
    EXPECT_EQ(into.exit_status, 0) << into.err;
    EXPECT_EQ(read_anywhere(here + out + "\\m.pts"), expected);
}

// Backslashes, a drive's whole path and one that begins with '/' (which a
// Windows-style option parser would take for an option) all name the input;
// its output goes beside it, or below the output folder.
TEST(WindowsCommandLine, PathsOfEverySpellingConvert) {
    const std::string expected = sample_text();
    TempDir dir;
    const std::string whole = platform::utf8_from_path(fs::absolute(dir.path()));  // "C:\users\...\tavrine_app_X"
    const std::string root_relative = slash_path(fs::absolute(dir.path()));
    struct Case {
        std::vector<std::string> args;
        const char* output;  // below the test's folder
    };
    const Case cases[] = {
        {{"y\\a.las"}, "y\\a.pts"},
        {{"y/a.las"}, "y\\a.pts"},
        {{whole + "\\y\\a.las"}, "y\\a.pts"},
        {{root_relative + "/y/a.las"}, "y\\a.pts"},
        {{"y\\"}, "y\\a.pts"},
        {{"y"}, "y\\a.pts"},
        {{"-o", "out\\sub", "y\\a.las"}, "out\\sub\\a.pts"},
        {{"-o", whole + "\\out", "--recursive", "."}, "out\\y\\a.pts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::error_code ignored;
        fs::remove_all(dir.path() / "y", ignored);
        fs::remove_all(dir.path() / "out", ignored);
        fs::create_directory(dir.path() / "y");
        test::write_file(dir.path() / "y" / "a.las", sample());
        const Result r = run_tavrine(dir.path(), c.args);
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(read_file(dir.path() / c.output), expected);
    }
}

TEST(WindowsCommandLine, AnExistingOutputStaysUnlessOverwriteReplacesIt) {
    const std::string expected = sample_text();
    struct Case {
        bool overwrite;
        int exit_status;
        const char* last_lines;
        std::string output;
    };
    const Case cases[] = {
        {false, 1,
         "WARNING: file exists, enable overwrite.\n"
         "0 of 1 file converted, 1 skipped (existing output) - took T secs.\n",
         "earlier\r\n"},
        {true, 0, "WARNING: found no VLR with PTS or PTX info.\ntook T secs.\n", expected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overwrite);
        TempDir dir;
        test::write_file(dir.path() / "a.las", sample());
        test::write_file(dir.path() / "a.pts", "earlier\r\n");
        std::vector<std::string> args{"a.las"};
        if (c.overwrite) args.insert(args.begin(), "--overwrite");
        const Result r = run_tavrine(dir.path(), args);
        EXPECT_EQ(r.exit_status, c.exit_status);
        EXPECT_EQ(test::without_time(r.err), std::string("unzipping 'a.las' ...\n") + c.last_lines);
        EXPECT_EQ(read_file(dir.path() / "a.pts"), c.output);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.las", "a.pts"}));  // no temporary file left
    }
}

// Windows takes a.las and A.kvr's outputs for one file: they clash as
// a.las and a.kvr do on POSIX.
TEST(WindowsCommandLine, OutputNamesThatDifferInLetterCaseOnlyClash) {
    TempDir dir;
    test::write_file(dir.path() / "a.las", sample());
    test::write_file(dir.path() / "A.kvr", sample());
    const Result r = run_tavrine(dir.path(), {"a.las", "A.kvr"});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "tavrine: 'a.las' and 'A.kvr' would have the same output name in '.'\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A.kvr", "a.las"}));
}

// Standard output is binary: the lines' CR LF stay two bytes.
TEST(WindowsCommandLine, StandardOutputCarriesTheFilesBytes) {
    const std::string expected = sample_text();
    TempDir dir;
    test::write_file(dir.path() / "a.las", sample());
    const Result r = run_tavrine(dir.path(), {"--stdout", "a.las"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

// A child whose standard output is a pipe and whose other streams are files.
class PipedChild {
public:
    PipedChild(const fs::path& dir, const std::vector<std::string>& args, const fs::path& err_path) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE write_end = nullptr;
        if (!CreatePipe(&read_end_, &write_end, &inherited, 4096)) return;
        SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
        const HANDLE err = CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherited, OPEN_EXISTING, 0, nullptr);
        std::wstring command_line = L"tavrine";
        for (const std::string& argument : args) command_line += L" \"" + path_from_utf8(argument).native() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = write_end;
        startup.hStdError = err;
        started_ = CreateProcessW(test::tavrine_binary().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                  nullptr, dir.c_str(), &startup, &process_);
        for (HANDLE handle : {write_end, err, in}) CloseHandle(handle);
    }
    ~PipedChild() {
        if (read_end_ != nullptr) CloseHandle(read_end_);
        if (started_) {
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    bool started() const { return started_; }
    // Reads `bytes` of its output (fewer when it ends first).
    std::string read(size_t bytes) {
        std::string text(bytes, '\0');
        size_t got = 0;
        DWORD n = 0;
        while (got < bytes && ReadFile(read_end_, text.data() + got, static_cast<DWORD>(bytes - got), &n, nullptr) && n > 0)
            got += n;
        text.resize(got);
        return text;
    }
    // The reader goes away.
    void close_output() {
        CloseHandle(read_end_);
        read_end_ = nullptr;
    }
    int wait() {
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD status = 0;
        return GetExitCodeProcess(process_.hProcess, &status) ? static_cast<int>(status) : -1;
    }

private:
    HANDLE read_end_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// There is no SIGPIPE: the write to a pipe whose reader has gone fails, and
// the filter ends there at once, without a word, as it ends by the signal
// on POSIX; it does not go on converting into nothing.
TEST(WindowsCommandLine, AReaderOfStandardOutputThatGoesAwayEndsTheRunQuietly) {
    TempDir dir;
    test::write_file(dir.path() / "a.las", sample(200'000));
    PipedChild child(dir.path(), {"--stdout", "--threads", "2", "a.las"}, dir.path() / "err");
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.read(100).size(), 100u);  // the conversion is under way
    child.close_output();
    EXPECT_EQ(child.wait(), 1);
    EXPECT_EQ(read_file(dir.path() / "err"), "unzipping 'a.las' ...\n");
}

// Where the command line gives the system's reason for an input it cannot
// open (--info --json), it is Windows' own failure, not the nearest POSIX
// one: a file another program holds unshared is in use, not forbidden. The
// conversion's lines keep their words.
TEST(WindowsCommandLine, AnInputThatCannotBeOpenedSaysWhy) {
    TempDir dir;
    test::write_file(dir.path() / "held.las", sample());
    // As an editor holds the file it has open.
    const HANDLE held = CreateFileW((dir.path() / "held.las").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case {
        std::string name;
        std::string shown;  // in the conversion's first line
        std::string reason;
    };
    const Case cases[] = {
        {"missing.las", "missing.las", "No such file or directory"},
        {"no folder/a.las", "a.las", "No such file or directory"},
        {"held.las", "held.las", "File in use by another program"},
    };
    for (const Case& c : cases) {
        const Result info = run_tavrine(dir.path(), {"--info", "--json", c.name});
        EXPECT_EQ(info.exit_status, 1) << c.name;
        EXPECT_EQ(info.out, "{\"path\":\"" + c.name + "\",\"error\":\"cannot open file: " + c.reason + "\"}\n");
        EXPECT_EQ(info.err, "ERROR: cannot open file '" + c.name + "'\n");
        const Result converted = run_tavrine(dir.path(), {c.name});
        EXPECT_EQ(converted.exit_status, 1) << c.name;
        EXPECT_EQ(converted.err.substr(0, converted.err.rfind("took")),
                  "unzipping '" + c.shown + "' ...\nERROR: cannot open file '" + c.name +
                      "'\nERROR: cannot open file.\n0 of 1 file converted, 1 failed - ");
    }
    CloseHandle(held);
}

// The help tells what Windows does, not what POSIX would.
TEST(WindowsCommandLine, HelpSaysWhatAReaderThatGoesAwayDoesHere) {
    TempDir dir;
    const Result r = run_tavrine(dir.path(), {"--help"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find("With --stdout, a reader that goes away ends tavrine at once\nwith status 1, as it ends "
                         "other filters.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("SIGPIPE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("--preview"), std::string::npos) << r.out;
}

// A build without libpng knows the picture's options and refuses them for
// what they are, writing and converting nothing.
TEST(WindowsCommandLine, ThePictureIsRefusedWhereThereIsNoPngWriter) {
    const std::vector<std::vector<std::string>> cases = {
        {"--preview", "p.png", "a.las"},
        {"--preview", "", "a.las"},
        {"a.las", "--preview-size", "8x8"},
        {"--preview", "p.png", "--preview-size", "8x8", "a.las"},
    };
    for (const std::vector<std::string>& args : cases) {
        TempDir dir;
        test::write_file(dir.path() / "a.las", sample());
        const Result r = run_tavrine(dir.path(), args);
        EXPECT_EQ(r.exit_status, 2) << args[1];
        EXPECT_EQ(r.err, "tavrine: this build of tavrine has no --preview: it was built without libpng\n") << args[1];
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.las"}) << args[1];
    }
}

TEST(WindowsCommandLine, AClosedStandardOutputIsSaidSo) {
    TempDir dir;
    test::write_file(dir.path() / "a.las", sample());
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE err = CreateFileW((dir.path() / "err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring command_line = L"tavrine --info a.las";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // No input, no output: handles that name nothing.
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = INVALID_HANDLE_VALUE;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(test::tavrine_binary().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                               CREATE_NO_WINDOW, nullptr, dir.path().c_str(), &startup, &process));
    CloseHandle(err);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(read_file(dir.path() / "err"), "tavrine: standard output is closed\n");
}

}  // namespace
}  // namespace tavrine
