// SPDX-License-Identifier: GPL-3.0-or-later
// The language of the texts: chosen from gettext's variables, read from a compiled catalogue, and
// what the texts become in each language.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "mo_file.h"
#include "scratch_dir.h"
#include "ui/catalogue.h"
#include "ui/headless/headless_backend.h"
#include "ui/language.h"

using ui::Language;

namespace {

// The catalogue in use is shared by the whole program. Dropping it in a destructor brings Russian
// back even when an ASSERT leaves the test early, so later tests do not start in English.
struct Russian {
    ~Russian() { ui::useCatalogue(nullptr); }
};

}  // namespace

TEST(Language, FollowsGettextVariables) {
    // nullptr stands for a variable that is not set and "" for one set to nothing; both are passed
    // over. So LC_ALL="" with LC_MESSAGES=ru_RU.UTF-8 and LANG=en_US.UTF-8 gives Russian: the
    // empty LC_ALL is skipped and LC_MESSAGES decides before LANG is looked at.
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        Language want;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, Language::Russian},  // nothing asked for
        {"", "", "", "", Language::Russian},
        {nullptr, nullptr, nullptr, "C", Language::Russian},
        {nullptr, nullptr, nullptr, "POSIX", Language::Russian},
        {nullptr, nullptr, nullptr, "C.UTF-8", Language::Russian},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", Language::Russian},
        {nullptr, nullptr, nullptr, "ru", Language::Russian},
        {nullptr, nullptr, nullptr, "ru_UA@euro", Language::Russian},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::English},  // any other language
        {nullptr, nullptr, nullptr, "rus", Language::English},          // not Russian's code
        // The first of LC_ALL, LC_MESSAGES and LANG that is set decides.
        {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", Language::English},
        {nullptr, "", "ru_RU.UTF-8", "en_US.UTF-8", Language::Russian},
        {nullptr, "", "", "en_US.UTF-8", Language::English},
        {nullptr, "C", "ru_RU.UTF-8", "ru_RU.UTF-8", Language::Russian},
        // LANGUAGE: its first entry that is Russian or English, others skipped; neither: English.
        {"en", nullptr, nullptr, "ru_RU.UTF-8", Language::English},
        {"ru", nullptr, nullptr, "en_US.UTF-8", Language::Russian},
        {"de:fr:ru:en", nullptr, nullptr, "en_US.UTF-8", Language::Russian},
        {"de_AT:en_GB:ru", nullptr, nullptr, "ru_RU.UTF-8", Language::English},
        {"de:fr", nullptr, nullptr, "ru_RU.UTF-8", Language::English},
        {"::ru", nullptr, nullptr, "de_DE.UTF-8", Language::Russian},
        {"", nullptr, nullptr, "en_US.UTF-8", Language::English},  // an empty LANGUAGE is no list
        // ... and counts only where the locale is not C, as gettext has it.
        {"en", nullptr, nullptr, "C", Language::Russian},
        {"en", nullptr, nullptr, nullptr, Language::Russian},
        {"en", "POSIX", nullptr, "ru_RU.UTF-8", Language::Russian},
    };
    for (const auto& c : cases) {
        // Keeps unset and empty apart in the failure message, since the table tests both.
        auto show = [](const char* v) { return v ? '"' + std::string(v) + '"' : std::string("unset"); };
        EXPECT_EQ(ui::languageFromVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.want)
            << "LANGUAGE=" << show(c.language) << " LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages)
            << " LANG=" << show(c.lang);
    }
}

// The option is stricter than the variables: "ru_RU" is refused here, though as a locale it means
// Russian. The catalogue's path is written with backslashes, like the game's other file names.
TEST(Language, NamesOfTheOption) {
    EXPECT_EQ(ui::languageNamed("ru"), Language::Russian);
    EXPECT_EQ(ui::languageNamed("en"), Language::English);
    for (const char* bad : {"", "EN", "english", "ru_RU", "de"}) EXPECT_FALSE(ui::languageNamed(bad)) << bad;
    EXPECT_EQ(ui::catalogueFile(Language::English), "locale\\en\\LC_MESSAGES\\druven2002.mo");
}

