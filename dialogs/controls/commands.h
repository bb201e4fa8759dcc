// Commands that close a dialog, shared by the modal dialog and message box.
#pragma once

#include <cstdint>

constexpr uint16_t CmdYes = 0xDD01;
constexpr uint16_t CmdNo = 0xDD02;
constexpr uint16_t CmdOK = 0xDD03;
constexpr uint16_t CmdCancel = 0xDD04;
constexpr uint16_t CmdFocus = 0xDD06;
