// Names read from a file, shown on a terminal: a control byte in a choice's
// name must not move the cursor, clear the screen or retitle the window. Made
// in report.cpp, with the messages that are shown so.
#pragma once

#include <cstdio>
#include <string>

// The text with every control character (C0 but the line feed, DEL, C1) and
// every byte that is no part of UTF-8 written as ls writes it by default:
// each run of them as $'...' with C escapes (\a \b \t \v \f \r) or three
// octal digits per byte, so ESC reads $'\033'. Everything else is kept.
std::string terminal_text(const std::string& text);

// Writes every byte of the text to out, as terminal_text gives it where out
// is a terminal.
void write_shown(std::FILE* out, const std::string& text);
