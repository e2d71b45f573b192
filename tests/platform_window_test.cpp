// SPDX-License-Identifier: GPL-2.0-or-later
// molv in a real window: under Xvfb, keys typed with xdotool, the window
// photographed with xwd and closed the way a window manager closes it. What
// a key does is waited for by what it shows (a new picture, the program's
// end, its recorded sound), never by a pause.
#include "tests/support/process.h"
#include "tests/support/wad_fixture.h"
#include "tests/support/x_server.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// In platform_window_close.cpp, apart from the test because Xlib's macros
// clash with GoogleTest's names.
bool SendCloseRequest(const char *display, unsigned long window);

namespace {

using namespace std::chrono_literals;

// The window as xwd saw it, in 0xRRGGBB.
struct WindowImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    int Count(uint32_t colour, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1 && y < height; ++y)
            for (int x = x0; x < x1 && x < width; ++x)
                n += At(x, y) == colour;
        return n;
    }
};

uint32_t BigEndian32(const std::string &data, size_t at)
{
    return (uint32_t{static_cast<uint8_t>(data[at])} << 24) | (uint32_t{static_cast<uint8_t>(data[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(data[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(data[at + 3])};
}

int MaskShift(uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Decodes the true-colour ZPixmap dumps that xwd makes of an Xvfb screen.
bool ParseXwd(const std::string &data, WindowImage &image)
{
    if (data.size() < 100)
        return false;
    uint32_t field[25];
    for (int i = 0; i < 25; ++i)
        field[i] = BigEndian32(data, static_cast<size_t>(i) * 4);
    uint32_t headerSize = field[0], format = field[2], width = field[4], height = field[5];
    uint32_t byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
    uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16], colours = field[19];
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0)
        return false;
    size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (data.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return false;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(static_cast<size_t>(width) * height);
    size_t bytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * bytes;
            uint32_t pixel = 0;
            for (size_t b = 0; b < bytes; ++b) {
                uint32_t byte = static_cast<uint8_t>(data[at + b]);
                pixel |= byteOrder == 0 ? byte << (8 * b) : byte << (8 * (bytes - 1 - b));
            }
            uint32_t r = (pixel & redMask) >> MaskShift(redMask);
            uint32_t g = (pixel & greenMask) >> MaskShift(greenMask);
            uint32_t bl = (pixel & blueMask) >> MaskShift(blueMask);
            image.rgb[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | bl;
        }
    return true;
}

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t yellow = 0xFFFF55;
constexpr uint32_t cyan = 0x00AAAA;

bool ShowsTheMap(const WindowImage &image)
{
    int scale = image.width / 640;
    return scale >= 1 && image.Count(white, 0, 0, image.width, image.height) > 3000 * scale &&
           image.Count(yellow, 300 * scale, 225 * scale, 338 * scale, 255 * scale) >= 60 * scale;
}

bool ShowsTheQuitPrompt(const WindowImage &image)
{
    int scale = image.width / 640;
    return scale >= 1 && image.Count(yellow, 20 * scale, 10 * scale, image.width, 20 * scale) > 100 * scale;
}

// The panel's detail line: a thing lies under the centre mark.
bool ShowsASelectedThing(const WindowImage &image)
{
    int scale = image.width / 640;
    return scale >= 1 && image.Count(cyan, 20 * scale, 470 * scale, image.width, 480 * scale) > 20 * scale;
}

using PictureCheck = std::function<bool(const WindowImage &)>;

struct WindowTest : ::testing::Test {
    std::string xvfb, xdotool, xwd, wad;
    std::string dir, input, output;
    XServer server;
    std::string display;
    WindowImage firstPicture;   // the map as StartOnTheMap saw it
    std::vector<std::vector<int>> things = {{1056, -3616, 90, 1, 7}, {1000, -3400, 0, 3004, 12}};

    void SetUp() override
    {
        xvfb = FindProgram("Xvfb");
        xdotool = FindProgram("xdotool");
        xwd = FindProgram("xwd");
        wad = FreedoomWad();
        if (xvfb.empty() || xdotool.empty() || xwd.empty())
            GTEST_SKIP() << "Xvfb, xdotool and xwd are needed (packages xvfb, xdotool, x11-apps)";
        if (wad.empty())
            GTEST_SKIP() << "freedoom1.wad is not installed";
        dir = MakeTempDir();
        input = dir + "/things.dat";
        output = dir + "/new.dat";
        WriteFile(input, ThingFileText(things));
        server = StartXServer(dir);
        display = server.display;
        ASSERT_FALSE(display.empty()) << "no X server answered a client:\n" << XServerLog(server);
    }

    void TearDown() override
    {
        if (HasFailure() && !dir.empty())
            std::cout << "--- the X server of " << display << " said:\n" << XServerLog(server);
        EXPECT_TRUE(StopXServer(server)) << "the X server did not end on SIGTERM";
        if (!dir.empty())
            RemoveTree(dir);
    }

    RunOptions OnDisplay() const
    {
        RunOptions options;
        options.environment = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
        return options;
    }

    // The one start of molv: extra holds environment entries beyond the
    // display's, which override the silent audio driver (or the display)
    // when they name another.
    Background StartMolv(const std::vector<std::string> &extra = {})
    {
        RunOptions options = OnDisplay();
        options.environment.insert(options.environment.end(), extra.begin(), extra.end());
        return StartProgram({BinaryPath("molv"), wad, "1", "1", input, output}, options, dir + "/molv.out",
                            dir + "/molv.err");
    }

    // Starts molv and waits until its window shows the map, which is left in
    // firstPicture; the window's id, or "" when it never did.
    std::string StartOnTheMap(Background &molv, const std::vector<std::string> &extra = {})
    {
        molv = StartMolv(extra);
        std::string window = WaitForWindow();
        return !window.empty() && WaitForPicture(window, ShowsTheMap, firstPicture) ? window : "";
    }

    std::string Log() const
    {
        std::string out, err;
        ReadFile(dir + "/molv.out", out);
        ReadFile(dir + "/molv.err", err);
        return out + err;
    }

    // The id of the program's window once it is shown.
    std::string WaitForWindow()
    {
        for (int tries = 0; tries < 200; ++tries) {
            RunResult found = RunProgram(xdotool, {"search", "--onlyvisible", "--name", "^molv - Thing Editor$"},
                                         OnDisplay());
            std::istringstream ids(found.out);
            std::string id;
            if (ids >> id)
                return id;
            std::this_thread::sleep_for(50ms);
        }
        return "";
    }

    bool Photograph(const std::string &window, WindowImage &image)
    {
        const std::string file = dir + "/window.xwd";
        RunResult shot = RunProgram(xwd, {"-silent", "-id", window, "-out", file}, OnDisplay());
        std::string data;
        return shot.exitCode == 0 && ReadFile(file, data) && ParseXwd(data, image);
    }

    // Photographs the window until the check passes, since the window shows
    // the screen a moment after the key that changed it.
    bool WaitForPicture(const std::string &window, const PictureCheck &check, WindowImage &image)
    {
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (Photograph(window, image) && check(image))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Types the keys in one go. The X server hands them to the program in
    // that order, so what they do is waited for only at the end, by whoever
    // needs it done: a picture, the program's end, a recording.
    void Type(const std::string &window, const std::vector<std::string> &keys)
    {
        RunProgram(xdotool, {"windowfocus", "--sync", window}, OnDisplay());
        std::vector<std::string> command = {"key"};
        command.insert(command.end(), keys.begin(), keys.end());
        RunProgram(xdotool, command, OnDisplay());
    }

    // Types one key and waits until the program has shown what it did: a
    // picture other than the one before, the same in two photographs in a
    // row, so that a picture still on its way to the X server is not taken
    // for the whole. Needed before anything that does not come through the
    // keyboard (a close request, a signal, a resize), which could otherwise
    // overtake the key. The new picture is left in image.
    bool Press(const std::string &window, const std::string &key, WindowImage &image)
    {
        WindowImage before;
        if (!Photograph(window, before))
            return false;
        Type(window, {key});
        if (!WaitForPicture(window, [&](const WindowImage &now) { return now.rgb != before.rgb; }, image))
            return false;
        WindowImage last = image;
        return WaitForPicture(window, [&](const WindowImage &now) {
            bool settled = now.rgb == last.rgb;
            last = now;
            return settled;
        }, image);
    }

    bool Press(const std::string &window, const std::string &key)
    {
        WindowImage image;
        return Press(window, key, image);
    }

    void RequestClose(const std::string &window)
    {
        ASSERT_TRUE(SendCloseRequest(display.c_str(), strtoul(window.c_str(), nullptr, 10)));
    }

    std::vector<std::string> SavedLines() const
    {
        std::string saved;
        std::vector<std::string> lines;
        if (!ReadFile(output, saved))
            return lines;
        std::istringstream in(saved);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(WindowTest, InsertAndExitInTheWindowSavesTheNewThing)
{
    Background molv;
    std::string window = StartOnTheMap(molv);
    ASSERT_FALSE(window.empty()) << Log();
    const WindowImage &image = firstPicture;
    // The largest whole multiple of 640x480 that fits the 1280x1024 screen.
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 960);
    // Every screen pixel is a 2x2 block: the centre mark's ends, the panel text.
    EXPECT_EQ(image.At(303 * 2, 228 * 2), yellow);
    EXPECT_EQ(image.At(303 * 2 + 1, 228 * 2 + 1), yellow);
    EXPECT_GT(image.Count(cyan, 40, 780, 1280, 960), 400);
    // F1 is refused with a beep, which the dummy audio driver takes.
    Type(window, {"F1", "Insert", "e"});
    ASSERT_TRUE(WaitFor(molv, 20s)) << Log();
    EXPECT_EQ(molv.exitCode, 0) << Log();
    std::vector<std::string> lines = SavedLines();
    ASSERT_EQ(lines.size(), things.size() + 4) << Log();   // header, count, things, END
    EXPECT_EQ(lines[1], std::to_string(things.size() + 1) + "\r");
    std::istringstream inserted(lines[lines.size() - 2]);
    std::vector<int> fields(5);
    for (int &field : fields)
        inserted >> field;
    EXPECT_EQ(fields[4], 7);
    EXPECT_EQ(fields[3], 3004);
    Stop(molv);
    // Standard output holds the program's text alone, as the replay of the
    // same keys prints it: SDL adds nothing there.
    std::string windowed;
    ReadFile(dir + "/molv.out", windowed);
    WriteFile(dir + "/keys.txt", "F1 Ins e");
    RunResult replayed = RunProgram(BinaryPath("molv-replay"),
                                    {"--keys", dir + "/keys.txt", "--", wad, "1", "1", input, dir + "/again.dat"});
    EXPECT_EQ(replayed.exitCode, 0);
    EXPECT_EQ(windowed, replayed.out);
}

TEST_F(WindowTest, ClosingAsksFirstAndClosingAgainConfirms)
{
    // One close request only asks: Esc cancels and the insertion is saved.
    Background molv;
    std::string window = StartOnTheMap(molv);
    ASSERT_FALSE(window.empty()) << Log();
    WindowImage image;
    ASSERT_TRUE(Press(window, "Insert")) << Log();
    RequestClose(window);
    EXPECT_TRUE(WaitForPicture(window, ShowsTheQuitPrompt, image)) << Log();
    Type(window, {"Escape", "e"});
    ASSERT_TRUE(WaitFor(molv, 20s)) << Log();
    EXPECT_EQ(molv.exitCode, 0);
    EXPECT_EQ(SavedLines().size(), things.size() + 4);
    Stop(molv);

    // Closing twice is quit confirmed: the insertion is dropped on purpose.
    unlink(output.c_str());
    window = StartOnTheMap(molv);
    ASSERT_FALSE(window.empty()) << Log();
    ASSERT_TRUE(Press(window, "Insert")) << Log();
    RequestClose(window);
    ASSERT_TRUE(WaitForPicture(window, ShowsTheQuitPrompt, image)) << Log();
    RequestClose(window);
    ASSERT_TRUE(WaitFor(molv, 20s)) << Log();
    EXPECT_EQ(molv.exitCode, 0);
    EXPECT_FALSE(FileExists(output));
    Stop(molv);
}

// Closing the window while the type picker waits ends the menu and asks
// whether to quit: closing once more confirms, and the value entry takes no
// digits from a close.
TEST_F(WindowTest, ClosingDuringThePickerAsksToQuit)
{
    const std::vector<std::vector<std::string>> menus = {{"t"}, {"t", "1"}, {"t", "5"}, {"t", "5", "1", "2"}};
    for (const std::vector<std::string> &menu : menus) {
        SCOPED_TRACE(menu.size());
        Background molv;
        std::string window = StartOnTheMap(molv);
        ASSERT_FALSE(window.empty()) << Log();
        ASSERT_TRUE(Press(window, "Insert")) << Log();
        for (const std::string &key : menu)
            ASSERT_TRUE(Press(window, key)) << key << "\n" << Log();
        RequestClose(window);
        RequestClose(window);
        EXPECT_TRUE(WaitFor(molv, 20s)) << Log();
        EXPECT_EQ(molv.exitCode, 0) << Log();
        EXPECT_FALSE(FileExists(output));
        Stop(molv);
    }
    // Cancelling the prompt goes back to editing with the type as before T.
    Background molv;
    std::string window = StartOnTheMap(molv);
    ASSERT_FALSE(window.empty()) << Log();
    for (const char *key : {"t", "5", "1", "2"})
        ASSERT_TRUE(Press(window, key)) << key << "\n" << Log();
    RequestClose(window);
    WindowImage image;
    ASSERT_TRUE(WaitForPicture(window, ShowsTheQuitPrompt, image)) << Log();
    Type(window, {"Escape", "Insert", "e"});
    ASSERT_TRUE(WaitFor(molv, 20s)) << Log();
    EXPECT_EQ(molv.exitCode, 0) << Log();
    std::vector<std::string> lines = SavedLines();
    ASSERT_EQ(lines.size(), things.size() + 4) << Log();
    std::istringstream inserted(lines[lines.size() - 2]);
    std::vector<int> fields(5);
    for (int &field : fields)
        inserted >> field;
    EXPECT_EQ(fields[3], 3004);
    Stop(molv);
}

const std::string molvStart =
    "Varnholt, ver 2.00, Thing Editor.\n"
    "Places the things of one DOOM level; free software under the GPL.\n\n"
    "Reading 2 things...\n";

// A session ended from outside keeps a changed list in a file of its own
// beside the output, never over the output, and ends with exit code 20.
TEST_F(WindowTest, SignalsAndALostDisplaySaveTheEditsBesideTheOutput)
{
    WriteFile(dir + "/keys.txt", "Ins e");
    RunResult replayed = RunProgram(BinaryPath("molv-replay"),
                                    {"--keys", dir + "/keys.txt", "--", wad, "1", "1", input, dir + "/edited.dat"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
    std::string edited;
    ASSERT_TRUE(ReadFile(dir + "/edited.dat", edited));
    const std::string old = "the output as it was\r\n";
    struct Case {
        const char *what;
        int signal;            // 0: the X server goes away
        bool edit;             // Ins before the end
        std::vector<std::string> existing;   // files there before the run
        std::string line;      // after the start
        std::string saved;     // the file that gets the edits, or none
    };
    const std::string savedTo = "edits saved to \"" + output;
    const Case cases[] = {
        {"SIGTERM", SIGTERM, true, {}, "editing ended by a signal, " + savedTo + ".save\"", output + ".save"},
        {"SIGHUP, output and one save there", SIGHUP, true, {output, output + ".save"},
         "editing ended by a signal, " + savedTo + ".save.1\"", output + ".save.1"},
        {"SIGINT (Ctrl+C in the terminal)", SIGINT, true, {output},
         "editing ended by a signal, " + savedTo + ".save\"", output + ".save"},
        {"SIGTERM without an edit", SIGTERM, false, {output}, "editing ended by a signal, no edits to save", ""},
        // Last, since it takes the X server away.
        {"display gone", 0, true, {output}, "the display was lost, " + savedTo + ".save\"", output + ".save"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *suffix : {"", ".save", ".save.1"})
            unlink((output + suffix).c_str());
        for (const std::string &file : c.existing)
            WriteFile(file, old);
        Background molv;
        std::string window = StartOnTheMap(molv);
        ASSERT_FALSE(window.empty()) << Log();
        if (c.edit) {
            WindowImage image;
            Type(window, {"Insert"});
            ASSERT_TRUE(WaitForPicture(window, ShowsASelectedThing, image)) << Log();
        }
        if (c.signal != 0) {
            ASSERT_GT(molv.pid, 0) << Log();
            kill(molv.pid, c.signal);
        } else {
            ASSERT_TRUE(StopXServer(server));
        }
        ASSERT_TRUE(WaitFor(molv, 20s)) << Log();
        EXPECT_EQ(molv.exitCode, 20);
        std::string out;
        ReadFile(dir + "/molv.out", out);
        EXPECT_EQ(out, molvStart + "Program Error: *** " + c.line + " ***\n");
        for (const std::string &file : c.existing) {
            std::string text;
            EXPECT_TRUE(ReadFile(file, text));
            EXPECT_EQ(text, old) << file;
        }
        if (!c.saved.empty()) {
            std::string text;
            EXPECT_TRUE(ReadFile(c.saved, text));
            EXPECT_EQ(text, edited);
        } else {
            EXPECT_FALSE(FileExists(output + ".save"));
        }
        Stop(molv);
    }
}

// Pixels of the window that differ from the 1280x960 reference picture
// scaled by scale, its top left corner at (left, top), black all round.
int PixelsOffPicture(const WindowImage &window, const WindowImage &reference, int scale, int left, int top)
{
    int wrong = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            int screenX = x - left, screenY = y - top;
            bool inside = screenX >= 0 && screenY >= 0 && screenX < 640 * scale && screenY < 480 * scale;
            uint32_t expected = inside ? reference.At(screenX / scale * 2, screenY / scale * 2) : 0;
            wrong += window.At(x, y) != expected;
        }
    return wrong;
}

TEST_F(WindowTest, AResizedWindowCentresTheWholeNumberScaledPictureOnBlack)
{
    Background molv;
    std::string window = StartOnTheMap(molv);
    ASSERT_FALSE(window.empty()) << Log();
    const WindowImage reference = firstPicture;
    ASSERT_EQ(reference.width, 1280);
    ASSERT_EQ(reference.height, 960);
    struct Size {
        int width, height;
        int scale, left, top;   // where the picture must lie
    };
    // Odd margins leave the odd pixel on the right and at the bottom; the
    // last size is the first again, on a new surface. All fit the screen
    // below the window's top edge at row 32.
    const Size sizes[] = {
        {1280, 991, 2, 0, 15}, {701, 501, 1, 30, 10}, {1279, 991, 1, 319, 255}, {1280, 960, 2, 0, 0}};
    for (const Size &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        RunProgram(xdotool, {"windowsize", window, std::to_string(size.width), std::to_string(size.height)},
                   OnDisplay());
        WindowImage image;
        int wrong = -1;
        bool placed = WaitForPicture(window, [&](const WindowImage &now) {
            if (now.width != size.width || now.height != size.height)
                return false;
            wrong = PixelsOffPicture(now, reference, size.scale, size.left, size.top);
            return wrong == 0;
        }, image);
        ASSERT_TRUE(placed) << "window " << image.width << "x" << image.height << ", " << wrong
                            << " pixels off the picture";
    }
    // The picture still follows the keys after the resizes: A changes the
    // panel's first line (screen rows 390 to 399), and only that.
    WindowImage turned;
    ASSERT_TRUE(Press(window, "a", turned));
    ASSERT_EQ(turned.width, 1280);
    ASSERT_EQ(turned.height, 960);
    int elsewhere = 0;
    for (int y = 0; y < turned.height; ++y) {
        if (y >= 2 * 390 && y < 2 * 400)
            continue;
        for (int x = 0; x < turned.width; ++x)
            elsewhere += turned.At(x, y) != reference.At(x, y);
    }
    EXPECT_EQ(elsewhere, 0);
    Stop(molv);
}

// What SDL's disk audio driver recorded: signed 16-bit mono samples at
// 44.1 kHz, silence as zeros, the speaker's square wave never zero.
struct Recording {
    std::vector<size_t> toneLengths;   // each stretch of sound, in samples
    size_t toneSamples = 0;            // all of them together
    int signChanges = 0;               // within the first stretch
    size_t silenceAfter = 0;           // zeros after the last stretch
};

Recording Analyse(const std::string &audio)
{
    Recording recording;
    size_t count = audio.size() / 2;
    size_t run = 0;
    int16_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
        int16_t sample;
        memcpy(&sample, audio.data() + 2 * i, 2);
        if (sample != 0) {
            ++run;
            ++recording.toneSamples;
            recording.silenceAfter = 0;
            if (recording.toneLengths.empty() && run > 1 && (sample < 0) != (previous < 0))
                ++recording.signChanges;
        } else {
            if (run > 0)
                recording.toneLengths.push_back(run);
            run = 0;
            ++recording.silenceAfter;
        }
        previous = sample;
    }
    if (run > 0)
        recording.toneLengths.push_back(run);
    return recording;
}

// 100 ms at 44.1 kHz.
constexpr size_t beepSamples = 4410;

struct SoundTest : WindowTest {
    std::string audioFile;

    void SetUp() override
    {
        WindowTest::SetUp();
        audioFile = dir + "/audio.raw";
    }

    std::vector<std::string> DiskAudio() const
    {
        return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioFile};
    }

    Recording Recorded() const
    {
        std::string audio;
        ReadFile(audioFile, audio);
        return Analyse(audio);
    }

    // Waits until the recording holds that many beeps' worth of sound.
    bool WaitForBeeps(size_t beeps) const
    {
        auto until = std::chrono::steady_clock::now() + 30s;
        while (Recorded().toneSamples < beeps * beepSamples) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Starts molv with its sound recorded, waits for the map, runs the
    // action on the window, then quits with Q, Y and reads the recording.
    template <typename Action> Recording RecordSession(Action action)
    {
        Background molv;
        std::string window = StartOnTheMap(molv, DiskAudio());
        EXPECT_FALSE(window.empty()) << Log();
        RunProgram(xdotool, {"windowfocus", "--sync", window}, OnDisplay());
        action(window);
        Type(window, {"q", "y"});
        EXPECT_TRUE(WaitFor(molv, 60s)) << Log();
        EXPECT_EQ(molv.exitCode, 0) << Log();
        Stop(molv);
        std::string audio;
        EXPECT_TRUE(ReadFile(audioFile, audio));
        return Analyse(audio);
    }
};

TEST_F(SoundTest, ABeepIsExactlyAHundredMillisecondsOf640HzThenSilence)
{
    Recording recording = RecordSession([&](const std::string &window) { Type(window, {"F1"}); });
    ASSERT_EQ(recording.toneLengths.size(), 1u);
    EXPECT_EQ(recording.toneLengths[0], beepSamples);
    // 64 periods of the square wave: 128 half periods.
    EXPECT_GE(recording.signChanges, 126);
    EXPECT_LE(recording.signChanges, 128);
    EXPECT_GT(recording.silenceAfter, 0u);
}

TEST_F(SoundTest, AHeldRefusedKeyStopsWhenReleasedAndNoTypedKeyIsLost)
{
    // The X server repeats a held key every 40 ms after 660 ms: held until
    // 20 beeps have sounded (2 s of them at the least) it sends some 35
    // repeats or more, far more than 100 ms beeps can follow.
    std::chrono::milliseconds held{};
    Recording holding = RecordSession([&](const std::string &) {
        auto pressed = std::chrono::steady_clock::now();
        RunProgram(xdotool, {"keydown", "F1"}, OnDisplay());
        EXPECT_TRUE(WaitForBeeps(20)) << Log();
        RunProgram(xdotool, {"keyup", "F1"}, OnDisplay());
        held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    });
    // Every beep is whole, so the recording counts them.
    EXPECT_EQ(holding.toneSamples % beepSamples, 0u);
    size_t beeps = holding.toneSamples / beepSamples;
    // The key was acted on while held, at most once per beep, and not after
    // it was released: no more beeps than fit in the time it was held (the
    // one sounding at the release, and the key's first press, are the two
    // more).
    EXPECT_GE(beeps, 20u);
    EXPECT_LE(beeps, static_cast<size_t>(held.count()) / 100 + 2) << "held for " << held.count() << " ms";

    // Keys typed faster than the beeps are all acted on.
    Recording typing = RecordSession([&](const std::string &) {
        RunProgram(xdotool, {"key", "--delay", "5", "F1", "F1", "F1", "F1", "F1"}, OnDisplay());
    });
    EXPECT_EQ(typing.toneSamples, 5 * beepSamples);
}

TEST_F(SoundTest, StandardErrorStaysEmptyWithAndWithoutASoundDevice)
{
    struct Case {
        const char *name;
        std::vector<std::string> environment;
    };
    // This machine has no sound card, so ALSA fails to open its device; the
    // disk driver stands in for one that works.
    const Case cases[] = {
        {"ALSA without a card", {"SDL_AUDIODRIVER=alsa"}},
        {"disk audio", DiskAudio()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Background molv;
        std::string window = StartOnTheMap(molv, c.environment);
        ASSERT_FALSE(window.empty()) << Log();
        Type(window, {"F1", "q", "y"});
        ASSERT_TRUE(WaitFor(molv, 20s)) << Log();
        EXPECT_EQ(molv.exitCode, 0);
        std::string errors;
        ReadFile(dir + "/molv.err", errors);
        EXPECT_EQ(errors, "");
        Stop(molv);
    }
    // No display at all: every video driver is tried, the Wayland one with
    // no runtime folder to find its socket in, and the failure is the
    // program's one line on standard output.
    Background molv =
        StartMolv({"DISPLAY=:" + std::to_string(900 + getpid() % 90), "XDG_RUNTIME_DIR=", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(WaitFor(molv, 20s));
    EXPECT_EQ(molv.exitCode, 20);
    std::string out, errors;
    ReadFile(dir + "/molv.out", out);
    ReadFile(dir + "/molv.err", errors);
    EXPECT_NE(out.find("graphics error"), std::string::npos) << out;
    EXPECT_EQ(errors, "");
}

}  // namespace

namespace {

// The fields of the last thing of a saved file, or none.
std::vector<int> LastThing(const std::vector<std::string> &lines)
{
    std::vector<int> fields;
    if (lines.size() < 5)
        return fields;
    std::istringstream thing(lines[lines.size() - 2]);
    fields.resize(5);
    for (int &field : fields)
        thing >> field;
    return fields;
}

struct LayoutTest : WindowTest {
    std::vector<int> start;   // the thing Ins puts at the view's first centre

    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (FindProgram("setxkbmap").empty())
            GTEST_SKIP() << "setxkbmap is needed (package x11-xkb-utils)";
        WriteFile(dir + "/keys.txt", "Ins e");
        RunResult replayed = RunProgram(BinaryPath("molv-replay"),
                                        {"--keys", dir + "/keys.txt", "--", wad, "1", "1", input, output});
        ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
        start = LastThing(SavedLines());
        ASSERT_EQ(start.size(), 5u);
        unlink(output.c_str());
    }

    // A session on the map with the X server's layout set first, keys typed
    // by their key symbols; the last thing saved, or none.
    std::vector<int> Session(const char *layout, const std::vector<std::string> &keys,
                             std::vector<std::vector<int>> clicks = {})
    {
        unlink(output.c_str());
        RunProgram(FindProgram("setxkbmap"), {"-display", display, layout}, OnDisplay());
        Background molv;
        std::string window = StartOnTheMap(molv);
        EXPECT_FALSE(window.empty()) << Log();
        if (window.empty())
            return {};
        // One command of xdotool: the X server hands keys, moves and clicks
        // to the program in the order they were made.
        std::vector<std::string> command = {"windowfocus", "--sync", window};
        for (const std::string &key : keys) {
            if (key == "click" && !clicks.empty()) {
                // A pixel of the picture is 2x2 window pixels.
                std::vector<int> at = clicks.front();
                clicks.erase(clicks.begin());
                command.insert(command.end(), {"mousemove", "--window", window, std::to_string(2 * at[0] + 1),
                                               std::to_string(2 * at[1] + 1), "click", "1"});
            } else if (key == "wheel-up" || key == "wheel-down") {
                command.insert(command.end(), {"click", key == "wheel-up" ? "4" : "5"});
            } else {
                command.insert(command.end(), {"key", key});
            }
        }
        RunProgram(xdotool, command, OnDisplay());
        EXPECT_TRUE(WaitFor(molv, 20s)) << Log();
        EXPECT_EQ(molv.exitCode, 0) << Log();
        Stop(molv);
        return LastThing(SavedLines());
    }
};

// The keys that type characters act by their labels on each layout (xdotool
// types a key symbol with the key that bears it, and Shift where the layout
// needs it: the French digits); the cursor keys and Ins by their place.
TEST_F(LayoutTest, KeysActByTheirLabelsOnFrenchGermanAndUsLayouts)
{
    struct Case {
        const char *layout;
        std::vector<std::string> keys;
        int dx;   // how far east of the start the thing lands
    };
    // A turns the angle to 315, T 1 3 makes the Imp the type, - or + zooms,
    // so that one step east is 220 or 180 map units instead of 200.
    const Case cases[] = {
        {"us", {"a", "t", "1", "3", "minus", "Right", "Insert", "e"}, 220},
        {"fr", {"a", "t", "1", "3", "minus", "Right", "Insert", "e"}, 220},
        {"de", {"a", "t", "1", "3", "plus", "Right", "Insert", "e"}, 180},
        {"fr", {"q", "Right", "Insert", "e"}, 0},   // Q asks, Right only cancels
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<int> thing = Session(c.layout, c.keys);
        ASSERT_EQ(thing.size(), 5u) << Log();
        EXPECT_EQ(thing[0], start[0] + c.dx);
        EXPECT_EQ(thing[1], start[1]);
        bool picked = c.keys[0] == "a";
        EXPECT_EQ(thing[2], picked ? 315 : 270);
        EXPECT_EQ(thing[3], picked ? 3001 : 3004);
    }
    // The German Y confirms the quit prompt: nothing is saved.
    EXPECT_TRUE(Session("de", {"Insert", "q", "y"}).empty());
    EXPECT_FALSE(FileExists(output));
}

// A left click centres the view on the map point under it, the wheel zooms
// as + and - do; while the type picker waits the mouse does nothing.
TEST_F(LayoutTest, AClickCentresTheViewAndTheWheelZooms)
{
    // Clicked 100 pixels east and 50 north of the centre at 10 map units a
    // pixel; the wheel towards the user zooms out to 11, so Right steps 220.
    std::vector<int> thing = Session("us", {"t", "click", "1", "3", "click", "wheel-down", "Right", "Insert", "e"},
                                     {{600, 400}, {420, 190}});
    ASSERT_EQ(thing.size(), 5u) << Log();
    EXPECT_EQ(thing[0], start[0] + 1000 + 220);
    EXPECT_EQ(thing[1], start[1] + 500);
    EXPECT_EQ(thing[3], 3001);
    // Away from the user zooms in (9 map units a pixel); a click far out is
    // held at the level's bounds, as the cursor keys hold the centre.
    thing = Session("us", {"wheel-up", "Right", "Insert", "e"});
    ASSERT_EQ(thing.size(), 5u) << Log();
    EXPECT_EQ(thing[0], start[0] + 180);
    thing = Session("us", {"wheel-up", "wheel-up", "wheel-down", "Right", "Insert", "e"});
    ASSERT_EQ(thing.size(), 5u) << Log();
    EXPECT_EQ(thing[0], start[0] + 180);
}

}  // namespace
