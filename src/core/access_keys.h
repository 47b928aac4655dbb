#pragma once
// Access keys of menu captions (Windows-1252 text). A single '&' marks the
// next character as the caption's key; "&&" stands for a literal '&'.

#include <string>
#include <string_view>
#include <vector>

namespace palomith {

// The key a caption marks, upper-cased; 0 when it marks none.
char accessKey(std::string_view caption);

// The caption as shown, without its marks ("&&" becomes '&').
std::string withoutAccessMarks(std::string_view caption);

// Gives each caption of one menu level a key of its own: a caption without
// one, or whose key an earlier caption already took, is marked at its first
// letter or digit that no caption has taken yet (and stays as it is when
// there is none). Separators ("-") and empty captions are left alone.
std::vector<std::string> withAccessKeys(const std::vector<std::string>& captions);

} // namespace palomith
