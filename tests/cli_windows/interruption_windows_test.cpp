// Ctrl-C and Ctrl-Break in the console of a conversion remove its unfinished
// output and end it as SIGINT ends it on POSIX: "ERROR: run interrupted by
// SIGINT." and status 130. The input comes through a named pipe that holds
// back the rest of the points, so the conversion is mid-file, its temporary
// output on disk, for as long as the test wants, whatever the machine's
// speed. The closing of a console cannot be asked of Windows by a program;
// its event goes to the same handler, as SIGHUP's status. An output folder
// deeper than 2,047 characters (past what the C run-time's calls take) is
// cleaned up all the same. TerminateProcess runs no handler: the next run
// into the folder removes what it left.

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/child_process.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// A named pipe that serves the first `served` bytes of a file to the one
// reader that opens it and then holds the rest back until it goes.
class StalledInput {
public:
    StalledInput(std::wstring name, std::string bytes, size_t served)
        : name_(std::move(name)), bytes_(std::move(bytes)), served_(served) {
        pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64 << 10, 0, 0,
                                 nullptr);
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (pipe_ == INVALID_HANDLE_VALUE) return;
        server_ = std::thread([this] {
            if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
            DWORD written = 0;
            WriteFile(pipe_, bytes_.data(), static_cast<DWORD>(served_), &written, nullptr);
            WaitForSingleObject(release_, INFINITE);
        });
    }
    ~StalledInput() {
        SetEvent(release_);
        // A server still waiting for its reader gets one that goes at once.
        const HANDLE client = CreateFileW(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (server_.joinable()) server_.join();
        if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
        CloseHandle(release_);
    }
    StalledInput(const StalledInput&) = delete;
    StalledInput& operator=(const StalledInput&) = delete;

    bool ok() const { return pipe_ != INVALID_HANDLE_VALUE; }

private:
    std::wstring name_;
    std::string bytes_;
    size_t served_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE release_ = nullptr;
    std::thread server_;
};

BOOL WINAPI swallow(DWORD) { return TRUE; }

