// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: the editing loop on a fixture level and thing list, driven by
// an arbitrary key stream.
//
// Input: one byte choosing the fixture, then the keys. A byte below the size
// of keyTable is that key; 0xFF takes the next two bytes as a raw 16-bit key
// value; any other byte is a key with that character code. This harness is
// the platform's keyboard: before handing out each key it checks that count
// is the length of the list, that head, tail and the links agree, that the
// selected thing is one of the list under the centre mark and that the view
// stays within its ranges. A session that ends with a list writes it and
// reads it back.
#include "catalogue/catalogue.h"
#include "base/errors.h"
#include "driver/settings.h"
#include "editor/editor.h"
#include "fuzz/fuzz_support.h"
#include "platform/common/keyboard.h"
#include "platform/common/open_screen.h"
#include "platform/platform.h"
#include "things/things.h"
#include "wad/wad.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The keys a byte can name: the editing keys, the picker's, and some that
// every row refuses.
std::vector<uint16_t> keyTable;

void MakeKeyTable()
{
    for (int scan : {0x48, 0x50, 0x4B, 0x4D, 0x52, 0x53})
        keyTable.push_back(BiosKeystroke(scan, keyGrey, 0));
    for (char c : {'q', 'y', 'a', 't', ' ', 'e', '-', '+', 'Q', 'Y', 'A', 'T', 'E', '1', '2', '3',
                   '4', '5', '9', 'b', 'G', 'n'})
        keyTable.push_back(BiosKeyForCharacter(c));
    // The keypad with Num Lock on: digit characters, cursor scan codes.
    for (int scan : {0x48, 0x50, 0x4B, 0x4D, 0x52, 0x53})
        keyTable.push_back(BiosKeystroke(scan, keyPad, keyNumLock));
    keyTable.push_back(BiosKeystroke(0x01, keyTypewriter, 0));   // Esc
    keyTable.push_back(BiosKeystroke(0x3B, keyFunction, 0));     // F1
}

struct Fixture {
    std::vector<int16_t> vertexX, vertexY;
    std::vector<uint16_t> linedefStart, linedefEnd;
    std::vector<std::vector<int16_t>> things;   // x, y, angle, type, when
};

std::vector<Fixture> fixtures;

void AddVertex(Fixture &f, int x, int y)
{
    f.vertexX.push_back(static_cast<int16_t>(x));
    f.vertexY.push_back(static_cast<int16_t>(y));
}

void AddLinedef(Fixture &f, int start, int end)
{
    f.linedefStart.push_back(static_cast<uint16_t>(start));
    f.linedefEnd.push_back(static_cast<uint16_t>(end));
}

// Things spread over the bounds of the fixture's vertices.
void SpreadThings(Fixture &f, int across)
{
    int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (size_t i = 0; i < f.vertexX.size(); ++i) {
        minX = std::min(minX, f.vertexX[i]);
        maxX = std::max(maxX, f.vertexX[i]);
        minY = std::min(minY, f.vertexY[i]);
        maxY = std::max(maxY, f.vertexY[i]);
    }
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < across; ++j)
            f.things.push_back({static_cast<int16_t>(minX + (maxX - minX) * i / across),
                                static_cast<int16_t>(minY + (maxY - minY) * j / across),
                                static_cast<int16_t>(45 * (i % 8)), static_cast<int16_t>(3001 + j % 4), 7});
}

// The geometry of a real level, when the Freedoom IWAD is installed.
bool LoadFreedoomLevel(Fixture &f)
{
    static std::string path = "/usr/share/games/doom/freedoom1.wad";
    auto load = [] {
        runSettings.game = 1;
        runSettings.level = 1;
        OpenWad(path.c_str());
        LoadLevelGeometry(runSettings.game, runSettings.level);
        CloseWad();
    };
    BeginCapture();
    int code = GuardedRun(load);
    EndCapture();
    if (code == bodyReturned) {
        const LevelGeometry &g = levelGeometry;
        f.vertexX.assign(g.vertexX, g.vertexX + g.numVertices);
        f.vertexY.assign(g.vertexY, g.vertexY + g.numVertices);
        f.linedefStart.assign(g.linedefStart, g.linedefStart + g.numLinedefs);
        f.linedefEnd.assign(g.linedefEnd, g.linedefEnd + g.numLinedefs);
    }
    ResetProgramState();
    return code == bodyReturned;
}

