// SPDX-License-Identifier: GPL-2.0-or-later
// molv in a Wayland window: under a headless sway run as nobody (sway refuses
// root), keys typed by a virtual keyboard, the screen photographed with grim.
#include "tests/support/process.h"
#include "tests/support/wad_fixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The compositor's output as grim saw it, in 0xRRGGBB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

bool ReadShot(const std::string &path, Shot &shot)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0)
        return false;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.rgb.resize(bytes.size() / 3);
    for (size_t i = 0; i < shot.rgb.size(); ++i)
        shot.rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return true;
}

// The standard EGA/VGA colours of the palette indices.
const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WaylandTest : ::testing::Test {
    std::string sway, grim, swaymsg, wad, dir, runtime, input, output;
    Background compositor, keyboard;
    int keys = -1;   // the keyboard's command FIFO, open for writing
    std::vector<std::vector<int>> things = {{1056, -3616, 90, 1, 7}, {1000, -3400, 0, 3004, 12}};

    void SetUp() override
    {
        sway = FindProgram("sway");
        grim = FindProgram("grim");
        swaymsg = FindProgram("swaymsg");
        wad = FreedoomWad();
        if (sway.empty() || grim.empty() || swaymsg.empty())
            GTEST_SKIP() << "sway and grim are needed (packages sway, grim)";
        if (wad.empty())
            GTEST_SKIP() << "freedoom1.wad is not installed";
        dir = MakeTempDir();
        input = dir + "/things.dat";
        output = dir + "/new.dat";
        WriteFile(input, ThingFileText(things));
        // The compositor's runtime folder is its user's alone, as the
        // Wayland library wants it; as root, that user is nobody.
        char folder[] = "/tmp/molv-wayland-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime = folder;
        WriteFile(runtime + "/sway.config", "xwayland disable\n");
        chmod((runtime + "/sway.config").c_str(), 0644);
        bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
        }
        RunOptions options;
        options.asNobody = root;
        options.environment = {"XDG_RUNTIME_DIR=" + runtime, "HOME=" + runtime, "WLR_BACKENDS=headless",
                               "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "WAYLAND_DISPLAY=", "DISPLAY="};
        compositor = StartProgram({sway, "-c", runtime + "/sway.config"}, options, dir + "/sway.log");
        for (int tries = 0; tries < 200 && Socket().empty(); ++tries)
            std::this_thread::sleep_for(50ms);
        ASSERT_FALSE(Socket().empty()) << SwayLog();
        // One keyboard for the whole test, on the seat before molv's window.
        std::string fifo = dir + "/keys";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        keyboard = StartProgram({BinaryPath("molv-wayland-keyboard"), "us", fifo}, OnCompositor(),
                                dir + "/keyboard.out");
        keys = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(keys, 0);
        ASSERT_TRUE(WaitForFile(dir + "/keyboard.out", "ready\n")) << SwayLog();
    }

    void TearDown() override
    {
        if (keys >= 0)
            close(keys);
        Stop(keyboard);
        if (HasFailure())
            std::cout << "--- sway said:\n" << SwayLog();
        Stop(compositor);
        if (!runtime.empty())
            RemoveTree(runtime);
        if (!dir.empty())
            RemoveTree(dir);
    }

    std::string SwayLog() const
    {
        std::string log;
        ReadFile(dir + "/sway.log", log);
        return log;
    }

    // The name of the compositor's Wayland socket, or "" before it is there.
    std::string Socket() const
    {
        for (const char *name : {"wayland-0", "wayland-1", "wayland-2"})
            if (FileExists(runtime + "/" + name + ".lock") && FileExists(runtime + "/" + name))
                return name;
        return "";
    }

    // The compositor's control socket, which swaymsg finds through SWAYSOCK.
    std::string ControlSocket() const
    {
        std::string found;
        if (DIR *folder = opendir(runtime.c_str())) {
            while (dirent *entry = readdir(folder))
                if (strncmp(entry->d_name, "sway-ipc.", 9) == 0)
                    found = runtime + "/" + entry->d_name;
            closedir(folder);
        }
        return found;
    }

    RunOptions OnCompositor() const
    {
        RunOptions options;
        options.environment = {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=" + Socket(), "DISPLAY=",
                               "SWAYSOCK=" + ControlSocket(), "SDL_VIDEODRIVER=wayland", "SDL_AUDIODRIVER=dummy"};
        return options;
    }

    bool WaitForFile(const std::string &path, const std::string &text)
    {
        for (int tries = 0; tries < 200; ++tries) {
            std::string content;
            if (ReadFile(path, content) && content.find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    Background StartMolv(const std::vector<std::string> &extra = {})
    {
        RunOptions options = OnCompositor();
        options.environment.insert(options.environment.end(), extra.begin(), extra.end());
        return StartProgram({BinaryPath("molv"), wad, "1", "1", input, output}, options, dir + "/molv.out",
                            dir + "/molv.err");
    }

    std::string Out(const char *name = "molv.out") const
    {
        std::string text;
        ReadFile(dir + "/" + name, text);
        return text;
    }

    void Type(const std::vector<std::string> &names)
    {
        for (const std::string &name : names) {
            std::string line = name + "\n";
            ASSERT_EQ(write(keys, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
    }

    // The window of app id molv, its content's place on the output; false
    // while there is none.
    bool MolvWindow(Rect &rect) const
    {
        RunOptions options = OnCompositor();
        RunResult tree = RunProgram(swaymsg, {"-t", "get_tree", "-r"}, options);
        nlohmann::json root = nlohmann::json::parse(tree.out, nullptr, false);
        std::vector<const nlohmann::json *> nodes = {&root};
        while (!nodes.empty()) {
            const nlohmann::json &node = *nodes.back();
            nodes.pop_back();
            if (!node.is_object())
                continue;
            if (node.value("app_id", nlohmann::json()).is_string() && node["app_id"] == "molv") {
                // The content lies at window_rect within the container's
                // rect, below the title bar and inside the border.
                const nlohmann::json &r = node["rect"];
                const nlohmann::json &w = node["window_rect"];
                rect = {r["x"].get<int>() + w["x"].get<int>(), r["y"].get<int>() + w["y"].get<int>(), w["width"],
                        w["height"]};
                return true;
            }
            for (const char *list : {"nodes", "floating_nodes"})
                if (node.contains(list))
                    for (const nlohmann::json &child : node[list])
                        nodes.push_back(&child);
        }
        return false;
    }

    // The screen as molv-replay draws it after keys, palette indices.
    std::vector<uint8_t> Reference(const std::string &keys)
    {
        WriteFile(dir + "/reference.keys", keys + " shot:reference.pgm q y");
        RunResult run = RunProgram(BinaryPath("molv-replay"), {"--keys", dir + "/reference.keys", "--shots", dir,
                                                               "--", wad, "1", "1", input, dir + "/unused.dat"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::string data;
        ReadFile(dir + "/reference.pgm", data);
        const size_t header = std::string("P5\n640 480\n15\n").size();
        return std::vector<uint8_t>(data.begin() + static_cast<long>(std::min(header, data.size())), data.end());
    }

    // Pixels of the window's content that differ from the reference scaled
    // by the largest whole number that fits and centred on black.
    int PixelsOff(const Shot &shot, const Rect &rect, const std::vector<uint8_t> &reference) const
    {
        int scale = std::max(1, std::min(rect.width / 640, rect.height / 480));
        int left = (rect.width - 640 * scale) / 2, top = (rect.height - 480 * scale) / 2;
        int wrong = 0;
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                int sx = x - left, sy = y - top;
                bool inside = sx >= 0 && sy >= 0 && sx < 640 * scale && sy < 480 * scale;
                uint32_t expected = inside ? palette[reference[static_cast<size_t>(sy / scale) * 640 + sx / scale]] : 0;
                wrong += shot.At(rect.x + x, rect.y + y) != expected;
            }
        return wrong;
    }

    // Photographs the output until molv's window shows the reference.
    bool WaitForPicture(const std::vector<uint8_t> &reference, int &wrong)
    {
        wrong = -1;
        for (int tries = 0; tries < 100; ++tries) {
            Rect rect;
            Shot shot;
            if (reference.size() == 640u * 480u && MolvWindow(rect) &&
                RunProgram(grim, {dir + "/shot.png"}, OnCompositor()).exitCode == 0 && ReadShot(dir + "/shot.png", shot) &&
                rect.x + rect.width <= shot.width && rect.y + rect.height <= shot.height) {
                wrong = PixelsOff(shot, rect, reference);
                if (wrong == 0)
                    return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// The picture reaches the window whole and centred, keys edit, E saves, the
// window is named by its app id, and nothing reaches standard error, also
// where libdecor draws the frame (as on desktops without server-side ones).
TEST_F(WaylandTest, TheWindowShowsThePictureAndSavesTheEditsQuietly)
{
    std::vector<uint8_t> start = Reference("");
    std::vector<uint8_t> inserted = Reference("Right Ins");
    for (const char *frame : {"SDL_VIDEO_WAYLAND_PREFER_LIBDECOR=0", "SDL_VIDEO_WAYLAND_PREFER_LIBDECOR=1"}) {
        SCOPED_TRACE(frame);
        unlink(output.c_str());
        Background molv = StartMolv({frame});
        int wrong;
        EXPECT_TRUE(WaitForPicture(start, wrong)) << wrong << " pixels off\n" << Out();
        Type({"Right", "Insert"});
        EXPECT_TRUE(WaitForPicture(inserted, wrong)) << wrong << " pixels off\n" << Out();
        Type({"e"});
        ASSERT_TRUE(WaitFor(molv, 20s)) << Out();
        EXPECT_EQ(molv.exitCode, 0) << Out();
        EXPECT_NE(Out().find("Saving 3 things...\n"), std::string::npos) << Out();
        EXPECT_EQ(Out("molv.err"), "");
        Stop(molv);
    }
}

// A window SDL is asked for and cannot show on Wayland is the program's one
// failure line at once, never a window that never appears.
TEST_F(WaylandTest, AWindowSdlCannotShowIsAGraphicsError)
{
    // It ends by itself (in about 0.2 s here); the guard only tells a wait
    // for ever from an end.
    Background molv = StartMolv({"SDL_FRAMEBUFFER_ACCELERATION=0"});
    ASSERT_TRUE(WaitFor(molv, 20s)) << Out();
    EXPECT_EQ(molv.exitCode, 20);
    EXPECT_NE(Out().find("\nProgram Error: *** graphics error ("), std::string::npos) << Out();
    EXPECT_EQ(Out("molv.err"), "");
    Rect rect;
    EXPECT_FALSE(MolvWindow(rect));
}

// The compositor gone while editing: the edits are kept beside the output,
// as when the X server goes, and molv ends at once.
TEST_F(WaylandTest, ALostCompositorSavesTheEditsAndEnds)
{
    WriteFile(dir + "/keys.txt", "Ins e");
    RunResult replayed = RunProgram(BinaryPath("molv-replay"),
                                    {"--keys", dir + "/keys.txt", "--", wad, "1", "1", input, dir + "/edited.dat"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
    std::string edited;
    ASSERT_TRUE(ReadFile(dir + "/edited.dat", edited));
    std::vector<uint8_t> start = Reference("");
    std::vector<uint8_t> inserted = Reference("Ins");
    Background molv = StartMolv();
    int wrong;
    ASSERT_TRUE(WaitForPicture(start, wrong)) << wrong << " pixels off\n" << Out();
    Type({"Insert"});
    ASSERT_TRUE(WaitForPicture(inserted, wrong)) << wrong << " pixels off\n" << Out();
    Stop(compositor);
    ASSERT_TRUE(WaitFor(molv, 20s)) << Out();
    EXPECT_EQ(molv.exitCode, 20);
    std::string out = Out();
    const std::string line = "Program Error: *** the display was lost, edits saved to \"" + output + ".save\" ***\n";
    EXPECT_TRUE(out.size() >= line.size() && out.compare(out.size() - line.size(), line.size(), line) == 0) << out;
    std::string saved;
    EXPECT_TRUE(ReadFile(output + ".save", saved));
    EXPECT_EQ(saved, edited);
    EXPECT_FALSE(FileExists(output));
    EXPECT_EQ(Out("molv.err"), "");
    Stop(molv);
}

}  // namespace
