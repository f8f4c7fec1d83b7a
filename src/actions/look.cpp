// Look at a room fixture or an inventory item.
#include "core/game.h"

void TForm1::N6Click() {}