void MakeFixtures()
{
    // A room around the origin, two things under the start centre.
    Fixture room;
    for (auto [x, y] : {std::pair{-100, -100}, {100, -100}, {100, 100}, {-100, 100}})
        AddVertex(room, x, y);
    for (int i = 0; i < 4; ++i)
        AddLinedef(room, i, (i + 1) % 4);
    room.things = {{0, 0, 90, 3001, 7}, {3, -2, 0, 2001, 7}, {60, 60, 180, 1, 7}, {-90, 40, 45, 9999, 0}};
    fixtures.push_back(room);

    Fixture real;
    if (!LoadFreedoomLevel(real))
        real = room;
    SpreadThings(real, 12);
    fixtures.push_back(real);

    // The ends of the 16-bit range, and linedefs naming vertices that the
    // level does not have.
    Fixture edge;
    for (auto [x, y] : {std::pair{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767},
                        {0, 0}})
        AddVertex(edge, x, y);
    for (int i = 0; i < 4; ++i)
        AddLinedef(edge, i, (i + 1) % 4);
    AddLinedef(edge, 0, 5);
    AddLinedef(edge, 65535, 2);
    AddLinedef(edge, 4, 32768);
    edge.things = {{-32768, -32768, 0, 1, 7}, {32767, 32767, 90, 3004, 7}, {0, 0, 0, 2035, 7},
                   {-1, 0, 315, -1, -1}, {32767, -32768, 270, 0, 0}};
    fixtures.push_back(edge);
}

// The session in progress: its keys and what the checks remember between
// keys. Set by LLVMFuzzerTestOneInput, read by WaitForKey.
const uint8_t *keyBytes;
size_t keyCount;
size_t nextKey;
int lastCount;
bool changed;
bool kept;
std::string outputPath;

void CheckBetweenKeys()
{
    int length = CheckedThingCount();
    if (length > lastCount + 1 || length < lastCount - 1)
        Finding("one key changed the list from %d to %d things", lastCount, length);
    changed = changed || length != lastCount;
    lastCount = length;

    const ViewState &v = viewState;
    if (v.scale < minScale || v.scale > maxScale)
        Finding("scale %d", v.scale);
    if (v.speed != slowSpeed && v.speed != fastSpeed)
        Finding("speed %d", v.speed);
    if (defaultAngle < 0 || defaultAngle > 315 || defaultAngle % 45 != 0)
        Finding("default angle %d", defaultAngle);

    if (selectedThing != nullptr) {
        bool listed = false;
        for (const Thing *t = thingList.head; t != nullptr; t = t->next)
            listed = listed || t == selectedThing;
        if (!listed)
            Finding("the selected thing is not in the list");
        if (selectedThing->x <= v.centreX - 5 || selectedThing->x >= v.centreX + 5 ||
            selectedThing->y <= v.centreY - 5 || selectedThing->y >= v.centreY + 5)
            Finding("the selected thing is not under the centre mark");
    }
}

uint16_t NextKey()
{
    uint8_t b = keyBytes[nextKey++];
    if (b < keyTable.size())
        return keyTable[b];
    if (b == 0xFF && nextKey + 2 <= keyCount) {
        uint16_t key = static_cast<uint16_t>(keyBytes[nextKey] | keyBytes[nextKey + 1] << 8);
        nextKey += 2;
        return key;
    }
    return b;
}

void Session()
{
    OpenDisplay();
    kept = EditThings();
    CloseDisplay();
}

void WriteOutput()
{
    SaveEditedThings(outputPath.c_str());
}

void ReadOutput()
{
    ReadThingsFile(outputPath.c_str());
}

