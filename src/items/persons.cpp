// Items offered to the people in the scenes, and the strip-mode reveals of the girl.
#include "core/game.h"

bool TForm1::personReaction(int, int) { return true; }
void TForm1::stripReveal(int, int) {}
void TForm1::bottomMouseDown(ui::MouseButton b, int x, int y) { personMouseDown(core::psDevka1, b, x, y); }
void TForm1::bottom2MouseDown(ui::MouseButton b, int x, int y) { personMouseDown(core::psDevka1, b, x, y); }