TEST(Catalogue, ReadsTextsAndContextsAndFallsBackToRussian) {
    Russian restore;
    // "\x04" joins a context to its text, as gettext stores it. A hex escape swallows any hex
    // digits that follow, so a text beginning with a digit or a letter from a to f would need the
    // literal split after it. Six entries go in; the header and the empty translation are not
    // counted, which leaves four.
    const auto c = ui::Catalogue::read(test::moFile({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                               {"Да", "Yes"},
                                               {"Пусто", ""},
                                               {"card\x04Нет", "No card"},
                                               {"Нет", "No"},
                                               {"Окно", "Window\0Windows"}}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), 4u);  // neither the header nor the empty translation
    EXPECT_EQ(ui::tr("Да"), std::string("Да"));  // Russian until a catalogue is in use

    // Putting a catalogue in use is also what makes the current language English; the test sets no
    // language besides.
    ui::useCatalogue(&*c);
    EXPECT_EQ(ui::currentLanguage(), Language::English);
    EXPECT_EQ(ui::tr("Да"), std::string("Yes"));
    EXPECT_EQ(ui::tr("Нет"), std::string("No"));
    EXPECT_EQ(ui::trc("card", "Нет"), std::string("No card"));
    EXPECT_EQ(ui::trc("other", "Нет"), std::string("Нет"));  // a context with no entry: the Russian
    EXPECT_EQ(ui::tr("Пусто"), std::string("Пусто"));         // an empty translation: the Russian
    EXPECT_EQ(ui::tr("Не переведено"), std::string("Не переведено"));
    EXPECT_EQ(ui::tr("Окно"), std::string("Window"));  // of plural forms the first

    ui::useCatalogue(nullptr);
    const char* russian = "Нет";
    // Two char pointers are compared by address here, which is the point. The checks above wrap
    // one side in std::string to compare the letters instead.
    EXPECT_EQ(ui::tr(russian), russian);  // the very text, not a copy
}

// With two entries the file is laid out as a header of 28 bytes, the table of originals at 28, the
// table of translations at 44 and the strings from 60 on. A table entry is a length and then an
// offset, four bytes each. The patches below depend on this layout and on there being two entries.
TEST(Catalogue, RefusesWhatReachesOutsideTheFile) {
    const std::string good = test::moFile({{"", "header"}, {"Да", "Yes"}});
    ASSERT_TRUE(ui::Catalogue::read(good));
    // Big-endian files are read as well.
    std::string big = good;
    // Turns round each four-byte word of the header and both tables, 28 + 2 * 8 * 2 = 60 bytes or
    // 15 words. The strings behind them are bytes and have no order to change.
    for (size_t i = 0; i + 4 <= 28 + 2 * 8 * 2; i += 4) std::swap(big[i], big[i + 3]), std::swap(big[i + 1], big[i + 2]);
    ASSERT_TRUE(ui::Catalogue::read(big));
    EXPECT_STREQ(ui::Catalogue::read(big)->find("Да"), "Yes");

    // Writes one little-endian word into a copy, so each case breaks a single field of a file that
    // is otherwise good.
    auto patched = [&good](size_t at, std::uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
        return s;
    };
    // The offsets name the fields: 8 is the number of entries, 12 the place of the originals'
    // table, 40 the offset of the second original, 52 and 56 the length and offset of its
    // translation. For the wrap, "Yes" is 3 long, and 0xffffffff + 3 is 2 in 32 bits, which would
    // look like a place inside the file if the sum were not guarded.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than a header", good.substr(0, 10)},
        {"no magic number", patched(0, 0x12345678)},
        {"a later major revision", patched(4, 0x20000)},
        {"more entries than the tables hold", patched(8, 0x10000000)},
        {"a table beyond the end", patched(12, std::uint32_t(good.size()))},
        {"a string beyond the end", patched(28 + 8 + 4, std::uint32_t(good.size()) - 1)},
        {"a string longer than the file", patched(28 + 16 + 8, 0xfffffff0)},
        {"an offset that wraps around", patched(28 + 16 + 8 + 4, 0xffffffff)},
        {"cut off inside the strings", good.substr(0, good.size() - 2)},
        {"a string without its zero byte", good.substr(0, good.size() - 1) + "x"},
    };
    for (const auto& c : cases) EXPECT_FALSE(ui::Catalogue::read(c.bytes)) << c.what;
    // Every cut of the file is refused, never read past.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ui::Catalogue::read(good.substr(0, n))) << n;
}

// The other tests read files made by the test helper; this one checks the reader against gettext's
// own compiler, so msgfmt must be installed where the tests run.
TEST(Catalogue, ReadsWhatMsgfmtWrites) {
    const auto dir = test::scratchDir();
    {
        // The inner block closes the stream, so the text is on disk before msgfmt opens it.
        std::ofstream po(dir / "en.po");
        po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgid \"Выход\"\nmsgstr \"Exit\"\n\n"
              "msgctxt \"data1 01.2\"\nmsgid \"Выход\"\nmsgstr \"Way out\"\n\n"
              "#, fuzzy\nmsgid \"Дверь\"\nmsgstr \"Door\"\n\n"
              "msgid \"Пусто\"\nmsgstr \"\"\n";
    }
    const std::string command = "msgfmt -o '" + (dir / "en.mo").string() + "' '" + (dir / "en.po").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "en.mo", std::ios::binary);
    // The parentheses round the first iterator keep this from being read as the declaration of a
    // function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The bytes are in memory by now, so the folder can go before the checks that may end the
    // test.
    std::filesystem::remove_all(dir);
    const auto c = ui::Catalogue::read(bytes);
    ASSERT_TRUE(c);
    EXPECT_STREQ(c->find("Выход"), "Exit");
    // A context is looked up as part of the key, joined by "\x04", so the same word can have two
    // translations side by side.
    EXPECT_STREQ(c->find("data1 01.2\x04Выход"), "Way out");
    EXPECT_EQ(c->find("Дверь"), nullptr);  // a fuzzy entry is not compiled in
    EXPECT_EQ(c->find("Пусто"), nullptr);
}

