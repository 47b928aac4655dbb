#pragma once
// Command links in a book's pages: an address that holds "ACTION:" carries an
// action text, written with "%" for each double quote and spaces as they are
// or as "%20".

#include <string>
#include <string_view>

namespace palomith {

// True when the address holds "ACTION:" anywhere, compared after upper-casing
// the ASCII letters a to z.
bool isActionAddress(std::string_view url);

// The action text of an action address (Windows-1252 bytes): the first seven
// characters dropped whatever they are, then every "%20" made a space, then
// every remaining "%" made a double quote. Nothing else is decoded, so "%22"
// gives a double quote followed by "22".
std::string decodeActionAddress(std::string_view url);

// The address as the page wrote it, from the form in which the web engine
// hands it over (QUrl::toEncoded(): ASCII, percent-encoded). Two layers are
// undone, outermost first:
//
// 1. QUrl's tolerant parser, on meeting a "%" that is not followed by two
//    hexadecimal digits (every action text with a quoted argument has one),
//    encodes every "%" of the address as "%25", and it always encodes the
//    characters a URL may not hold raw (space, '"', '<', '>', '\', '^', '`',
//    '{', '|', '}'). When decoding every %XX once yields an address that holds
//    such a stray "%", that is what happened, and the decoded text is exactly
//    the engine's own form of the address. Otherwise the address is taken as
//    it stands.
// 2. The engine writes each non-ASCII character of the page's link as the
//    %XX escapes of its UTF-8 bytes (and, in the query of a page address, a
//    raw space as "%20"). Escapes that together form one valid UTF-8
//    multi-byte character are decoded to it. Every other escape is kept as
//    written: those are the page's own ("%20" is a space later either way;
//    "%22" stays "%22", since the books' rules read it as a quote followed by
//    "22"), and a lone escape of a byte above 7F is kept too, because a quoted
//    argument that starts with two hexadecimal letters ("%Deseja%") looks like
//    one.
//
// The result is UTF-8, for the viewer to convert to Windows-1252 before
// decodeActionAddress. Limits that no rule can undo: QUrl writes the scheme in
// lower case ("action:"). When the address holds no stray "%" (a text without
// quoted arguments), QUrl has already decoded the page's escapes of letters,
// digits, "-", ".", "_" and "~" ("%41" arrives as "A"), and a raw '"', which
// QUrl encodes as "%22", cannot be told from a written "%22"; it is kept as
// "%22".
std::string recoverWrittenAddress(std::string_view encodedUrlUtf8);

} // namespace palomith
