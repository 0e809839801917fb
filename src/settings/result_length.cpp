// The history length, resolved apart from the rest of the settings so that a reader of decks
// that never loads the settings (and so never writes them back) resolves it as the program does.
#include "settings/settings_file.h"

#include "common/shared.h"
#include "platform/platform.h"

const char SettingsFilePath[] = "./ini.ini";

namespace {

constexpr int Missing = -1;
constexpr int MaxResultLength = 48;  // a full history line and its ending still fit one read

}  // namespace

// The file keeps a longer ResultLength as it stands; only the value in memory is capped.
int resolveResultLength(const char* settingsPath)
{
    int resultLength = platformProfileGetInt("PrivateProfile", "ResultLength", Missing, settingsPath);
    if (resultLength <= 0) resultLength = DefaultSettings.resultLength;
    if (resultLength > MaxResultLength) resultLength = MaxResultLength;
    return resultLength;
}
