// The version query on a thread of its own: it posts the form once and
// hands the answer to the GUI thread, where the window compares it. Its
// owner waits for it when it goes (the query has a time-out).
#pragma once

#include "chat/connection/unitClientXMLServer.h"
#include "platform/rtl/Threads.h"

#include <functional>
#include <string>

namespace chatapp {

class TNewsCheckThread : public rtl::TThread {
public:
    TNewsCheckThread(std::string Url, std::string Params,
                     std::function<void(const std::string&)> Answered)
        : url_(std::move(Url)), params_(std::move(Params)), answered_(std::move(Answered)) {}
    ~TNewsCheckThread() override {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override {
        const std::string answer = chat::TclientXMLServer::PostHttp(url_, params_);
        if (!Terminated()) Synchronize([&] { answered_(answer); });
    }

private:
    std::string url_, params_;
    std::function<void(const std::string&)> answered_;
};

} // namespace chatapp
