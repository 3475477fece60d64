// Helpers that cut a text line in place: words, line ends and XML comments.
#pragma once

#include <cstddef>

// Cuts the line at its first blank; returns the text behind it, the empty text
// at the end when there is no blank, or null for an empty line.
char* next_parm(char* line);

// Strips trailing line feeds, carriage returns and blanks.
void chomp(char* line);

// A heap copy of the string that lives until the process ends; throws
// memory_exhausted ("Out of Memory") when there is no memory for it.
char* NewString(const char* text);

// Cuts the line where "<!" opens a comment; returns the text five characters
// behind the '<', or the empty text at the end when there is no opener.
char* xml_pre_chomp_comment(char* line);

// The first character of the marker text that xml_pre_chomp_comment would
// give for this chomped line of length n, without cutting it: behind the
// first "<!" that the helper accepts (at the start, or where three more
// characters follow it), or the line's own first character when there is no
// opener or nothing behind it. NUL when the marker text is empty. The
// rewriter asks it of every line, to copy most of them without cutting.
char marker_start(const char* line, std::size_t n);

// Cuts a comment's text at its closer "-->" and one blank before it; returns
// the text behind the closer, or the empty text at the end when there is none.
char* xml_chomp_comment(char* text);
