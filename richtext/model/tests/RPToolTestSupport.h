// What the tests that check documents with outside programs (xmllint,
// LibreOffice) share: running a shell command for its output, asking
// whether a program is installed, the LibreOffice command and a
// per-process temporary path.
#pragma once

#include "platform/rtl/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace richtext::testing {

// Runs a shell command and answers its output (stdout and stderr).
inline std::string RunCommand(const std::string& Command) {
    std::string out;
    if (FILE* p = popen((Command + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// The start of a headless LibreOffice command with a profile of its own in
// Folder: another LibreOffice at work would take the conversion over.
inline std::string SofficeCommand(const std::string& Folder) {
    return "soffice -env:UserInstallation=file://" + Folder + "/profile --headless";
}

inline bool HasProgram(const char* Name) {
    return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

// A path that parallel test processes do not share: Prefix and Name in a
// folder of this process, removed with all it holds when the process ends,
// so that a test that stops half-way leaves nothing behind either.
inline std::string TempPath(const std::string& Prefix, const std::string& Name) {
    static const rtl::TTempFolder folder("richtext-test-");
    return folder.Path() + "/" + Prefix + "_" + Name;
}

} // namespace richtext::testing
