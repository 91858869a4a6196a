/*
 * Starts a program with its three standard streams on files, waits for it and hands back its exit
 * status. Windows builds one quoted command line and passes inheritable handles to CreateProcessW;
 * elsewhere the argument array is made first, then fork, stream setup and execv follow. Both
 * branches block until the child ends, with no time limit.
 */
#include "tests/support/child_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/text_encoding.h"

namespace tavrine::test {

#ifdef _WIN32

std::filesystem::path tavrine_binary() { return std::filesystem::path(TAVRINE_BINARY_DIR) / "tavrine.exe"; }

namespace {

// One argument as CommandLineToArgvW and the C run-time take it back:
// quoted, with the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    // Length of the current run of backslashes, held back because how many to write depends on
    // what follows. Before an ordinary character they stay as they are; before a quote, one
    // backslash becomes three, two for itself and one to escape the quote.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // A trailing run stands before the closing quote, so it is doubled: an argument ending in one
    // backslash ends in two, and the closing quote still closes.
    text.append(2 * backslashes, L'\\');
    text += L'"';
    return text;
}

HANDLE open_inherited(const std::filesystem::path& path, bool write) {
    // The TRUE makes the handle inheritable; without it the child could not use the handle as a
    // standard stream.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int run_child(const ChildRun& run) {
    const std::filesystem::path program = run.program.empty() ? tavrine_binary() : run.program;
    std::wstring command_line = quoted(program.native());
    for (const std::string& argument : run.args) command_line += L' ' + quoted(platform::path_from_utf8(argument).native());
    const HANDLE in = open_inherited(run.in_path.value_or("NUL"), false);
    const HANDLE out = open_inherited(run.out_path, true);
    const HANDLE err = open_inherited(run.err_path, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        run.dir.empty() ? nullptr : run.dir.c_str(), &startup, &process);
    // The child holds its own inherited copies, so these are closed whether or not it started; a
    // handle that failed to open is skipped.
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    const bool known = GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return known ? static_cast<int>(status) : -1;
}

#else

std::filesystem::path tavrine_binary() { return std::filesystem::path(TAVRINE_BINARY_DIR) / "tavrine"; }

int run_child(const ChildRun& run) {
    const std::string program = (run.program.empty() ? tavrine_binary() : run.program).native();
    // argv points into these strings, so the vector must not change once the pointers are taken.
    // All allocation happens before the fork, since another thread may hold the heap's lock at
    // that moment.
    std::vector<std::string> words = {program};
    words.insert(words.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string in_path = run.in_path.value_or("/dev/null").native();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Only calls that are safe after fork, then exec.
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = ::open(run.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(run.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The streams are opened before chdir, so relative stream paths start from the parent's
        // folder, while a relative program path is resolved in run.dir.
        if (in < 0 || out < 0 || err < 0 || (!run.dir.empty() && ::chdir(run.dir.c_str()) != 0)) ::_exit(125);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // A descriptor numbered 0 to 2 is itself a standard stream and has to stay open.
        for (const int fd : {in, out, err}) {
            if (fd > STDERR_FILENO) ::close(fd);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace tavrine::test
