// The engine's start-up step, the last of the program's: the network
// settings, then the temporary directory.
#include "recfile/recfile.h"

void RecFileStartup() {
  if (!NetworkMode) LocalMode();
  FindTempDir();
}
