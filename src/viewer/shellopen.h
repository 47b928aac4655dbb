#pragma once
// EXECUTEOROPENFILE's file as the Windows shell reads it, on any desktop: a
// web or mail address goes to the browser or the mail program, a "file:"
// address stands for the file it names, a bare
// program name is looked up on the program search path, a file inside the
// book is found whatever its letter case, and a file runs only when it
// really is a program of this system; anything else opens with the program
// its type is opened with. Everything goes through Shell::current(), never
// through a command interpreter, and the parameters reach a program as its
// arguments, split by the Windows command-line rules.

#include <QString>
#include <QStringList>

#include <string>

// Whether the file is a program this system can start: on Unix-like systems
// an executable regular file that begins as an ELF file (7F 45 4C 46) or a
// script ("#!"); a document that merely has the execute bit (copied from a
// FAT or NTFS medium, or from a zip) is no program. On Windows, an .exe,
// .bat, .cmd or .com file.
bool isProgramFile(const QString& path);

// The program a bare name (no folder) stands for on the program search path
// (PATH): the name itself, and on systems whose programs have no suffix
// also the name without a final ".exe" ("firefox.exe" finds "firefox").
// Empty when there is none.
QString findProgramOnSearchPath(const QString& name);

// Runs or opens `fileCp1252` (the book's text with its folder placeholders
// already replaced) with `parametersCp1252`. `bookFolder` is the folder
// that holds the book, with a trailing "/": a file named below it is found
// as the book's pages are, whatever the letter case of its pieces. A
// relative path, and a bare name, are looked for in the current folder
// first. Nothing is reported to the reader when the file cannot be run or
// opened; a warning goes to the log.
void shellExecuteOrOpen(const std::string& fileCp1252, const std::string& parametersCp1252, const QString& bookFolder);
