#pragma once
// The text a reader sees on an HTML page, for searching: markup, comments,
// scripts and style sheets left out, character references decoded, white
// space collapsed. Pages come as bytes in UTF-8 or in Windows-1252.

#include <string>
#include <string_view>

namespace palomith {

enum class PageEncoding { Utf8, Windows1252 };

// The encoding a page is read in: a byte-order mark first, then a charset
// declared in a <meta> tag near the top ("utf-8" / "utf8"; Windows-1252 for
// "windows-1252", "iso-8859-1", "latin1", "us-ascii" and their aliases, as
// browsers read them); an undeclared or unknown charset is UTF-8 when the
// bytes are well-formed UTF-8 and Windows-1252 otherwise.
PageEncoding detectPageEncoding(std::string_view html);

// `html` as UTF-8 in the given encoding. Malformed UTF-8 becomes U+FFFD; a
// UTF-8 byte-order mark is dropped.
std::string pageToUtf8(std::string_view html, PageEncoding encoding);

struct PageText {
    std::string title; // text of the first <title>, collapsed; empty without one
    std::string text;  // everything else the page shows, collapsed
};

// The text of a page, in UTF-8. Elements whose content is never shown
// (script, style, noscript, template) are left out with their content;
// tags that start a new block (anything but the inline ones such as <b>,
// <span>, <a>, <font>) separate words. Character references: the named ones
// of HTML 4 (&amp; &eacute; &nbsp; &euro; ...; those of Latin-1 also without
// the closing semicolon, as browsers accept them) and numeric ones (&#233;
// &#xE9;, with 128..159 read as Windows-1252 as browsers do). Runs of white
// space, no-break spaces included, become one space; the texts hold no
// leading or trailing space. Any bytes are accepted: unclosed tags,
// comments and quotes end at the end of the page; the work is linear in the
// size of the page.
PageText extractPageText(std::string_view html);

} // namespace palomith