TEST(Language, AnUnreadableCatalogueIsReportedAndTheGameStaysRussian) {
    Russian restore;
    const auto root = test::scratchDir();
    std::filesystem::create_directories(root / "locale" / "en" / "LC_MESSAGES");
    // Three ways to fail: an empty file, one with the wrong contents and, for "-", no file at all.
    // "-" is a sign for the branch below and is never written.
    for (const std::string& bytes : {std::string(), std::string("not a catalogue"), std::string("-")}) {
        const auto mo = root / "locale" / "en" / "LC_MESSAGES" / "druven2002.mo";
        if (bytes == "-")
            std::filesystem::remove(mo);
        else
            std::ofstream(mo, std::ios::binary) << bytes;
        // A new backend each round, so its list of boxes starts empty and exactly one report is
        // expected.
        ui::HeadlessBackend backend(root, root);
        EXPECT_FALSE(ui::startLanguage(backend, Language::English)) << bytes;
        EXPECT_EQ(ui::currentLanguage(), Language::Russian);
        EXPECT_STREQ(ui::tr("Да"), "Да");
        ASSERT_EQ(backend.uncheckedBoxes.size(), 1u) << bytes;
        // The report itself is in Russian, as there is no catalogue to translate it with.
        EXPECT_EQ(backend.uncheckedBoxes.front().text, "Не удаётся прочитать файл \"locale\\en\\LC_MESSAGES\\druven2002.mo\"");
    }
    {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when the backend reads it.
        std::ofstream(root / "locale" / "en" / "LC_MESSAGES" / "druven2002.mo", std::ios::binary)
            << test::moFile({{"Да", "Yes"}});
        ui::HeadlessBackend backend(root, root);
        EXPECT_TRUE(ui::startLanguage(backend, Language::English));
        EXPECT_TRUE(backend.uncheckedBoxes.empty());
        EXPECT_STREQ(ui::tr("Да"), "Yes");
        // Going back to Russian must drop the English catalogue, not just succeed: the text
        // checked next is the original again.
        EXPECT_TRUE(ui::startLanguage(backend, Language::Russian));
        EXPECT_STREQ(ui::tr("Да"), "Да");
    }
    std::filesystem::remove_all(root);
}

// Each %s takes the next text in order and "%%" gives one percent sign. When the texts run out a
// %s becomes nothing, and a lone % at the end stays as it is.
TEST(Language, FillPutsTextsWhereThePatternSays) {
    EXPECT_EQ(ui::fill("Лежит %s", {"Мел"}), "Лежит Мел");
    EXPECT_EQ(ui::fill("%s lies %s", {"Chalk", "there"}), "Chalk lies there");
    EXPECT_EQ(ui::fill("100%% %s", {"x"}), "100% x");
    EXPECT_EQ(ui::fill("%s и %s", {"один"}), "один и ");  // a missing text is nothing
    EXPECT_EQ(ui::fill("trailing %", {}), "trailing %");
}

TEST(Language, TheOptionIsTakenOutOfTheArguments) {
    // A bad value is an error, yet the option and its value are still taken out, as with "de". In
    // "--language=" the value is the empty text after the sign, so the "x" behind it is left for
    // the program. "--languages" merely begins alike and stays.
    const struct {
        std::vector<std::string> args;
        std::optional<Language> want;
        bool error;
        std::vector<std::string> left;
    } cases[] = {
        {{"game"}, std::nullopt, false, {"game"}},
        {{"game", "--language", "en"}, Language::English, false, {"game"}},
        {{"game", "-platform", "offscreen", "--language=ru"}, Language::Russian, false, {"game", "-platform", "offscreen"}},
        {{"game", "--language", "ru", "--language", "en"}, Language::English, false, {"game"}},  // the last one
        {{"game", "--language", "de"}, std::nullopt, true, {"game"}},
        {{"game", "--language=", "x"}, std::nullopt, true, {"game", "x"}},
        {{"game", "--language"}, std::nullopt, true, {"game"}},
        {{"game", "--languages", "en"}, std::nullopt, false, {"game", "--languages", "en"}},
    };
    for (const auto& c : cases) {
        // argv needs writable char pointers, so they point into this copy. It must not be changed
        // or go away while argv is in use.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        // As main receives it, argv[argc] is null; the arguments therefore take argc + 1 places.
        argv.push_back(nullptr);
        int argc = int(storage.size());
        // argc is changed in place. For "game -platform offscreen --language=ru" it goes from 4 to
        // 3, and the entries that are left close up in their old order.
        const ui::LanguageArgument got = ui::takeLanguageArgument(argc, argv.data());
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(got.language, c.want) << shown;
        EXPECT_EQ(!got.error.empty(), c.error) << shown << ": " << got.error;
        ASSERT_EQ(argc, int(c.left.size())) << shown;
        for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[size_t(i)], c.left[size_t(i)]) << shown;
        // The closing null must move down with the arguments, for code that walks argv to its end
        // instead of counting.
        EXPECT_EQ(argv[size_t(argc)], nullptr) << shown;
    }
}
