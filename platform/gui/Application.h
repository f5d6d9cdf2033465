// The program's event loop on the GUI thread: posting a call into it from
// any thread (the way other threads' synchronous calls reach the GUI
// thread), running it until the program terminates, reporting what a
// handler failed with, and bringing a window to the user's attention.
#pragma once

#include <exception>
#include <functional>

namespace gui {

class TWinControl;

// Queues Call to run on the GUI thread's event loop; safe from any thread.
// Needs the widget application (EnsureWidgetApplication) to exist.
void PostToMainThread(std::function<void()> Call);

// Runs the event loop until TerminateApplication; answers its exit code.
// When it ends, every thread waiting in a synchronous call is released and
// later ones return at once, so no thread can hold up the exit.
int RunMessageLoop();
// Ends the running loop (the exit code is 0), or the next one at once.
void TerminateApplication();
// Handles the events that are waiting, then returns.
void ProcessMessages();

// Reports an exception that an event's handler (or a filter, or a posted
// call) let out: an error box with its text, after which the program goes
// on. No exception ever leaves the event dispatch; while such a box is
// open, further failures are only logged, so that a handler failing again
// (a paint under the box) cannot stack boxes up.
void ReportHandlerException(const std::exception_ptr& Error);

// Restores the window of Control if it is minimised, shows it, raises it
// and asks for the input focus, unless it is the active window already;
// answers whether it is the active window afterwards (the desktop may refuse).
bool ForceForegroundWindow(TWinControl& Control);
// Draws the user's attention to the window of Control the way the desktop
// allows without taking the focus from another program (its task-bar entry
// flashes); nothing while the application is the active one already.
void RequestAttention(TWinControl& Control);

} // namespace gui
