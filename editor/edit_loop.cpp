// SPDX-License-Identifier: GPL-2.0-or-later
// The editing loop: one key per pass, scroll, zoom, insert, delete, quit, exit.
#include "editor/editor.h"
#include "catalogue/catalogue.h"
#include "base/errors.h"
#include "platform/platform.h"
#include "things/things.h"
#include "wad/wad.h"

ViewState viewState;
bool listChanged = false;

// Scan codes of the keys the loop tests by scan code.
constexpr int scanUp = 0x48;
constexpr int scanDown = 0x50;
constexpr int scanLeft = 0x4B;
constexpr int scanRight = 0x4D;
constexpr int scanIns = 0x52;
constexpr int scanDel = 0x53;

// One scroll step. A step that would carry the centre past the 16-bit range
// stops at its end rather than wrapping to the other side of the map.
static int16_t Step(int16_t from, int delta)
{
    int to = from + delta;
    if (to > 32767)
        to = 32767;
    if (to < -32768)
        to = -32768;
    return static_cast<int16_t>(to);
}

static int16_t Clamp(int value, int low, int high)
{
    return static_cast<int16_t>(value < low ? low : value > high ? high : value);
}

// A click: the map point under the pixel becomes the centre, within the
// level's bounds, as the map view's transform places it.
static void CentreOnPixel(int x, int y)
{
    const LevelGeometry &g = levelGeometry;
    viewState.centreX = Clamp(viewState.centreX + (x - screenWidth / 2) * viewState.scale, g.minX, g.maxX);
    viewState.centreY = Clamp(viewState.centreY - (y - screenHeight / 2) * viewState.scale, g.minY, g.maxY);
}

static void InsertThing()
{
    Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
    thingList.count = static_cast<int16_t>(thingList.count + 1);
    thing->x = viewState.centreX;
    thing->y = viewState.centreY;
    thing->angle = defaultAngle;
    thing->type = defaultType;
    thing->when = 7;
    thing->next = nullptr;
    AppendThing(thing);
}

// True when the prompt was confirmed: with Y, or by closing the window again.
static bool QuitPrompt()
{
    outtextxy(20, 10, "Quit without saving: Y to confirm, any key cancels");
    int character = ReadKey() & 0xFF;
    if (windowCloseRequested) {
        windowCloseRequested = false;
        return true;
    }
    return character == 'Y' || character == 'y';
}

bool EditThings()
{
    const LevelGeometry &g = levelGeometry;
    ViewState &v = viewState;
    v.centreX = static_cast<int16_t>((g.minX + g.maxX) / 2);
    v.centreY = static_cast<int16_t>((g.minY + g.maxY) / 2);
    v.scale = startScale;
    v.speed = fastSpeed;
    bool quit = false;
    bool ended = false;
    listChanged = false;

    while (!ended) {
        DrawMapView(v.centreX, v.centreY, v.scale);
        // A close request, also one that ended a menu of the picker, asks
        // whether to quit before any other key is read. Only this read
        // takes the mouse: the picker and the quit prompt ignore it.
        pointerWanted = true;
        uint16_t key = windowCloseRequested ? 0 : ReadKey();
        pointerWanted = false;
        int character = key & 0xFF;
        int scan = key >> 8;
        int step = v.speed * v.scale;
        PointerAction pointer = pointerAction;
        pointerAction.kind = pointerNone;
        if (windowCloseRequested) {
            windowCloseRequested = false;
            character = 'q';
        } else if (pointer.kind == pointerClick) {
            CentreOnPixel(pointer.x, pointer.y);
            continue;
        } else if (pointer.kind == pointerWheel) {
            // A notch is the zoom key of its direction, refused alike.
            character = pointer.notches > 0 ? '+' : '-';
        }

        if (character == 'Q' || character == 'q') {
            if (QuitPrompt()) {
                quit = true;
                ended = true;
            }
        } else if (character == 'a' || character == 'A') {
            defaultAngle = static_cast<int16_t>((defaultAngle + 45) % 360);
        } else if (character == 't' || character == 'T') {
            PickDefaultType();
        } else if (character == ' ') {
            v.speed = v.speed == slowSpeed ? fastSpeed : slowSpeed;
        } else if (character == 'e' || character == 'E') {
            ended = true;
        } else if (character == '-' && v.scale < maxScale) {
            v.scale = static_cast<int16_t>(v.scale + 1);
        } else if (character == '+' && v.scale > minScale) {
            v.scale = static_cast<int16_t>(v.scale - 1);
        } else if (scan == scanDown && v.centreY > g.minY) {
            v.centreY = Step(v.centreY, -step);
        } else if (scan == scanUp && v.centreY < g.maxY) {
            v.centreY = Step(v.centreY, step);
        } else if (scan == scanLeft && v.centreX > g.minX) {
            v.centreX = Step(v.centreX, -step);
        } else if (scan == scanRight && v.centreX < g.maxX) {
            v.centreX = Step(v.centreX, step);
        } else if (scan == scanDel && selectedThing != nullptr) {
            thingList.count = static_cast<int16_t>(thingList.count - 1);
            RemoveThing(selectedThing);
            listChanged = true;
        } else if (scan == scanIns && selectedThing == nullptr && thingList.count < maxThings) {
            InsertThing();
            listChanged = true;
        } else {
            Beep();
        }
    }
    // Edits dropped on purpose are no edits to rescue if the display goes
    // while it closes.
    if (quit)
        listChanged = false;
    return listChanged;
}
