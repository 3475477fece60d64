// What watch prints: the choices it last printed (or found at start) and the
// lines of a new text's changes to them; and the read it takes a text from.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "selections.h"

struct watch_state {
    std::vector<std::string> named; // the groups watched; none named: all
    // Each group seen so far with its choice as last printed or found at
    // start ("" for none), in the order first seen.
    std::vector<std::pair<std::string, std::string>> shown;
};

// Takes the choices of text (its own header read anew) and returns the
// changes against those shown, in header order, then the groups the header
// no longer declares with no choice. A group seen for the first time is a
// change, whatever its choice.
std::vector<selection> take_text(watch_state& state, const std::string& text);

// How watch's lines are written.
enum class watch_form {
    text,     // export's lines, every byte kept
    terminal, // export's lines with control characters shown as on a terminal
    json,     // export --json's objects
};

// One change as a line of export's form, or of export --json's objects;
// empty for a group whose name no export line can carry. On a terminal a
// name from the file cannot clear the screen or retitle the window.
std::string watch_line(const selection& change, watch_form form);

enum class agreed_read {
    agreed,     // two reads in a row found the same text
    disagreed,  // the text kept changing between reads: look again later
    unreadable, // errno tells why
};

// Reads the file without the writers' lock: a text counts only once a second
// read agrees with it. between runs before each read after the first (tests
// write there what another writer would).
agreed_read read_agreed(const std::string& path, std::string* text,
                        const std::function<void()>& between = {});
