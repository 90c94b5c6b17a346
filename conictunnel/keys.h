// The keys, the same words as the page's: one table for what each key does,
// the help's list and the overlay over the first frames.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "flight.h"

// What a key asks of the window, beyond a change of the flight.
enum class Command { change, fullscreen, leaveFullscreen, save320, saveShown, showKeys, quit };

struct Action {
    Command command;
    Change change = Change::pause;  // for Command::change
};

// The action of a key pressed with these modifiers, if any. Escape leaves
// fullscreen, and quits a window.
std::optional<Action> actionOfKey(SDL_Keycode key, std::uint16_t modifiers, bool fullscreen);

// The keys as --help lists them, one a line, indented.
std::string keysHelp();

// The keys as the overlay shows them: short lines, capitals only.
std::vector<std::string> keysOverlay();
