#pragma once

// Runs a piece of a test in a child process whose files cannot grow beyond a
// given size, as on a full disk: the limit of RLIMIT_FSIZE with SIGXFSZ
// ignored makes every write past it fail with EFBIG. No mount, no root.
// POSIX only: Windows has no limit of a process's file size.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace tavrine::test {

// The text `work` returned in the child, or none when the child did not end
// normally. The child's standard error goes nowhere.
inline std::optional<std::string> run_with_file_size_limit(rlim_t limit, const std::function<std::string()>& work) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipe_ends[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit file_size{};
        ::getrlimit(RLIMIT_FSIZE, &file_size);
        file_size.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(2);
        const std::string text = work();
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(pipe_ends[1], text.data() + done, text.size() - done);
            if (n <= 0) ::_exit(3);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace tavrine::test

#endif
