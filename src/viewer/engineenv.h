#pragma once
// The web engine's surroundings, set before the application object exists:
// how much the engine writes to the terminal, and the language of its own
// texts (context menu, error pages, dialogs).

#include <QByteArray>
#include <QLocale>
#include <QStringList>

class QCoreApplication;

// The variable that turns the engine's diagnostics back on (set and not "0").
inline constexpr char kEngineLogVariable[] = "PALOMITH_ENGINE_LOG";

// The engine's language for a locale, as its locale files name languages:
// "pt-BR", "de-DE", "en-US". Empty for the C locale, which names none.
QByteArray engineLanguage(const QLocale& locale);

// The engine's command line: `userFlags` (QTWEBENGINE_CHROMIUM_FLAGS as the
// user set it) first and unchanged, then ours: the language of `locale`
// unless the user chose one with --lang, and, when `quiet`, no messages
// below fatal unless the user chose a level with --log-level.
QByteArray engineFlags(const QByteArray& userFlags, bool quiet, const QLocale& locale);

// Sets the engine's command line for the system's locale and, unless
// PALOMITH_ENGINE_LOG asks for them, switches off the engine's start-up
// report, its processes' diagnostics and the pages' script messages. Must run before the application
// object is made.
void prepareEngineEnvironment();

// Loads Qt's own translations and the engine's for `locale` from Qt's
// translation folder and installs them in the application. Returns the
// catalogues installed ("qt", "qtwebengine"); a language without a catalogue
// installs nothing and the texts stay English.
QStringList installQtTranslations(QCoreApplication& app, const QLocale& locale);
