// The result picture, the ending pictures, the results and the picture show.
#include "core/game.h"
#include "shell/Unit5.h"

void TForm5::endingSteps() {}
void TForm5::stripEndingStep() {}
void TForm5::Timer1Timer() {}
void TForm5::Timer2Timer() {}
