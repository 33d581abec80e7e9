#pragma once
// UTF-8 text as code points and back, for files that store a text one character code at a time.
// Our strings are UTF-8; a file written elsewhere may hold other bytes, and those must still come
// back as some text rather than be lost.
#include <string>

namespace plat {

// The code points of a text. A byte that starts no well-formed sequence (a stray continuation
// byte, a lead byte with too few continuation bytes after it) is taken as Latin-1, one code point.
std::u32string utf8_code_points(const std::string& text);

// Appends one code point as UTF-8. A value that is no character (a surrogate, above U+10FFFF)
// becomes U+FFFD.
void append_utf8(std::string& text, char32_t code_point);

} // namespace plat
