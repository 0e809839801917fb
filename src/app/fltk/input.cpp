// Native input to the controller's terms: FLTK keys to Windows virtual-key numbers, mouse state
// to button words, wheel steps to wheel words. One plain table and a few small functions.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "app/fltk/fltk_backend.h"

namespace {

struct KeyName {
    int flKey;
    uint32_t virtualKey;
};

// Keys whose number is not their ASCII code. FL_Meta_L and FL_Meta_R are the Super (Windows)
// keys; the Alt keys have none, they are no input (isAltKeyPress).
const KeyName KeyTable[] = {
    {FL_BackSpace, 8},   {FL_Tab, 9},          {FL_Enter, 13},      {FL_KP_Enter, 13},
    {FL_Shift_L, 16},    {FL_Shift_R, 16},     {FL_Control_L, 17},  {FL_Control_R, 17},
    {FL_Pause, 19},      {FL_Caps_Lock, 20},
    {FL_Escape, 27},     {' ', 32},            {FL_Page_Up, 33},    {FL_Page_Down, 34},
    {FL_End, 35},        {FL_Home, 36},        {FL_Left, 37},       {FL_Up, 38},
    {FL_Right, 39},      {FL_Down, 40},        {FL_Print, 44},      {FL_Insert, 45},
    {FL_Delete, 46},     {FL_Meta_L, 91},      {FL_Meta_R, 92},     {FL_Menu, 93},
    {FL_KP + '*', 106},  {FL_KP + '+', 107},   {FL_KP + '-', 109},  {FL_KP + '.', 110},
    {FL_KP + '/', 111},  {FL_Num_Lock, 144},   {FL_Scroll_Lock, 145},
    {';', 186},          {'=', 187},           {',', 188},          {'-', 189},
    {'.', 190},          {'/', 191},           {'`', 192},          {'[', 219},
    {'\\', 220},         {']', 221},           {'\'', 222},
};

constexpr uint32_t NoVirtualKey = 255;

}  // namespace

namespace fltkapp {

bool isAltKeyPress()
{
    // FLTK names the Super keys and a Meta key alike (FL_Meta_L), so the key's own symbol
    // decides: the one on its first level, as FLTK reads it.
    if (!fl_xevent || fl_xevent->type != KeyPress) return false;
    const KeySym symbol = XkbKeycodeToKeysym(fl_display, static_cast<KeyCode>(fl_xevent->xkey.keycode), 0, 0);
    switch (symbol) {
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R:
    case XK_ISO_Level3_Shift: case XK_Mode_switch:
        return true;
    default:
        return false;
    }
}

uint32_t virtualKeyOf(int flKey)
{
    if (flKey >= 'a' && flKey <= 'z') return static_cast<uint32_t>(flKey - 'a' + 'A');
    if (flKey >= '0' && flKey <= '9') return static_cast<uint32_t>(flKey);
    if (flKey >= FL_F + 1 && flKey <= FL_F + 24) return static_cast<uint32_t>(112 + flKey - FL_F - 1);
    if (flKey >= FL_KP + '0' && flKey <= FL_KP + '9')
        return static_cast<uint32_t>(96 + flKey - FL_KP - '0');
    for (const KeyName& key : KeyTable)
        if (key.flKey == flKey) return key.virtualKey;
    return NoVirtualKey;
}

uint32_t buttonWordOf(uint32_t ownButton)
{
    const int state = Fl::event_state();
    uint32_t word = ownButton;
    if (state & FL_BUTTON1) word |= 1;
    if (state & FL_BUTTON3) word |= 2;
    if (state & FL_SHIFT) word |= 4;
    if (state & FL_CTRL) word |= 8;
    if (state & FL_BUTTON2) word |= 16;
    return word;
}

uint32_t wheelWordOf(int dy)
{
    // One notch of the platform's wheel; FLTK's dy > 0 is a turn toward the user.
    const int16_t delta = dy > 0 ? -120 : 120;
    return (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | (buttonWordOf(0) & 0xFFFF);
}

}  // namespace fltkapp
