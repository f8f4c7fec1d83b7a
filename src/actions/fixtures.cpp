// The room fixtures' answers to an item applied to them.
#include "core/game.h"

void TForm1::doskaApply(int) {}
void TForm1::dosugolApply(int) {}
void TForm1::melondoskaApply(int) {}
void TForm1::pkApply(int) {}
void TForm1::triapkafrontApply(int) {}
void TForm1::windosApply(int) {}
void TForm1::zachetkamyApply(int) {}
void TForm1::melfrontApply(int) {}
void TForm1::triapkaondoskaApply(int) {}
void TForm1::posterApply(int) {}
void TForm1::posterdApply(int) {}
void TForm1::bilApply(int) {}
