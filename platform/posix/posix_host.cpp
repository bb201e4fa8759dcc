// The POSIX host's backends installed as the current instances, and the
// nesting of interrupt holds over the host's signal mask.
#include "platform/host.h"

namespace platform {

namespace {

int g_interrupt_holds = 0;

}  // namespace

void InstallHostBackends() {
  SetVfs(&HostVfs());
  SetEnvironment(&HostEnvironment());
  SetClock(&HostClock());
  SetConsole(&HostConsole());
}

InterruptHold::InterruptHold() {
  if (g_interrupt_holds++ == 0) HostHoldInterrupts(true);
}

InterruptHold::~InterruptHold() {
  if (--g_interrupt_holds == 0) HostHoldInterrupts(false);
}

}  // namespace platform
