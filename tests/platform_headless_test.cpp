// SPDX-License-Identifier: GPL-2.0-or-later
// The headless back end driven in-process: key tokens, scripts, the counts
// and the end when the keys run out.
#include "platform/headless/replay.h"
#include "platform/platform.h"
#include "tests/support/wad_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// Checks the lookup with no script or queue involved. A key value holds the scan code in its high
// byte and the character in its low byte, so KP8 is 0x4838 (0x38 is '8') while KPUp is the plain
// 0x4800 of Up.
TEST(ReplayTokens, NamesCharactersAndRawValues)
{
    struct TokenCase {
        const char *token;
        uint16_t key;
    };
    // Key names match in either case, but a single character keeps its case: q is 0x1071, Q is
    // 0x1051. A lone 1 is the digit key, 0x0231; a raw value needs the 0x prefix and one to four
    // hex digits.
    const TokenCase cases[] = {
        {"Up", 0x4800}, {"down", 0x5000}, {"LEFT", 0x4B00}, {"Right", 0x4D00}, {"Ins", 0x5200},
        {"Del", 0x5300}, {"Home", 0x4700}, {"End", 0x4F00}, {"PgUp", 0x4900}, {"PgDn", 0x5100},
        {"Enter", 0x1C0D}, {"Esc", 0x011B}, {"Space", 0x3920}, {"Tab", 0x0F09}, {"Backspace", 0x0E08},
        {"F1", 0x3B00}, {"f10", 0x4400}, {"KP0", 0x5230}, {"KP8", 0x4838}, {"kp5", 0x4C35},
        {"KPDot", 0x532E}, {"KPPlus", 0x4E2B}, {"KPMinus", 0x4A2D}, {"KPEnter", 0x1C0D}, {"KPUp", 0x4800},
        {"KPDown", 0x5000}, {"KPLeft", 0x4B00}, {"KPRight", 0x4D00}, {"KPIns", 0x5200}, {"KPDel", 0x5300},
        {"q", 0x1071}, {"Q", 0x1051}, {"+", 0x0D2B}, {"1", 0x0231}, {"-", 0x0C2D}, {"y", 0x1579},
        {"0x1071", 0x1071}, {"0xFFFF", 0xFFFF}, {"0x0", 0x0000}, {"0Xab", 0x00AB}, {"0x00e0", 0x00E0},
    };
    for (const TokenCase &c : cases) {
        uint16_t key = 0;
        EXPECT_TRUE(ReplayKeyForToken(c.token, key)) << c.token;
        EXPECT_EQ(key, c.key) << c.token;
    }
    // Near misses: a name must match whole, a raw value with no digits or with five is refused,
    // and # is left to start comments.
    for (const char *bad : {"#", "F11", "Upp", "0x", "0x12345", "0xG1", "qq", "\x01", "KP", "shot", "é"}) {
        uint16_t key = 0;
        EXPECT_FALSE(ReplayKeyForToken(bad, key)) << bad;
    }
}

