// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/language.h"

#include <cstdlib>
#include <memory>

#include "ui/backend.h"
#include "ui/catalogue.h"
#include "ui/files.h"

using ui::tr;

namespace ui {

namespace {

// The language part of a locale name: "ru" of "ru_RU.UTF-8", "ru@petr1708", "ru.KOI8-R".
std::string_view languagePart(std::string_view locale) {
    const size_t end = locale.find_first_of("_.@");
    return end == std::string_view::npos ? locale : locale.substr(0, end);
}

// Null and empty count alike as unset, so an empty LC_ALL falls through to LC_MESSAGES and then
// LANG.
bool set(const char* v) { return v && *v; }

// The C locale asks for no language ("C", "POSIX", "C.UTF-8").
bool isCLocale(std::string_view locale) { return locale == "POSIX" || languagePart(locale) == "C"; }

// The catalogue pointer is what look-ups use. It points into owned after startLanguage, or at an
// object the caller of useCatalogue keeps; null makes every text come back in Russian.
struct Current {
    Language language = Language::Russian;
    const Catalogue* catalogue = nullptr;
    std::unique_ptr<Catalogue> owned;  // the one read by startLanguage
};
Current& current() {
    static Current c;
    return c;
}

}  // namespace

Language languageFromVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : nullptr;
    // The locale is judged before LANGUAGE is looked at: LANGUAGE=en with LANG=C still gives
    // Russian.
    if (!locale || isCLocale(locale)) return Language::Russian;
    if (set(language)) {
        std::string_view list = language;
        // Entries naming neither language are passed over: "de:ru_RU:en" skips "de", then "ru_RU"
        // is cut to "ru" and gives Russian.
        while (!list.empty()) {
            const size_t colon = list.find(':');
            const std::string_view part = languagePart(list.substr(0, colon));
            if (part == "ru") return Language::Russian;
            if (part == "en") return Language::English;
            // After the last entry there is no colon, so the list becomes empty and the loop ends.
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
        // A LANGUAGE that names neither decides without going back to the locale: "de" gives
        // English even under LANG=ru_RU.
        return Language::English;
    }
    return languagePart(locale) == "ru" ? Language::Russian : Language::English;
}

Language languageFromEnvironment() {
    return languageFromVariables(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                 std::getenv("LANG"));
}

std::optional<Language> languageNamed(std::string_view name) {
    if (name == "ru") return Language::Russian;
    if (name == "en") return Language::English;
    return std::nullopt;
}

const char* languageName(Language language) { return language == Language::English ? "en" : "ru"; }

LanguageArgument takeLanguageArgument(int& argc, char** argv) {
    LanguageArgument out;
    // The program's name in argv[0] stays where it is; an empty argument list has none to keep.
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        const std::string_view a = argv[i];
        std::optional<std::string_view> value;
        if (a == "--language") {
            if (i + 1 >= argc) {
                out.error = "--language needs a value: ru or en";
                continue;
            }
            // The next argument is taken as the value whatever it looks like, and the extra step
            // keeps it out of the kept ones.
            value = argv[++i];
        } else if (a.substr(0, 11) == "--language=") {
            value = a.substr(11);
        } else {
            // kept never runs ahead of i, so the arguments can be moved down in place: "game
            // --language en -x" becomes "game -x" with argc 2.
            argv[kept++] = argv[i];
            continue;
        }
        // When the option is repeated the last value sets the language, but an error from an
        // earlier one stays.
        out.language = languageNamed(*value);
        if (!out.language) out.error = "unknown language '" + std::string(*value) + "': ru or en";
    }
    // Keeps the convention that argv[argc] is null after the list has been shortened.
    if (kept < argc) argv[kept] = nullptr;
    argc = kept;
    return out;
}

std::string catalogueFile(Language language) {
    return std::string("locale\\") + languageName(language) + "\\LC_MESSAGES\\druven2002.mo";
}

bool startLanguage(Backend& backend, Language language) {
    Current& c = current();
    // Going back to Russian first means a failed read below needs no undoing, and no look-up can
    // reach the old catalogue when owned is replaced.
    c.language = Language::Russian;
    c.catalogue = nullptr;
    useLanguageFolder("");
    if (language == Language::Russian) return true;
    const std::string file = catalogueFile(language);
    std::optional<Catalogue> read;
    if (std::optional<std::string> bytes = backend.readFile(file)) read = Catalogue::read(*bytes);
    if (!read) {
        backend.errorReport(file);
        return false;
    }
    c.owned = std::make_unique<Catalogue>(std::move(*read));
    c.catalogue = c.owned.get();
    c.language = language;
    // The scripts, remarks, walkthrough and pictures of that language, where it has its own.
    useLanguageFolder(languageName(language));
    return true;
}

void useCatalogue(const Catalogue* catalogue) {
    // The catalogue is borrowed: the caller must keep it alive until another is set. The language
    // folder is left as it was.
    current().catalogue = catalogue;
    current().language = catalogue ? Language::English : Language::Russian;
}

Language currentLanguage() { return current().language; }

const char* tr(const char* russian) {
    const Catalogue* catalogue = current().catalogue;
    if (!catalogue) return russian;
    const char* found = catalogue->find(russian);
    // A text without a translation comes back as the pointer passed in, so it lives only as long
    // as the argument.
    return found ? found : russian;
}

const char* trc(const char* context, const char* russian) {
    const Catalogue* catalogue = current().catalogue;
    if (!catalogue) return russian;
    std::string key = context;
    // In gettext's compiled catalogues a context and its text form one key, joined by this byte. A
    // miss returns the Russian text without the context.
    key += '\x04';
    key += russian;
    const char* found = catalogue->find(key);
    return found ? found : russian;
}

std::vector<std::string> translated(const std::vector<std::string>& russian) {
    std::vector<std::string> out;
    out.reserve(russian.size());
    for (const std::string& line : russian) out.push_back(tr(line));
    return out;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> texts) {
    std::string out;
    out.reserve(pattern.size() + 32);
    auto next = texts.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A "%" before any other character, or at the end of the pattern, is copied as it stands.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == '%')) {
            // "%s: 5%%" with "A" gives "A: 5%". A "%s" beyond the last text adds nothing, and
            // texts put in are not searched for "%s" themselves.
            if (pattern[++i] == '%')
                out += '%';
            else if (next != texts.end())
                out += *next++;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace ui
