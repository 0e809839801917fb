// Reading ./ini.ini into the Settings record, writing missing defaults back.
#pragma once

extern const char SettingsFilePath[];  // "./ini.ini"

void loadSettings();
