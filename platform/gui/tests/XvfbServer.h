// A private X server for tests that need a real one (the clipboard): Xvfb
// on a free display that it picks itself, DISPLAY pointed at it and Qt's
// platform set to xcb before the application exists, stopped at the end.
// Tests skip when Xvfb is not installed.
#pragma once

#include <QString>
#include <QTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class XvfbServer {
public:
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "800x600x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number, then a new line, once it is ready.
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // One server for the whole test program: the application stays
    // connected to the first one it met.
    static XvfbServer& Shared() {
        static XvfbServer server;
        return server;
    }

    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

// Runs a command on the private display and answers its output.
inline std::string RunOnDisplay(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Runs a command on the private display while this program's event loop
// answers what the command asks of it (the clipboard, key events); answers
// the command's output.
inline std::string RunWhileLooping(const std::string& command) {
    std::string out;
    std::atomic<bool> finished = false;
    std::thread runner([&] {
        out = RunOnDisplay(command);
        finished = true;
    });
    while (!finished)
        QTest::qWait(5);
    runner.join();
    return out;
}

// What xclip reads of the clipboard (xclip -selection clipboard -o ARGS).
inline std::string ReadClipboardWithXclip(const std::string& args) {
    return RunWhileLooping("xclip -selection clipboard -o " + args);
}

// Whether xdotool and xmodmap, which type for TypeWithXdotool, are there.
inline bool CanTypeWithXdotool() {
    return !RunOnDisplay("command -v xdotool").empty() &&
           !RunOnDisplay("command -v xmodmap").empty();
}

// Types Text (UTF-8) into the focused window with xdotool, the way a user's
// keys arrive. Its characters beyond ASCII get keys of their own first:
// xdotool would otherwise remap one key for each and restore it at once,
// racing the window's reading of the new map. The keys taken start above
// the server's spare modifier keys (203 to 207), whose characters would
// arrive with Alt or Meta held.
inline void TypeWithXdotool(const std::string& text) {
    constexpr int kFirstKey = 208;
    std::string map = "xmodmap";
    std::set<char32_t> mapped;
    for (char32_t c : QString::fromStdString(text).toUcs4())
        if (c >= 0x80 && mapped.insert(c).second) {
            char name[16];
            std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(c));
            const int keycode = kFirstKey + static_cast<int>(mapped.size()) - 1;
            map += " -e 'keycode " + std::to_string(keycode) + " = " + name + "'";
        }
    if (!mapped.empty()) RunWhileLooping(map);
    RunWhileLooping("xdotool type --delay 20 '" + text + "'");
}
