// SPDX-License-Identifier: GPL-3.0-or-later
// The language the game speaks: Russian, its own, or English from the catalogue
// locale/en/LC_MESSAGES/druven2002.mo of the game folder. The Russian texts are the keys (msgid),
// as gettext has them; a text with no English in the catalogue stays Russian.
//
// In the sources a text the player reads is written tr("...") (trc("context", "...") where one
// Russian text needs two translations); a text kept in a table is marked N_("...") (or
// NC_("context", "...")) and translated where it is shown. xgettext finds them by these names.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Backend;
class Catalogue;

enum class Language { Russian, English };

// The language asked for by gettext's variables, each null or empty when unset: LANGUAGE (a
// colon list whose first entry naming Russian or English decides; it counts only where the locale
// is not C or POSIX, as in gettext), then LC_ALL, LC_MESSAGES and LANG, the first one set. Russian
// for "ru" and its variants, and where nothing is asked for (unset, "C", "POSIX"); English for any
// other language.
Language languageFromVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
// The same, from the process's environment.
Language languageFromEnvironment();
// "ru" or "en" (as --language takes them); empty for anything else.
std::optional<Language> languageNamed(std::string_view name);
const char* languageName(Language language);

// Takes "--language ru|en" (or "--language=ru") out of a program's arguments, so that what
// follows (a toolkit's own arguments) never sees it: the language asked for, none without the
// option. A value that is missing or neither name leaves error saying so.
struct LanguageArgument {
    std::optional<Language> language;
    std::string error;
};
LanguageArgument takeLanguageArgument(int& argc, char** argv);

// The catalogue's name in the game folder for a language ("locale\en\LC_MESSAGES\druven2002.mo").
std::string catalogueFile(Language language);

// The language of the texts from now on. English reads its catalogue through the backend; a
// catalogue that cannot be read or is damaged gets the platform's error report, and the game stays
// Russian (false). Call before the windows are made: their captions are translated as they are set.
bool startLanguage(Backend& backend, Language language);
// English from a catalogue at hand (the tests); null: Russian.
void useCatalogue(const Catalogue* catalogue);
Language currentLanguage();

// The text in the current language. In Russian, the text itself, without a look-up.
const char* tr(const char* russian);
const char* trc(const char* context, const char* russian);
inline std::string tr(const std::string& russian) { return tr(russian.c_str()); }
// Lines of a text in the current language, each translated on its own.
std::vector<std::string> translated(const std::vector<std::string>& russian);

// A pattern with its "%s" filled in by the texts in turn ("%%" is a "%"): a sentence whose words
// come partly from elsewhere, so that a translation may put them where its language wants them.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> texts);

}  // namespace ui

// Marks a text for the catalogue where it is not yet shown (a table); it is translated with tr
// where it is shown.
#define N_(text) text
#define NC_(context, text) text
