// Give marks an item to hand over; Take picks things up.
#include "core/game.h"

void TForm1::N8Click() {}
void TForm1::N9Click() {}
