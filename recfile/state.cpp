/*
 * Holds the engine's one state value and binds the short names to its fields, so a write through
 * either is seen through both.
 */
#include "recfile/state.h"

EngineState Engine;

// Assigns into the same object, so the references below stay bound and show the start values at
// once.
void ResetEngine() { Engine = EngineState{}; }

uint8_t& ModeRead = Engine.ModeRead;
uint8_t& ModeWrite = Engine.ModeWrite;
uint8_t& ModeReadWrite = Engine.ModeReadWrite;
uint8_t& ShareExclusive = Engine.ShareExclusive;
uint8_t& ShareDenyWrite = Engine.ShareDenyWrite;
uint8_t& ShareDenyRead = Engine.ShareDenyRead;
uint8_t& ShareDenyNone = Engine.ShareDenyNone;
bool& NetworkMode = Engine.NetworkMode;
uint16_t& NetRetryCount = Engine.NetRetryCount;
uint16_t& NetRetryPause = Engine.NetRetryPause;
ShortStr& TempDir = Engine.TempDir;
int32_t& DirSearchError = Engine.DirSearchError;
int32_t& MoveBufferSize = Engine.MoveBufferSize;
int32_t& MoveWindowBlocks = Engine.MoveWindowBlocks;
bool& JournalPasses = Engine.JournalPasses;
bool& LogRemovals = Engine.LogRemovals;