// tavrine.exe in a console of its own, so that the test can join that
// console and raise its events; the standard streams go to files.
class ConsoleChild {
public:
    ConsoleChild(const fs::path& dir, const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        out_ = CreateFileW((dir / "out").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        err_ = CreateFileW((dir / "err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        std::wstring command_line = L"tavrine " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out_;
        startup.hStdError = err_;
        started_ = CreateProcessW(test::tavrine_binary().c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NEW_CONSOLE, nullptr, dir.c_str(), &startup, &process_);
    }
    ~ConsoleChild() {
        if (started_) {
            TerminateProcess(process_.hProcess, 99);  // a test that failed early
            WaitForSingleObject(process_.hProcess, INFINITE);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        CloseHandle(out_);
        CloseHandle(err_);
    }
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    bool started() const { return started_; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // Raises `event` in the child's console, as a key press there would.
    bool raise(DWORD event) {
        FreeConsole();
        if (!AttachConsole(process_.dwProcessId)) return false;
        SetConsoleCtrlHandler(swallow, TRUE);  // this process shares the console now
        const bool raised = GenerateConsoleCtrlEvent(event, 0);
        return raised;
    }
    int wait() {
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        FreeConsole();
        SetConsoleCtrlHandler(swallow, FALSE);
        return static_cast<int>(status);
    }

private:
    HANDLE out_ = INVALID_HANDLE_VALUE;
    HANDLE err_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Through the platform layer: std::filesystem's calls do not reach a
// folder this deep on Windows.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<platform::FolderName> found;
    platform::list_folder(dir, found);
    std::vector<std::string> names;
    for (const platform::FolderName& name : found) names.push_back(name.name);
    std::sort(names.begin(), names.end());
    return names;
}

bool holds_temporary_file(const fs::path& dir) {
    const std::vector<std::string> names = names_in(dir);
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.starts_with("."); });
}

std::string points(int count) {
    LasFileBuilder builder(2, 2);
    for (int i = 0; i < count; ++i) builder.add_point({.x = i, .y = -i, .z = i % 1000, .intensity = 7});
    const std::vector<uint8_t> bytes = builder.build();
    return std::string(bytes.begin(), bytes.end());
}

struct EventCase {
    const char* name;
    DWORD event;
    bool deep_folder = false;  // the output folder's path longer than 2,047 characters
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

class WindowsInterruption : public testing::TestWithParam<EventCase> {};

TEST_P(WindowsInterruption, RemovesTheUnfinishedOutputAndEndsAsSigint) {
    const std::string bytes = points(100'000);
    const EventCase& c = GetParam();
    {
        TempDir dir;
        std::wstring folder = L"text";
        if (c.deep_folder) {
            for (int i = 0; i < 15; ++i) folder += L"\\" + std::wstring(150, L'd');
        }
        ASSERT_EQ(platform::make_folders(dir.path() / folder), 0);
        const fs::path text = dir.path() / folder;
        test::write_file(dir.path() / "done.las", points(10));  // converted before
        const std::wstring pipe = L"\\\\.\\pipe\\tavrine_interrupted_" + std::to_wstring(GetCurrentProcessId()) +
                                  L"_" + std::to_wstring(c.event) + L".las";
        StalledInput input(pipe, bytes, bytes.size() / 2);
        ASSERT_TRUE(input.ok());
        ConsoleChild child(dir.path(), L"--threads 2 -o " + folder + L" done.las " + pipe);
        ASSERT_TRUE(child.started());
        // The first file's output is there, the second's temporary file too,
        // waiting for the points the pipe holds back.
        while (child.running() && !holds_temporary_file(text)) Sleep(10);
        ASSERT_TRUE(child.running()) << read_file(dir.path() / "err");
        if (!child.raise(c.event)) {
            // Wine's console raises Ctrl-C for another program, not Ctrl-Break.
            ASSERT_EQ(c.event, static_cast<DWORD>(CTRL_BREAK_EVENT));
            GTEST_SKIP() << "this console raises no Ctrl-Break for another program";
        }
        EXPECT_EQ(child.wait(), 130);
        const std::string err = read_file(dir.path() / "err");
        EXPECT_TRUE(err.ends_with("\nERROR: run interrupted by SIGINT.\n")) << err;
        EXPECT_EQ(names_in(text), std::vector<std::string>{"done.pts"});
    }
}

INSTANTIATE_TEST_SUITE_P(Events, WindowsInterruption,
                         testing::Values(EventCase{"ctrl_c", CTRL_C_EVENT}, EventCase{"ctrl_break", CTRL_BREAK_EVENT},
                                         EventCase{"ctrl_c_in_a_deep_folder", CTRL_C_EVENT, true}),
                         [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// The hidden names in `dir` that `earlier` does not hold.
std::vector<std::string> new_temporary_files(const fs::path& dir, const std::vector<std::string>& earlier) {
    std::vector<std::string> names = names_in(dir);
    std::erase_if(names, [&](const std::string& name) {
        return !name.starts_with(".") || std::find(earlier.begin(), earlier.end(), name) != earlier.end();
    });
    return names;
}

// A run ended by TerminateProcess (taskkill /F: no handler runs) leaves its
// temporary file. The next run into the folder removes it before its own
// output and says so once; a run held midway there meanwhile keeps its
// temporary file from a third run, which removes nothing.
TEST(WindowsTerminatedRun, ItsTemporaryFileGoesWithTheNextRunIntoTheFolderAndALiveRunsStays) {
    const std::string bytes = points(100'000);
    const std::wstring pipes = L"\\\\.\\pipe\\tavrine_terminated_" + std::to_wstring(GetCurrentProcessId());
    TempDir dir;
    const fs::path text = dir.path() / "text";
    ASSERT_EQ(platform::make_folders(text), 0);
    test::write_file(dir.path() / "done.las", points(10));
    std::vector<std::string> left;
    {
        StalledInput input(pipes + L"_killed.las", bytes, bytes.size() / 2);
        ASSERT_TRUE(input.ok());
        ConsoleChild killed(dir.path(), L"-o text " + pipes + L"_killed.las");
        ASSERT_TRUE(killed.started());
        while (killed.running() && new_temporary_files(text, {}).empty()) Sleep(10);
        ASSERT_TRUE(killed.running()) << read_file(dir.path() / "err");
        // Leaving the scope ends it with TerminateProcess.
    }
    left = new_temporary_files(text, {});
    ASSERT_EQ(left.size(), 1u);

    std::optional<StalledInput> input;
    input.emplace(pipes + L"_live.las", bytes, bytes.size() / 2);
    ASSERT_TRUE(input->ok());
    ConsoleChild live(dir.path(), L"-o text " + pipes + L"_live.las");
    ASSERT_TRUE(live.started());
    while (live.running() && new_temporary_files(text, left).empty()) Sleep(10);
    ASSERT_TRUE(live.running()) << read_file(dir.path() / "err");
    const std::vector<std::string> held = new_temporary_files(text, {});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held, left);

    TempDir streams;
    test::ChildRun third{.args = {"-o", "text", "done.las"}, .dir = dir.path(), .out_path = streams.path() / "out",
                         .err_path = streams.path() / "err"};
    EXPECT_EQ(test::run_child(third), 0) << read_file(streams.path() / "err");
    EXPECT_EQ(read_file(streams.path() / "err").find("removed"), std::string::npos) << read_file(streams.path() / "err");
    EXPECT_EQ(new_temporary_files(text, {}), held);

    // Its points end early: it keeps what it read and tells all it said.
    input.reset();
    EXPECT_EQ(live.wait(), 1);
    const std::string said = read_file(dir.path() / "err");
    const std::string line = "WARNING: removed 1 temporary file left in folder 'text' by a run that ended early\n";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("removed", said.find(line) + line.size()), std::string::npos) << said;
    EXPECT_EQ(new_temporary_files(text, {}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrine
