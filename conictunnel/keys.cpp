/*
 * Turns a key press into an action by searching one table, and makes the help's list and the
 * overlay's lines from another. The two tables share no data, so a key added or moved in bindings
 * needs its row in words changed as well. Escape stands outside bindings, as its action depends on
 * whether the window is fullscreen.
 */
#include "keys.h"

namespace {

struct Binding {
    SDL_Keycode key;
    bool shift;  // true: only with Shift; false: only without
    Action action;
};

const Binding bindings[] = {
    {SDLK_SPACE, false, {Command::change, Change::pause}},
    {SDLK_UP, false, {Command::change, Change::faster}},
    {SDLK_DOWN, false, {Command::change, Change::slower}},
    {SDLK_RIGHT, false, {Command::change, Change::turnRight}},
    {SDLK_LEFT, false, {Command::change, Change::turnLeft}},
    {SDLK_r, false, {Command::change, Change::backToStart}},
    {SDLK_f, false, {Command::fullscreen}},
    {SDLK_g, false, {Command::change, Change::fog}},
    {SDLK_d, false, {Command::change, Change::rowsPerDepth}},
    {SDLK_RIGHTBRACKET, false, {Command::change, Change::moreRepeats}},
    {SDLK_LEFTBRACKET, false, {Command::change, Change::fewerRepeats}},
    {SDLK_EQUALS, false, {Command::change, Change::twistMore}},
    {SDLK_MINUS, false, {Command::change, Change::twistLess}},
    {SDLK_t, false, {Command::change, Change::nextTexture}},
    {SDLK_a, false, {Command::change, Change::aspect}},
    {SDLK_p, false, {Command::save320}},
    {SDLK_p, true, {Command::saveShown}},
    {SDLK_h, false, {Command::showKeys}},
    {SDLK_q, false, {Command::quit}},
};

// A null overlay keeps a row in the help but out of the overlay.
struct Words {
    const char* keys;
    const char* help;
    const char* overlay;
};

// The numbers in the help repeat speedKeyStep, rowsPerDepthChoices and maxRepeats from flight.h,
// and must change with them.
const Words words[] = {
    {"Space", "pause, and fly on", "SPACE  PAUSE"},
    {"Up, Down", "the forward speed, 4 rows/s a press", "ARROWS, DRAG  SPEEDS"},
    {"Left, Right", "the turning speed, 4 columns/s a press", nullptr},
    {"mouse drag", "the speeds: up or down forward, left or right turning", nullptr},
    {"R", "both speeds and the flight back to the start", "R  BACK TO THE START"},
    {"F", "fullscreen (or a double-click); F or Escape leaves it", "F  FULLSCREEN"},
    {"G", "fog toward the far end, on or off", "G  FOG"},
    {"D", "texture rows per depth: 1, 2, 4, 8", "D  ROWS PER DEPTH"},
    {"[ ]", "fewer or more repeats around the tunnel, 1 to 16", "[ ]  REPEATS"},
    {"- =", "twist one way or the other, a column per depth step", "- =  TWIST"},
    {"T", "the next texture", "T  NEXT TEXTURE"},
    {"A", "square pixels, a 4:3 screen's, or stretched", "A  SQUARE, 4:3, STRETCHED"},
    {"P", "a PNG of the frame at 320 x 200; Shift+P as shown", "P  SAVE A PNG"},
    {"H", "show the keys again", "H  THESE KEYS"},
    {"Q", "quit; so does Escape in a window", "Q  QUIT"},
};

}  // namespace

std::optional<Action> actionOfKey(SDL_Keycode key, std::uint16_t modifiers, bool fullscreen)
{
    // With Ctrl, Alt or the GUI key held there is no action, even for Escape, so shortcuts of the
    // desktop don't steer the flight. Caps Lock and Num Lock aren't in the mask and change
    // nothing.
    if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0)
        return std::nullopt;
    if (key == SDLK_ESCAPE)
        return Action{fullscreen ? Command::leaveFullscreen : Command::quit};
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    // Shift is compared for P alone, which has two rows: Shift+P passes over save320 and finds
    // saveShown, while Shift+F does the same as F. A second row for another key would not be
    // reached unless this test names that key too.
    for (const Binding& binding : bindings)
        if (binding.key == key && (binding.key != SDLK_p || binding.shift == shift))
            return binding.action;
    return std::nullopt;
}

std::string keysHelp()
{
    std::string text;
    for (const Words& w : words) {
        std::string line = std::string("  ") + w.keys;
        // Pads the keys to a column of 20: "Up, Down" with its indent is 10 characters and gets 10
        // spaces. Keys of more than 18 characters would be cut.
        line.resize(20, ' ');
        text += line + w.help + "\n";
    }
    return text;
}

std::vector<std::string> keysOverlay()
{
    std::vector<std::string> lines;
    for (const Words& w : words)
        if (w.overlay != nullptr)
            lines.emplace_back(w.overlay);
    return lines;
}
