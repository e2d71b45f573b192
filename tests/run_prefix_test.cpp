// SPDX-License-Identifier: GPL-2.0-or-later
// The run prefix of the process runner: which programs it goes before, and
// the planted fault that shows a checker behind it failing a test.
#include "tests/support/files.h"
#include "tests/support/process.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Sets MOLV_RUN_PREFIX for one test and gives back the value it had, which
// is scripts/valgrind-check's own under the memory check.
struct PrefixTest : ::testing::Test {
    std::string saved;
    bool wasSet = false;
    void SetUp() override
    {
        const char *value = getenv("MOLV_RUN_PREFIX");
        wasSet = value != nullptr;
        saved = wasSet ? value : "";
    }
    void TearDown() override
    {
        if (wasSet)
            setenv("MOLV_RUN_PREFIX", saved.c_str(), 1);
        else
            unsetenv("MOLV_RUN_PREFIX");
    }
};

TEST_F(PrefixTest, GoesBeforeTheProgramsOfThisBuildOnly)
{
    const std::string echo = FindProgram("echo");
    ASSERT_FALSE(echo.empty());
    const std::string grix = BinaryPath("grix");
    struct Case {
        const char *prefix;   // nullptr: unset
        std::string program;
        std::string out;      // what the run prints
    };
    const std::vector<Case> cases = {
        // Found on PATH, split at blanks, before the program and its arguments.
        {"echo  before\tthe", grix, "before the " + grix + " EXTRACT_THINGS\n"},
        {"/bin/echo x", grix, "x " + grix + " EXTRACT_THINGS\n"},
        // A program from elsewhere runs as it is.
        {"/bin/false", echo, "EXTRACT_THINGS\n"},
        {"", echo, "EXTRACT_THINGS\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        setenv("MOLV_RUN_PREFIX", c.prefix, 1);
        RunResult run = RunProgram(c.program, {"EXTRACT_THINGS"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // Unset or blank, a program of the build runs itself: grix's usage.
    for (const char *prefix : {static_cast<const char *>(nullptr), " "}) {
        if (prefix == nullptr)
            unsetenv("MOLV_RUN_PREFIX");
        else
            setenv("MOLV_RUN_PREFIX", prefix, 1);
        RunResult run = RunProgram(grix, {});
        EXPECT_EQ(run.exitCode, 10);
        EXPECT_NE(run.out.find(grix), std::string::npos) << run.out;
    }
}

TEST_F(PrefixTest, StartedProgramsGetItToo)
{
    TempFolder dir;
    setenv("MOLV_RUN_PREFIX", "echo started", 1);
    Background run = StartProgram({BinaryPath("grix"), "x"}, {}, dir / "out");
    ASSERT_TRUE(WaitFor(run, std::chrono::seconds(30)));
    EXPECT_EQ(run.exitCode, 0);
    std::string out;
    ASSERT_TRUE(ReadFile(dir / "out", out));
    EXPECT_EQ(out, "started " + BinaryPath("grix") + " x\n");
}

// The fault is silent in every build, so this passes; under the memory
// check it must fail, which scripts/valgrind-check makes sure of before it
// trusts the other tests' passes.
TEST(PlantedFault, UninitialisedReadRunsToItsEnd)
{
    RunResult run = RunProgram(BinaryPath("molv-test-uninitialised-read"), {});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(run.out == "mostly high\n" || run.out == "mostly low\n") << run.out;
}

}  // namespace
