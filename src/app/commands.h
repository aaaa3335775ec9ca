#pragma once

#include <optional>
#include <span>

#include "program/components.h"

namespace kadrix {

class App;

// A command the user gives through a menu entry or a status bar button: the
// component that gives it and the handler that does it, which calls the core
// function doing the work. A command that may run a modal dialog or box holds
// the stepping while it runs (Stepping::Hold), so that a file read meanwhile is
// shown only after it. App::Run runs a row; the main window connects each row
// to its component. docs/commands.md lists the same rows (a test keeps it so).
struct Command {
    Component component;
    bool holdsStepping;
    void (*run)(App& app, Component component);
};

// Every command, in menu order; the update check only where it is built.
std::span<const Command> Commands();

// The row of a component; none for a component that gives no command.
std::optional<Command> CommandOf(Component component);

}  // namespace kadrix