TEST(ReplayScript, TokensCommentsAndErrorsWithTheirLine)
{
    // Steps, counts and the pointer live in globals shared by all the tests here, so each test
    // that touches them resets first.
    ReplayReset();
    std::string error;
    // Spaces, tabs and line ends all separate tokens, and # starts a comment even when it touches
    // one: Esc#x still gives Esc. That leaves five steps.
    EXPECT_TRUE(ReplayParseScript("Up q # a comment with Bogus words\n\n  0x0041\tEsc#x\n+", error)) << error;
    EXPECT_EQ(ReplayStepsLeft(), 5u);
    for (uint16_t expected : {0x4800, 0x1071, 0x0041, 0x011B, 0x0D2B})
        EXPECT_EQ(WaitForKey(), expected);
    EXPECT_EQ(replayCounts.keys, 5);

    ReplayReset();
    EXPECT_FALSE(ReplayParseScript("Up\nDown\n  Sideways Left", error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find("\"Sideways\""), std::string::npos) << error;

    // Shots need a folder and a plain name of a known kind.
    ReplayReset();
    EXPECT_FALSE(ReplayParseScript("shot:a.png", error));
    EXPECT_NE(error.find("--shots"), std::string::npos) << error;
    std::string dir = MakeTempDir();
    ASSERT_TRUE(ReplaySetShotFolder(dir.c_str(), error)) << error;
    // Refused are names with a folder part, an unknown or absent extension, or two dots in a row
    // anywhere, even in a..b.pgm.
    for (const char *name : {"../a.png", "sub/a.png", "/tmp/a.png", "a.txt", "", "..png", "a..b.pgm"})
        EXPECT_FALSE(ReplayQueueShot(name, error)) << name;
    EXPECT_TRUE(ReplayQueueShot("A.PNG", error)) << error;
    // The first line is valid here, so the error has to name the second.
    EXPECT_FALSE(ReplayParseScript("shot:b.pgm\nshot:c..png", error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // A missing folder is made, with the folders above it, as mkdir -p does;
    // one that cannot be (below a file) is refused.
    EXPECT_TRUE(ReplaySetShotFolder((dir + "/made/deeper/").c_str(), error)) << error;
    struct stat made;
    EXPECT_TRUE(stat((dir + "/made/deeper").c_str(), &made) == 0 && S_ISDIR(made.st_mode));
    WriteFile(dir + "/file", "");
    EXPECT_FALSE(ReplaySetShotFolder((dir + "/file/below").c_str(), error));
    EXPECT_NE(error.find("file/below"), std::string::npos) << error;
    RemoveTree(dir);
    // A.PNG is still queued; the reset keeps it from reaching a later test after its folder is
    // gone.
    ReplayReset();
}

// The mouse's script words: a click or a notch each a step, handed to the
// program only while it takes the mouse, and traced then.
TEST(ReplayScript, ClicksAndWheelNotchesReachOnlyAProgramThatTakesThem)
{
    ReplayReset();
    std::string error;
    // Five steps: a click, two notches from wheel -2, a click and q. The clicks sit on the
    // outermost pixels, x 639 and y 479.
    ASSERT_TRUE(ReplayParseScript("click 0 479 wheel -2 click 639 0 q", error)) << error;
    EXPECT_EQ(ReplayStepsLeft(), 5u);
    pointerWanted = true;
    // A pointer step makes the wait return 0, which is no key; what happened is in pointerAction.
    EXPECT_EQ(WaitForKey(), 0);
    EXPECT_EQ(pointerAction.kind, pointerClick);
    EXPECT_EQ(pointerAction.x, 0);
    EXPECT_EQ(pointerAction.y, 479);
    for (int notch = 0; notch < 2; ++notch) {
        EXPECT_EQ(WaitForKey(), 0);
        EXPECT_EQ(pointerAction.kind, pointerWheel);
        EXPECT_EQ(pointerAction.notches, -1);
    }
    pointerWanted = false;
    // Cleared by hand, so that the check below shows the dropped click wrote nothing here.
    pointerAction.kind = pointerNone;
    EXPECT_EQ(WaitForKey(), 0x1071);   // the click is dropped
    EXPECT_EQ(pointerAction.kind, pointerNone);
    // Just past the edge, too few numbers, a negative one, a wheel of no notches, and words for
    // numbers.
    for (const char *bad : {"click 640 0", "click 1", "click 1 -1", "wheel 0", "wheel", "wheel x", "click a b"}) {
        ReplayReset();
        EXPECT_FALSE(ReplayParseScript(std::string("Esc\n") + bad, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
    ReplayReset();
}

TEST(ReplayScript, KeysBeepsAndDrawsAreCounted)
{
    ReplayReset();
    ReplayQueueKey(0x1071);
    ReplayQueueKey(0x011B);
    FrameComplete();
    EXPECT_EQ(WaitForKey(), 0x1071);
    SpeakerTone(640);
    DelayMs(100000);   // returns at once
    SpeakerOff();
    FrameComplete();
    EXPECT_EQ(WaitForKey(), 0x011B);
    EXPECT_EQ(replayCounts.draws, 2);
    // Only the tone counts; switching the speaker off adds nothing.
    EXPECT_EQ(replayCounts.beeps, 1);
    EXPECT_EQ(replayCounts.keys, 2);
    EXPECT_EQ(ReplayStepsLeft(), 0u);
    ReplayReset();
    EXPECT_EQ(replayCounts.draws, 0);
}

TEST(ReplayScript, TraceIsOnDiskAtEveryEvent)
{
    // However the program ends, even without exit's flushing, the trace up
    // to the last event is in the file.
    std::string dir = MakeTempDir();
    std::string error;
    ReplayReset();
    ASSERT_TRUE(ReplayOpenTrace((dir + "/trace.txt").c_str(), error)) << error;
    ReplayQueueKey(0x5200);
    FrameComplete();
    std::string text;
    // Read while the trace is still open, so the text must have left the program's buffers
    // already.
    ASSERT_TRUE(ReadFile(dir + "/trace.txt", text));
    EXPECT_EQ(text, "draw\n");
    WaitForKey();
    SpeakerTone(640);
    ASSERT_TRUE(ReadFile(dir + "/trace.txt", text));
    EXPECT_EQ(text, "draw\nkey 0x5200\nbeep\n");
    ReplayReset();
    RemoveTree(dir);
}

// EXPECT_EXIT runs its block in a child process, so the exit does not end the test run. The first
// wait takes the one queued key and the second finds none. The pattern is anchored at both ends,
// so any other output on stderr fails the test.
TEST(ReplayScriptDeathTest, RunningOutOfKeysEndsWithCodeThree)
{
    ReplayReset();
    ReplayQueueKey(0x1071);
    EXPECT_EXIT(
        {
            WaitForKey();
            WaitForKey();
        },
        ::testing::ExitedWithCode(3), "^molv-replay: out of keys\n$");
}

}  // namespace
