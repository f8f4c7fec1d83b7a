// Use: eat, open, unpack, write on the board, wipe it, close the door, go through the doors and
// up the stairs.
#include "core/game.h"

void TForm1::N5Click() {}
