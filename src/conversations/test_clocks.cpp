// The clocks of the test: the record book, the professor's glances, the calls into the classroom,
// the girl's call and the granted minute, the classmate's work on the answer sheet.
#include "core/game.h"

void TForm1::Timer2Timer() {}
void TForm1::Timer3Timer() {}
void TForm1::Timer4Timer() {}
void TForm1::Timer5Timer() {}
void TForm1::Timer6Timer() {}
