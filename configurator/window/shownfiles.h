// The files of the settings the window shows, handed to ShowMain once.
#pragma once

#include "settings/settings_files.h"

const settings_files& shown_files();
