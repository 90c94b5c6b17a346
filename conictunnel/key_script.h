// A script of input for the fixed-step mode: what happens at which frame,
// so that a run with no person at the keys is the same every time.
//   FRAME:KEY         a key pressed before frame FRAME is drawn (frames
//                     count from 0); KEY is SDL's name ("Space", "Up", "F"),
//                     "Shift+KEY" with Shift held
//   FRAME:drag:DX:DY  the left button dragged DX, DY window points from the
//                     window's centre
//   FRAME:double-click
//   FRAME:quit        the window closed
// Entries are separated by spaces or commas, in order of frame.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

struct ScriptEntry {
    enum class Kind { key, drag, doubleClick, quit };
    int frame = 0;
    Kind kind = Kind::key;
    SDL_Keycode key = SDLK_UNKNOWN;
    bool shift = false;
    int dx = 0;
    int dy = 0;
};

// The entries, or false with why in error.
bool parseKeyScript(const std::string& text, std::vector<ScriptEntry>& entries, std::string& error);

// Puts the entry's events on SDL's queue, for the window with this id, of
// this size in points.
void pushScriptEntry(const ScriptEntry& entry, Uint32 windowId, int width, int height);
