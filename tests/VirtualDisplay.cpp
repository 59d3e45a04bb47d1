#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testdisplay {

namespace {

// The Xvfb this process started; stopped when the process exits normally.
struct Server {
    pid_t pid = -1;
    ~Server() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

Server& server() {
    static Server s;
    return s;
}

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The last line of what the server wrote (its complaint when it would not start).
std::string lastLine(int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    off_t at = 0;
    while (text.size() < 16384 && (n = pread(fd, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// Starts Xvfb and waits until it says which display it serves; "" and why when it does not.
std::string startXvfb(const std::string& xvfb, std::string& why) {
    // The server's messages go to a file that is gone from the folder at once (a pipe nobody reads
    // would stop the server once full).
    char log[] = "/tmp/kestrava-xvfb-XXXXXX";
    int errors = mkstemp(log);
    if (errors >= 0) unlink(log);
    int ready[2];
    if (errors < 0 || pipe2(ready, O_CLOEXEC) != 0) {
        if (errors >= 0) close(errors);
        why = "cannot make a pipe or a log file for Xvfb";
        return "";
    }
    // Built before fork: the child only calls what is safe between fork and exec.
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);   // a test process killed by a timeout takes its server along
        if (getppid() != parent) _exit(126);
        fcntl(ready[1], F_SETFD, 0);        // the one descriptor the server inherits
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(errors, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        close(errors);
        why = "cannot start Xvfb (fork failed)";
        return "";
    }

    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    bool closed = false;
    while (!closed && (number.empty() || number.back() != '\n') && poll(&p, 1, 20000) > 0) {
        char c;
        ssize_t n = read(ready[0], &c, 1);
        if (n == 1) number += c;
        else closed = true;
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::string said = lastLine(errors);
        close(errors);
        why = "Xvfb did not start" + (said.empty() ? std::string(" within 20 s") : ": " + said);
        return "";
    }
    close(errors);
    number.pop_back();
    server().pid = pid;
    return ":" + number;
}

}  // namespace

bool ensure(std::string& why) {
    static bool tried = false, ok = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        if (std::getenv("SDL_VIDEODRIVER")) {
            ok = true;
        } else if (std::string xvfb = findOnPath("Xvfb"); !xvfb.empty()) {
            std::string display = startXvfb(xvfb, reason);
            ok = !display.empty();
            if (ok) {
                setenv("DISPLAY", display.c_str(), 1);
                unsetenv("WAYLAND_DISPLAY");
            }
        } else if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
            ok = true;
        } else {
            reason = "no display: Xvfb is not installed (scripts/setup installs it) and DISPLAY is not set";
        }
    }
    why = reason;
    return ok;
}

}  // namespace testdisplay
