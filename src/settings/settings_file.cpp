// Reading ./ini.ini into the Settings record at start. Every key is read with the default -1,
// which no key accepts, so a missing key always falls back; some fall-backs are written back so
// that a first run leaves a complete, editable file behind.
#include "settings/settings_file.h"

#include <cstdio>

#include "common/shared.h"
#include "platform/platform.h"

namespace {

constexpr int Missing = -1;

struct Rgb {
    int red, green, blue;
};

// A colour section, its fall-back, and whether the fall-back is written back.
struct ColorSection {
    const char* section;
    Rgb fallback;
    bool writeBack;
};

int readKey(const char* section, const char* key)
{
    return platformProfileGetInt(section, key, Missing, SettingsFilePath);
}

void writeKey(const char* section, const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    platformProfileWriteString(section, key, text, SettingsFilePath);
}

Color toColor(const Rgb& c)
{
    return static_cast<Color>(c.red) + 256u * static_cast<Color>(c.green) +
           65536u * static_cast<Color>(c.blue);
}

Rgb rgbOf(Color c)
{
    return Rgb{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF)};
}

bool isComponent(int value) { return value >= 0 && value <= 255; }

// A triple is kept only whole: one bad component gives the section's whole fall-back.
Rgb readColor(const ColorSection& s)
{
    Rgb read{readKey(s.section, "red"), readKey(s.section, "green"), readKey(s.section, "blue")};
    if (isComponent(read.red) && isComponent(read.green) && isComponent(read.blue)) return read;
    if (s.writeBack) {
        writeKey(s.section, "red", s.fallback.red);
        writeKey(s.section, "green", s.fallback.green);
        writeKey(s.section, "blue", s.fallback.blue);
    }
    return s.fallback;
}

// FileNumber, Wait and WaitAuto stand or fall together.
void readTiming()
{
    int fileNumber = readKey("PrivateProfile", "FileNumber");
    int wait = readKey("PrivateProfile", "Wait");
    int waitAuto = readKey("PrivateProfile", "WaitAuto");
    if (fileNumber < 0 || wait <= 0 || waitAuto <= 0) {
        fileNumber = DefaultSettings.fileNumber;
        writeKey("PrivateProfile", "FileNumber", fileNumber);
        wait = DefaultSettings.wait;
        writeKey("PrivateProfile", "Wait", wait);
        waitAuto = DefaultSettings.waitAuto;
        writeKey("PrivateProfile", "WaitAuto", waitAuto);
    }
    settings.fileNumber = fileNumber;
    settings.wait = wait;
    settings.waitAuto = waitAuto;
}

void readHistoryAndFont()
{
    setResultLength(&settings, resolveResultLength(SettingsFilePath));

    int fontSize = readKey("PrivateProfile", "FontSize");
    if (fontSize < 1 || fontSize > 255) {
        fontSize = DefaultSettings.fontSize;
        writeKey("PrivateProfile", "FontSize", fontSize);
    }
    settings.fontSize = fontSize;
}

void readColors()
{
    Rgb font = readColor({"Font", rgbOf(DefaultSettings.fontColor), true});
    Rgb background = readColor({"Background", rgbOf(DefaultSettings.backgroundColor), true});
    settings.fontColor = toColor(font);
    settings.backgroundColor = toColor(background);
    Rgb highlight = readColor({"Highlight", rgbOf(DefaultSettings.highlightColor), true});
    settings.highlightColor = toColor(highlight);
    // The two inner backgrounds fall back on the colour resolved just before them.
    Rgb background2 = readColor({"Background2", background, false});
    Rgb background3 = readColor({"Background3", background2, false});
    settings.background2Color = toColor(background2);
    settings.background3Color = toColor(background3);
}

}  // namespace

void loadSettings()
{
    platformProfileBeginReading(SettingsFilePath);  // one read of the file for every key
    readTiming();
    readHistoryAndFont();
    readColors();
    platformProfileEndReading();
}
