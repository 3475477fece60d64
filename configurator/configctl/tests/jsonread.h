// A strict reader of JSON documents for the tests, independent of the writer.
#pragma once

#include <string>

// The document parsed and shown in a plain form: strings decoded between
// angle brackets, objects as {key=value,...}, arrays as [a,b], literals as
// written. Throws std::runtime_error on anything that is not one JSON value.
std::string parse_json(const std::string& text);
