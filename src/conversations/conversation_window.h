// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation window: the other party's portrait and line, and three replies a node.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/windows.h"
#include "ui/app.h"
#include "ui/component.h"

class TForm2 : public ui::Form {
public:
    TForm2(ui::App& app, Windows& windows);

    Windows& windows;

    ui::Component *Image1, *Label1, *Panel1, *RadioButton1, *RadioButton2, *RadioButton3;

    // The conversation's own state.
    std::string scriptFile;  // the script's name as bound (the expanded scriptName)
    bool scriptOpen = false; // bound from the opening of the window to the end of the conversation
    std::string scriptLine;
    std::string currentCode;
    std::string replyCode1, replyCode2, replyCode3;
    bool replyPending = false;
    bool refusalNoBribe = false;
    bool refusalTicketChanged = false;
    std::string notedCode;
    bool reply20Chosen = false;

    void FormShow() override;
    void Action1Execute();

    // ---- The conversation as a graph (also used by the scenario runner's `converse`) ----
    struct ReplyView {
        std::string text;  // as shown (UTF-8)
        std::string code;
        bool shown = true;
        bool red = false;
    };
    struct NodeView {
        std::string line;  // the other party's words (UTF-8)
        std::array<ReplyView, 3> replies;
    };
    // The node with this code as the show step would present it now, with the availability rules
    // applied but without the professor's interruption or a refusal line; empty when the script
    // cannot present it (the reason, in Russian, goes to `fault`).
    std::optional<NodeView> previewNode(const std::string& code, std::string* fault = nullptr) const;
    // The code the conversation goes on with when reply n (1..3) with code `replyCode` is chosen.
    std::string chosenTarget(int n, const std::string& replyCode) const;
    // True for the codes that end a conversation.
    static bool isEnding(const std::string& code);
    ui::Component* reply(int n) const;
    const std::string& replyCode(int n) const;

private:
    void showStep();
    // Hides the window, closes the script and gives the main window back (brought to the front
    // when `toFront`).
    void endConversation(int result, bool toFront);
    // A fault of the script or its files: reported already; the conversation ends with 0.
    void abandon();
    void scriptFault(const std::string& what);
    bool inConversation(const char* script) const { return scriptFile == script; }
    std::optional<NodeView> buildNode(const std::string& stored, const std::string& code, std::string* fault) const;
    void applyRules(std::array<ReplyView, 3>& replies) const;
};
