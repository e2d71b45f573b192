// SPDX-License-Identifier: GPL-2.0-or-later
// The inputs kept in tests/regression (cases.txt lists them with the result
// each must give), run through molv, molv-replay and grix: a failure is one
// error line after the banner and the progress lines, exit code 20, nothing
// on standard error and no file written.
#include "tests/support/process.h"
#include "tests/support/texts.h"
#include "tests/support/wad_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Turns each line of a case list into one program run and judges the run by the last field of that
// line. ReadCases parses the list, and the single test builds the command line, runs it in a fresh
// temporary folder and compares the exit code and output. The result field is either the word
// checked, the word saved, or the text of the expected error, in which Replace fills the paths and
// around which OnlyProgress vets the remaining output.
struct RegressionCase {
    int lineNumber;
    std::string run, wad, input, result;
};

// A list that cannot be opened gives an empty vector, not a failure, so the caller has to check
// the size.
std::vector<RegressionCase> ReadCases()
{
    std::vector<RegressionCase> cases;
    std::ifstream in(std::string(MOLV_REGRESSION_DIR) + "/cases.txt");
    std::string line;
    // Skipped blank and # lines still count, so the number matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        RegressionCase c;
        c.lineNumber = number;
        // The first three fields are single words; ws drops the blanks before the result, which
        // keeps its own spaces. An extract case needs a word for input too, or the result's first
        // word would be taken for it.
        fields >> c.run >> c.wad >> c.input >> std::ws;
        std::getline(fields, c.result);
        cases.push_back(c);
    }
    return cases;
}

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    // Each search starts from the front again, so to must not contain from, or the loop would not
    // end.
    for (size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    return text;
}

// The lines a run may print before its error line: progress lines only.
bool OnlyProgress(const std::string &text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches only at the start of the line. Empty text passes, a blank
        // line does not.
        if (line.rfind("Reading ", 0) != 0 && line.rfind("Saving ", 0) != 0 &&
            line.rfind("Writing level ", 0) != 0)
            return false;
    }
    return true;
}

TEST(Regression, EveryKeptInputGivesItsResult)
{
    const std::vector<RegressionCase> cases = ReadCases();
    // Without this, an empty list would run no case and the test would pass.
    ASSERT_GT(cases.size(), 20u) << "cases.txt not found or cut short";
    for (const RegressionCase &c : cases) {
        SCOPED_TRACE("cases.txt line " + std::to_string(c.lineNumber) + ": " + c.run + " " + c.wad +
                     " " + c.input);
        const std::string dir = MakeTempDir();
        const std::string wad = std::string(MOLV_REGRESSION_DIR) + "/" + c.wad;
        const std::string input = std::string(MOLV_REGRESSION_DIR) + "/" + c.input;
        const std::string output = dir + "/output";
        ASSERT_TRUE(FileExists(wad));
        std::vector<std::string> arguments;
        std::string program, banner;
        if (c.run == "molv" || c.run == "replay") {
            ASSERT_TRUE(FileExists(input));
            program = BinaryPath(c.run == "molv" ? "molv" : "molv-replay");
            if (c.run == "replay") {
                WriteFile(dir + "/keys", std::string("Ins e"));
                arguments = {"--keys", dir + "/keys", "--"};
            }
            for (const std::string &a : {wad, std::string("1"), std::string("1"), input, output})
                arguments.push_back(a);
            banner = molvBanner;
        } else {
            program = BinaryPath("grix");
            if (c.run == "extract") {
                arguments = {wad, "EXTRACT_THINGS", "1", "1", output};
            } else if (c.run == "check") {
                ASSERT_TRUE(FileExists(input));
                arguments = {wad, "CHECK_THINGS", "1", "1", input};
            } else {
                // An unknown run word ends the test here instead of being run as an include.
                ASSERT_EQ(c.run, "include");
                ASSERT_TRUE(FileExists(input));
                arguments = {wad, "INCLUDE_THINGS", "1", "1", input, output};
            }
            banner = grixBanner;
        }

        RunResult r = RunProgram(program, arguments);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind(banner, 0), 0u) << r.out;
        if (c.result == "checked") {
            // A report, with or without errors of the level; never a failure.
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.out;
            EXPECT_EQ(r.out.find("Program Error"), std::string::npos) << r.out;
        } else if (c.result == "saved") {
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_TRUE(FileExists(output));
            EXPECT_EQ(r.out.find("Program Error"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.exitCode, 20);
            // The list holds {wad} and {input} because the full paths depend on
            // MOLV_REGRESSION_DIR.
            const std::string message =
                ProgramErrorLine(Replace(Replace(c.result, "{wad}", wad), "{input}", input));
            // The banner, then progress lines, then the error.
            const size_t afterBanner = banner.size();
            // Keeps the unsigned subtractions below from wrapping. With a banner of 100 bytes, a
            // message of 60 and an output of 190, errorAt is 130 and bytes 100 to 129 must be
            // progress lines.
            ASSERT_GE(r.out.size(), afterBanner + message.size()) << r.out;
            const size_t errorAt = r.out.size() - message.size();
            EXPECT_EQ(r.out.substr(errorAt), message);
            EXPECT_TRUE(OnlyProgress(r.out.substr(afterBanner, errorAt - afterBanner))) << r.out;
            EXPECT_TRUE(std::filesystem::is_empty(dir)) << "a file was written";
        }
        RemoveTree(dir);
    }
}

}  // namespace
