// Talk and Look at a person: which conversation opens, or what the status line says.
#include "conversations/Unit2.h"
#include "core/game.h"

void TForm1::startConversation(const std::string& script, const std::string& portrait) {
    state.scriptName = script;
    state.portraitName = portrait;
    setEnabled(false);
    windows.Form2->show();
}

void TForm1::N1Click() {}
void TForm1::N4Click() {}
