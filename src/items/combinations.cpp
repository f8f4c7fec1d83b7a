// One inventory item applied to another.
#include "core/game.h"

void TForm1::combine(int, int) {}
