// One running instance per user and data folder: a lock file held for the
// life of the process marks the running instance, and a local socket lets a
// later start ask it to show itself. The request has a time-out, so a hung
// first instance cannot hang the second one.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gui {

class TSingleInstance {
public:
    // Name marks the instance (the lock file Name.lock in Folder and the
    // local socket of that folder).
    TSingleInstance(const std::string& Name, const std::string& Folder);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the lock; false when another process holds it (a lock left by a
    // process that died is taken over). A failure to make the lock file
    // counts as the first instance, so the program still starts.
    bool Acquire();
    // Serves other starts' requests on the GUI thread's event loop: each
    // calls OnActivate, then is answered. Requests made before the loop
    // runs wait for it.
    void Listen(std::function<void()> OnActivate);
    // From a later start: asks the running instance to show itself and
    // waits for its answer up to TimeoutMs. False when it did not answer in
    // time (or no instance listens). Safe on any thread; needs no event loop.
    bool ActivateRunning(int TimeoutMs) const;

    // The local socket's name.
    const std::string& ServerName() const { return serverName_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string serverName_;
};

} // namespace gui
