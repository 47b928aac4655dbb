#pragma once
// Letter case and accents folded away, so that a reader's "acao" finds
// "Ação" and "ELEVE" finds "élève", and the words of a text as search sees
// them. All text here is UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace palomith {

// The code point at `pos`, advancing `pos` past it. A malformed sequence
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut
// short), as decodeUtf8 delimits it, yields one U+FFFD, so every input is
// walked in linear time.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);

// True for the characters that make up words: ASCII letters and digits and
// every character from U+0080 up except spaces, punctuation and symbols of
// the Latin-1 Supplement and the General Punctuation block. Combining marks
// belong to the word they follow.
bool isWordCharacter(char32_t cp);

// Appends the folded form of one character: ASCII letters in small letters;
// the letters of Latin-1 Supplement, Latin Extended-A and the common ones of
// Latin Extended-B without their accents, in small letters ("É" -> "e",
// "Ł" -> "l"), ligatures spelt out ("ß" -> "ss", "Æ" -> "ae", "œ" -> "oe");
// Greek and Cyrillic capitals in small letters; combining accents
// (U+0300..U+036F) dropped. Anything else is appended as it is.
void appendFolded(std::string& out, char32_t cp);

// The folded form of a whole UTF-8 text, character by character.
std::string foldText(std::string_view text);

} // namespace palomith
