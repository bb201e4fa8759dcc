/*
 * Defines the one settings object that the modules' global references alias.
 */
#include "settings/state.h"

SettingsState SettingsLayer;
