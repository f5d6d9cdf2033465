// The hourglass over the whole program while a long command runs: it shows
// from a TBusyCursor's construction until its destruction, also when the
// command leaves by an exception. Nested ones keep it up until the last
// one goes.
#pragma once

namespace gui {

class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    // Whether the hourglass shows now.
    static bool Showing();
};

} // namespace gui