void CheckSavedList()
{
    if (!kept)
        return;
    if (!changed)
        Finding("a session without a change kept its list");
    std::vector<ThingFields> list = CheckedThingList();
    int length = static_cast<int>(list.size());
    unlink(outputPath.c_str());
    BeginCapture();
    int code = GuardedRun(WriteOutput);
    std::string out = EndCapture();
    if (length == 0) {
        // Nothing a thing file can hold: no file, and a line that says so.
        if (code != bodyReturned || out != "No things left to save: \"" + outputPath + "\" was not written.\n" ||
            access(outputPath.c_str(), F_OK) == 0)
            Finding("saving the empty list: \"%s\"", out.c_str());
        return;
    }
    if (code != bodyReturned || out != "Saving " + std::to_string(length) + " things...\n")
        Finding("saving the list failed: \"%s\"", out.c_str());
    ResetProgramState();
    BeginCapture();
    code = GuardedRun(ReadOutput);
    out = EndCapture();
    if (code != bodyReturned || CheckedThingList() != list)
        Finding("the saved list reads back otherwise: \"%s\"", out.c_str());
}

}  // namespace

// ---- the platform's keyboard, speaker and display for this harness --------

uint16_t WaitForKey()
{
    CheckBetweenKeys();
    if (nextKey >= keyCount)
        EndProcess(3);   // out of keys: the session ends where it stands
    return NextKey();
}

// The screen opens as in every back end (initgraph of the shared screen);
// there is no display to show it.
bool OpenBackEndDisplay(char *, size_t)
{
    return true;
}

// Lines go nowhere: rasterizing them was most of the time of a session, and
// the rasterizer is checked on its own, against a walked reference over
// random and extreme lines (the platform tests) and frame by frame over
// thousands of views (the benchmark's exact-frame check). The screen is still
// opened and cleared, and the status panel's text is still laid out into the
// strokes that come here.
void line(int, int, int, int) {}

void closegraph() {}
void FrameComplete() {}
void SpeakerTone(unsigned) {}
void SpeakerOff() {}
void DelayMs(unsigned) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fixtures.empty()) {
        MakeKeyTable();
        MakeFixtures();
        outputPath = ScratchPath("saved.dat");
    }
    if (size < 1)
        return 0;
    BeginDescriptorCheck();
    Fixture &f = fixtures[data[0] % fixtures.size()];
    LevelGeometry &g = levelGeometry;
    g.vertexX = f.vertexX.data();
    g.vertexY = f.vertexY.data();
    g.numVertices = static_cast<int32_t>(f.vertexX.size());
    g.linedefStart = f.linedefStart.data();
    g.linedefEnd = f.linedefEnd.data();
    g.numLinedefs = static_cast<int32_t>(f.linedefStart.size());
    g.minX = g.minY = g.maxX = g.maxY = 0;
    for (size_t i = 0; i < f.vertexX.size(); ++i) {
        g.minX = std::min(g.minX, f.vertexX[i]);
        g.maxX = std::max(g.maxX, f.vertexX[i]);
        g.minY = std::min(g.minY, f.vertexY[i]);
        g.maxY = std::max(g.maxY, f.vertexY[i]);
    }
    for (const std::vector<int16_t> &t : f.things) {
        Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
        *thing = Thing{t[0], t[1], t[2], t[3], t[4], nullptr};
        AppendThing(thing);
    }
    thingList.count = static_cast<int16_t>(f.things.size());
    defaultType = 3004;
    defaultAngle = 270;
    selectedThing = nullptr;
    viewState = ViewState{0, 0, startScale, fastSpeed};
    keyBytes = data + 1;
    keyCount = size - 1;
    nextKey = 0;
    lastCount = thingList.count;
    changed = false;
    kept = false;

    BeginCapture();
    int code = GuardedRun(Session);
    std::string out = EndCapture();
    if (code == bodyReturned)
        CheckSavedList();
    else if (code != 3)
        Finding("the session ended with code %d: \"%s\"", code, out.c_str());
    else if (!out.empty())
        Finding("the session printed \"%s\"", out.c_str());
    ResetProgramState();
    CheckNoDescriptorLeak();
    return 0;
}
