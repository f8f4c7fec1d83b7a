// What a finished conversation changes, at its places in the main window's activation.
#include "core/game.h"

bool TForm1::epilogueConversations() { return false; }
void TForm1::epilogueSetUp() {}
void TForm1::cardRematchMessage() {}
bool TForm1::testConversations() { return false; }
bool TForm1::preparationConversation() { return false; }
bool TForm1::poorStudentConversations() { return false; }
bool TForm1::cardChallenge() { return false; }
void TForm1::data3Rule() {}
