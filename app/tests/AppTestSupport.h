// What the chat application's tests share: a private data folder (a fresh
// temporary XDG data home), a message service that records what the
// program would show, and a database with one settings row.
#pragma once

#include "app/DataModule.h"
#include "db/udbCreate.h"
#include "platform/gui/Beep.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/tests/RecordingMessages.h"
#include "platform/rtl/ChildProcess.h"
#include "platform/rtl/CodePage.h"

#include <map>
#include <string>
#include <vector>

namespace apptest {

using ::RecordingMessages;

// A temporary folder, removed with everything in it.
class TempFolder : public rtl::TTempFolder {
public:
    TempFolder() : rtl::TTempFolder("qvchat-test") {}
};

// Writes the settings row of a database (UTF-8 values).
inline void WriteSettings(const std::string& file,
                          const std::map<std::string, std::string>& values) {
    chatapp::TDataModule1 module(file);
    udb::TUdbTable& config = module.tableConfiguration;
    config.Edit();
    for (const auto& [name, value] : values)
        config.FieldByName(name)->SetAsString(rtl::Utf8ToAnsi(value));
    config.Post();
}

} // namespace apptest
