#include "app/app.h"

int RunRecdrop(int, char**) { return 0; }
