/*
 * Turns a script's text into entries, and an entry into the SDL events that a person's keys and
 * mouse would cause. parseKeyScript cuts the text into words and has parseEntry read them;
 * pushScriptEntry queues the events, so they arrive through the same queue as real input. Parsed
 * entries are in order of frame, because a script that goes back is refused.
 */
#include "key_script.h"

#include <charconv>

namespace {

// The whole text must be the number: 12x fails because at stops before end, although value is by
// then 12. A leading plus or space fails as well, while a minus is taken.
bool wholeNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// FRAME:ACTION into the entry.
bool parseEntry(const std::string& word, ScriptEntry& entry)
{
    // The first colon parts frame from action, so the action may hold colons itself:
    // 30:drag:10:-20 gives frame 30, then dx 10 and dy -20, which is upward.
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos || !wholeNumber(word.substr(0, colon), entry.frame) || entry.frame < 0)
        return false;
    std::string action = word.substr(colon + 1);
    if (action == "quit") {
        entry.kind = ScriptEntry::Kind::quit;
        return true;
    }
    if (action == "double-click") {
        entry.kind = ScriptEntry::Kind::doubleClick;
        return true;
    }
    if (action.starts_with("drag:")) {
        const std::string by = action.substr(5);
        const std::size_t split = by.find(':');
        entry.kind = ScriptEntry::Kind::drag;
        return split != std::string::npos && wholeNumber(by.substr(0, split), entry.dx) &&
               wholeNumber(by.substr(split + 1), entry.dy);
    }
    if (action.starts_with("Shift+")) {
        entry.shift = true;
        action = action.substr(6);
    }
    entry.kind = ScriptEntry::Kind::key;
    entry.key = SDL_GetKeyFromName(action.c_str());
    return entry.key != SDLK_UNKNOWN;
}

void push(SDL_Event event)
{
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void pushButton(Uint32 type, Uint32 windowId, int x, int y, Uint8 clicks)
{
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

}  // namespace

bool parseKeyScript(const std::string& text, std::vector<ScriptEntry>& entries, std::string& error)
{
    entries.clear();
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // One step past the end reads as a space, so the last word is finished like the others.
        // Runs of separators leave the word empty and are skipped; an empty script is thus valid,
        // with no entries.
        const char c = i < text.size() ? text[i] : ' ';
        if (c != ' ' && c != ',') {
            word += c;
            continue;
        }
        if (word.empty())
            continue;
        ScriptEntry entry;
        if (!parseEntry(word, entry)) {
            error = "'" + word + "' is not FRAME:KEY, FRAME:drag:DX:DY, FRAME:double-click or FRAME:quit";
            return false;
        }
        // Equal frames are allowed and keep their order in the script.
        if (!entries.empty() && entry.frame < entries.back().frame) {
            error = "'" + word + "' comes before a frame already passed";
            return false;
        }
        entries.push_back(entry);
        word.clear();
    }
    return true;
}

void pushScriptEntry(const ScriptEntry& entry, Uint32 windowId, int width, int height)
{
    const int x = width / 2;
    const int y = height / 2;
    SDL_Event event{};
    switch (entry.kind) {
    case ScriptEntry::Kind::quit:
        event.type = SDL_QUIT;
        push(event);
        break;
    case ScriptEntry::Kind::key:
        event.type = SDL_KEYDOWN;
        event.key.windowID = windowId;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = entry.key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(entry.key);
        event.key.keysym.mod = entry.shift ? KMOD_LSHIFT : KMOD_NONE;
        push(event);
        break;
    // The click count is filled in by hand, since no real mouse is there for SDL to count: 1 for
    // the first press and release, 2 for the second pair.
    case ScriptEntry::Kind::doubleClick:
        pushButton(SDL_MOUSEBUTTONDOWN, windowId, x, y, 1);
        pushButton(SDL_MOUSEBUTTONUP, windowId, x, y, 1);
        pushButton(SDL_MOUSEBUTTONDOWN, windowId, x, y, 2);
        pushButton(SDL_MOUSEBUTTONUP, windowId, x, y, 2);
        break;
    case ScriptEntry::Kind::drag:
        // The press comes first, at the centre, so that there is a held button and a point to
        // measure the drag from; one motion covers the whole way, and the release is at its end.
        pushButton(SDL_MOUSEBUTTONDOWN, windowId, x, y, 1);
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x + entry.dx;
        event.motion.y = y + entry.dy;
        event.motion.xrel = entry.dx;
        event.motion.yrel = entry.dy;
        push(event);
        pushButton(SDL_MOUSEBUTTONUP, windowId, x + entry.dx, y + entry.dy, 1);
        break;
    }
}
