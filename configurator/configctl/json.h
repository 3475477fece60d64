// Writing JSON text.
#pragma once

#include <string>

// The text as a JSON string, quotes included: quotes, backslashes and control
// characters escaped, UTF-8 kept as it is. Bytes that are not UTF-8 (the file
// may be in another encoding) become U+FFFD, so the document stays valid.
std::string json_string(const std::string& text);
