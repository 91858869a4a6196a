#pragma once

// Starts the built tavrine binary as a child process that the test can limit,
// signal and wait for: files limited in size (RLIMIT_FSIZE, SIGXFSZ ignored,
// so writes past the limit fail as on a full disk) and the interruption
// signals at their defaults whatever the test runner set.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::test {

struct Spawn {
    std::filesystem::path dir;       // the working folder: relative FILE arguments resolve there
    std::vector<std::string> args;   // after the program name
    std::string out_path;            // standard output goes to this file
    std::string err_path;            // standard error goes to this file
    std::optional<rlim_t> file_size_limit;
    bool file_size_signal_ignored = true;  // else SIGXFSZ is left at its default, which ends a process
    std::optional<rlim_t> address_space_limit{};  // RLIMIT_AS, bytes
    std::optional<rlim_t> process_limit{};        // RLIMIT_NPROC: threads of the user, this one included
    // Run as this user (needs root): the process limit does not bind root.
    std::optional<uid_t> user{};
    // The program to start; none: the built tavrine.
    std::optional<std::string> program{};
    // Standard input comes from this file; none: /dev/null.
    std::optional<std::string> in_path{};
    // Descriptors 0 to 2 left closed instead of opened as above.
    bool close_in = false;
    bool close_out = false;
    bool close_err = false;
    // Standard error goes to this descriptor (a pipe's write end, say)
    // instead of err_path; the parent's copy is not closed here.
    int err_fd = -1;
};

// The child's process id, or -1.
inline pid_t spawn_tavrine(const Spawn& spawn) {
    const std::string program = spawn.program.value_or(TAVRINE_BINARY_DIR "/tavrine");
    std::vector<std::string> words = {program};
    words.insert(words.end(), spawn.args.begin(), spawn.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child != 0) return child;
    // The child: only calls that are safe after fork, then exec.
    const int in = ::open(spawn.in_path ? spawn.in_path->c_str() : "/dev/null", O_RDONLY);
    const int out = ::open(spawn.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = spawn.err_fd >= 0 ? spawn.err_fd : ::open(spawn.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(spawn.dir.c_str()) != 0) ::_exit(125);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    for (const int fd : {in, out, err}) {
        if (fd > STDERR_FILENO) ::close(fd);
    }
    if (spawn.close_in) ::close(STDIN_FILENO);
    if (spawn.close_out) ::close(STDOUT_FILENO);
    if (spawn.close_err) ::close(STDERR_FILENO);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::signal(signal_number, SIG_DFL);
    if (spawn.file_size_limit) {
        // An ignored signal stays ignored across exec.
        if (spawn.file_size_signal_ignored) ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *spawn.file_size_limit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    // A signal that dumps core would leave a core file in the test's folder.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (spawn.address_space_limit) {
        const rlimit limit{*spawn.address_space_limit, *spawn.address_space_limit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    if (spawn.process_limit) {
        const rlimit limit{*spawn.process_limit, *spawn.process_limit};
        if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(126);
    }
    if (spawn.user && (::setgid(*spawn.user) != 0 || ::setuid(*spawn.user) != 0)) ::_exit(124);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Whether `user` may run `program` and write into `dir`, asked by a child
// that takes that user's identity (needs root).
inline bool can_use(uid_t user, const std::string& program, const std::filesystem::path& dir) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
        const bool usable = ::access(program.c_str(), X_OK) == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0;
        ::_exit(usable ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How a child ended: its exit status, or the signal that ended it.
struct Ended {
    int exit_status = -1;  // -1: ended by a signal (or not waited for)
    int signal = 0;        // 0: exited
};

inline Ended wait_for_end(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child) return {};
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

// The exit status of a child that ended normally; -1 for one ended by a
// signal (or not waited for).
inline int wait_for_exit_status(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tavrine::test
