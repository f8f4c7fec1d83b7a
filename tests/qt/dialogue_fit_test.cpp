// SPDX-License-Identifier: GPL-3.0-or-later
// Every line of every conversation fits its place in the conversation window at the font the
// window uses: the other party's words in Label1 (417 pixels wide, at most two word-wrapped lines
// above the replies) and each reply in one line of its 345-pixel radio button. The English edition's
// scripts, as the build translated them, are measured the same way.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QString>

#include <filesystem>
#include <memory>

#include "scriptc.h"
#include "ui/files.h"

namespace {

constexpr int kLabelWidth = 417;
constexpr int kLabelLines = 2;
constexpr int kRadioWidth = 345;
constexpr int kRadioIndicator = 24;  // the round indicator and the gap before the text

class DialogueFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "dialogue_fit_test";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    static void TearDownTestSuite() { app_.reset(); }
    static std::unique_ptr<QGuiApplication> app_;
};
std::unique_ptr<QGuiApplication> DialogueFit::app_;

// Measures every script of a folder; the number of replies measured.
int measureScripts(const std::filesystem::path& dir) {
    const QFontMetrics fm(QGuiApplication::font());
    const int labelHeight = kLabelLines * fm.lineSpacing();
    const int replyWidth = kRadioWidth - kRadioIndicator;
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto& path = entry.path();
        if (path.extension() != ".txt") continue;
        const std::string name = path.stem().string();
        std::vector<scriptc::Problem> problems;
        const scriptc::Script s = scriptc::parseScript(name, ui::readWholeFile(path).value_or(""), problems);
        EXPECT_TRUE(problems.empty()) << path;
        for (const scriptc::Node& n : s.nodes) {
            const QString words = QString::fromStdString(n.words);
            const QRect r = fm.boundingRect(QRect(0, 0, kLabelWidth, 100000), Qt::TextWordWrap, words);
            EXPECT_LE(r.height(), labelHeight)
                << path.string() << ":" << n.line << " the words take " << r.height() / fm.lineSpacing()
                << " lines: " << n.words;
            EXPECT_LE(r.width(), kLabelWidth) << path.string() << ":" << n.line << " a word is wider than the label";
            for (const scriptc::Reply& rep : n.replies) {
                const int w = fm.horizontalAdvance(QString::fromStdString(rep.text));
                EXPECT_LE(w, replyWidth) << path.string() << ":" << rep.line << " " << w << " px: " << rep.text;
                ++checked;
            }
        }
    }
    return checked;
}

TEST_F(DialogueFit, EveryLineFitsTheConversationWindow) {
    const int russian = measureScripts(std::filesystem::path(DRUVEN_SOURCE_DIR) / "assets" / "dialogues");
    EXPECT_GT(russian, 0);
    // The English scripts: as many replies, each measured.
    EXPECT_EQ(measureScripts(std::filesystem::path(DRUVEN_RUNTIME_DIR) / "assets-en" / "dialogues"), russian);
}

// The measure itself catches an overlong line (a guard against a test that always passes).
TEST_F(DialogueFit, AnOverlongReplyIsCaught) {
    const QFontMetrics fm(QGuiApplication::font());
    const QString longReply = QString::fromUtf8("Профессор, я вам сейчас всё объясню, только выслушайте до конца");
    EXPECT_GT(fm.horizontalAdvance(longReply), kRadioWidth - kRadioIndicator);
}

}  // namespace
