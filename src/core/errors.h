#pragma once
// Failures of the viewer's rules. Each carries the text that the standard
// error box shows to the reader; messages are UTF-8.
//
// Code that hits a failure throws; only the event boundaries of the viewer
// (the create handler and each slot) catch, and they show the message.

#include <stdexcept>
#include <string>

namespace palomith {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file step failed: open, size, seek, read, write, close.
class InOutError : public Error {
public:
    using Error::Error;
};

// A value did not fit its grammar ("'%s' is not a valid integer value").
class ConvertError : public Error {
public:
    using Error::Error;
};

// A line, position or item that does not exist ("List index out of bounds (%d)",
// "Menu index out of range").
class IndexError : public Error {
public:
    using Error::Error;
};

// "List index out of bounds (N)".
IndexError listIndexError(long long index);

// The run of an action text ended on purpose (APPLICATIONEXIT()); nothing is
// shown for it. Deliberately not an Error, so that error boxes never see it.
class SilentStop : public std::exception {
public:
    const char* what() const noexcept override { return "silent stop"; }
};

} // namespace palomith
