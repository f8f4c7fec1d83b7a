// Throw an inventory item away, or at something.
#include "core/game.h"

void TForm1::N7Click() {}
