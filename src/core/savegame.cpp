// The saved game: offered at two points of the story, loaded from the main menu.
#include "core/game.h"

void TForm1::saveExecute() {}
void TForm1::loadExecute() {}
