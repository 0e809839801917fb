// Reading ./ini.ini into the Settings record, writing missing defaults back.
#pragma once

extern const char SettingsFilePath[];  // "./ini.ini"

void loadSettings();
// The history length that `settingsPath` gives (its fall-back and cap applied); reads only.
int resolveResultLength(const char* settingsPath);
