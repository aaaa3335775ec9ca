#pragma once

#include <span>

#include "program/components.h"

namespace kadrix {

class App;

// What App::Run does around a command's handler, beside cancelling an encode.
enum CommandTraits : unsigned {
    kPlain = 0,
    // It may run a modal dialog or box: it holds the stepping while it runs
    // (Stepping::Hold), so that a file read meanwhile is shown only after it.
    kHoldsStepping = 1,
    // It acts on the picture: given while a first look at a file on its way is
    // painted, it waits and runs once the file is shown.
    kActsOnPicture = 2,
};

// A command the user gives through a menu entry or a status bar button: the
// component that gives it, its traits and the handler that does it, which
// calls the core function doing the work. App::Run runs a row; the main window
// connects each row to its component. docs/commands.md lists the same rows (a
// test keeps it so).
struct Command {
    Component component;
    unsigned traits;
    void (*run)(App& app, Component component);
};

// Every command, in menu order; the update check only where it is built.
std::span<const Command> Commands();

// The row of a component; null for a component that gives no command.
const Command* CommandOf(Component component);

}  // namespace kadrix
