/*
 * Measures work in a forked child and carries the result back through a pipe. The child sends one
 * message, the growth in decimal, a newline and then the outcome text, and the parent splits it at
 * the first newline. The exit status then decides whether that text counts as an answer, an
 * exception or is replaced by a description of how the child ended.
 */
#include "main/PeakMemory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// The __has_feature test below is nested, since a preprocessor without it could not parse the call
// on the same line.
#define OV_PEAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_PEAK_SANITIZED 1
#endif
#endif

namespace Testing {

namespace {

// A line of /proc/self/status in bytes ("VmHWM:   1234 kB"); 0 when missing.
uint64_t StatusBytes(const char* key) {
    // The colon check keeps a key from matching a longer name. stoull skips the blanks and stops
    // before " kB", so 1234 kB gives 1263616.
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::stoull(line.substr(length + 1)) * 1024;
    return 0;
}

// How much address space a child without the sanitizers may add before an
// allocation fails: far above every bound a test sets, far below the machine.
constexpr rlim_t kChildAddressSpaceAllowance = rlim_t(4) << 30;

// A write may take only part of the text, so the loop goes on from where it stopped.
void WriteAll(int fd, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += size_t(n);
    }
}

[[noreturn]] void RunChild(int fd, const std::function<std::string()>& work) {
#ifndef OV_PEAK_SANITIZED
    // The child inherits the parent's mappings, so the cap is counted from what is already in use.
    const rlim_t used = rlim_t(StatusBytes("VmSize"));
    const rlimit cap{used + kChildAddressSpaceAllowance, used + kChildAddressSpaceAllowance};
    setrlimit(RLIMIT_AS, &cap);
#endif
    // The temporary stream closes at the end of the statement, so the reset is written before the
    // peak is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    const uint64_t before = StatusBytes("VmHWM");
    std::string outcome;
    try {
        outcome = work();
    } catch (const std::exception& e) {
        outcome = std::string("exception: ") + e.what();
        // Code 3 tells the parent to keep this text though the run did not finish.
        WriteAll(fd, "0\n" + outcome);
        _exit(3);
    } catch (...) {
        WriteAll(fd, "0\nexception");
        _exit(3);
    }
    const uint64_t after = StatusBytes("VmHWM");
    WriteAll(fd, std::to_string(after > before ? after - before : 0) + "\n" + outcome);
    // No atexit handler of the test binary runs in the child.
    _exit(0);
}

} // namespace

uint64_t AllowedPeak(uint64_t bound) {
#ifdef OV_PEAK_SANITIZED
    // A bound of 10 MB becomes 276 MB.
    return 2 * bound + (uint64_t(256) << 20);
#else
    return bound;
#endif
}

MeasuredRun RunMeasured(const std::function<std::string()>& work) {
    MeasuredRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        run.outcome = "no pipe";
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        run.outcome = "no fork";
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(fds[1], work);
    }
    // While the parent held its own write end, read would not report the end of the data and the
    // loop below would hang.
    close(fds[1]);
    std::string message;
    char buffer[4096];
    // The pipe is drained before waiting; a child blocked on a full pipe would otherwise never
    // exit.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        message.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const size_t newline = message.find('\n');
    if (newline != std::string::npos) {
        run.peakGrowth = std::stoull(message.substr(0, newline));
        run.outcome = message.substr(newline + 1);
    }
    // Work that calls exit(0) itself sends no newline, so it does not count as finished.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && newline != std::string::npos) {
        run.finished = true;
    } else if (WIFSIGNALED(status)) {
        run.outcome = std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ")";
    } else if (!(WIFEXITED(status) && WEXITSTATUS(status) == 3)) {
        run.outcome = "ended with code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return run;
}

} // namespace Testing
