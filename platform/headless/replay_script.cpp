// SPDX-License-Identifier: GPL-2.0-or-later
// Key files: key names, characters, raw values and shot steps.
#include "platform/common/keyboard.h"
#include "platform/headless/replay.h"
#include "platform/headless/replay_script.h"

#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Turns the text of a key file into the steps that WaitForKey plays back. ReplayParseScript cuts
// the text into tokens with their line numbers, tries each as a shot, a mouse action and then a
// key, and appends the result to replayScript. Here the script only grows: the key read moves
// replayNextStep on, and ReplayReset empties the one and zeroes the other. A shot can be queued
// only once ReplaySetShotFolder has accepted a folder.
std::vector<ReplayStep> replayScript;
size_t replayNextStep = 0;
std::string replayShotFolder;

// One named key in the form BiosKeystroke takes it.
struct KeyName {
    const char *name;   // lower case; tokens are compared without case
    int scanCode;
    int kind;
    unsigned modifiers;
};

// A scan code alone does not tell keys apart: 0x48 is up, kp8 and kpup, which differ in kind or in
// keyNumLock. A name must be longer than one character, because ReplayKeyForToken handles single
// characters before it searches here.
static const KeyName keyNames[] = {
    // The grey cursor block
    {"up", 0x48, keyGrey, 0}, {"down", 0x50, keyGrey, 0}, {"left", 0x4B, keyGrey, 0},
    {"right", 0x4D, keyGrey, 0}, {"ins", 0x52, keyGrey, 0}, {"del", 0x53, keyGrey, 0},
    {"home", 0x47, keyGrey, 0}, {"end", 0x4F, keyGrey, 0}, {"pgup", 0x49, keyGrey, 0},
    {"pgdn", 0x51, keyGrey, 0},
    // Keys of the typewriter block that type no printable character
    {"enter", 0x1C, keyTypewriter, 0}, {"esc", 0x01, keyTypewriter, 0}, {"space", 0x39, keyTypewriter, 0},
    {"tab", 0x0F, keyTypewriter, 0}, {"backspace", 0x0E, keyTypewriter, 0},
    // Function keys
    {"f1", 0x3B, keyFunction, 0}, {"f2", 0x3C, keyFunction, 0}, {"f3", 0x3D, keyFunction, 0},
    {"f4", 0x3E, keyFunction, 0}, {"f5", 0x3F, keyFunction, 0}, {"f6", 0x40, keyFunction, 0},
    {"f7", 0x41, keyFunction, 0}, {"f8", 0x42, keyFunction, 0}, {"f9", 0x43, keyFunction, 0},
    {"f10", 0x44, keyFunction, 0},
    // The keypad with Num Lock on
    {"kp0", 0x52, keyPad, keyNumLock}, {"kp1", 0x4F, keyPad, keyNumLock}, {"kp2", 0x50, keyPad, keyNumLock},
    {"kp3", 0x51, keyPad, keyNumLock}, {"kp4", 0x4B, keyPad, keyNumLock}, {"kp5", 0x4C, keyPad, keyNumLock},
    {"kp6", 0x4D, keyPad, keyNumLock}, {"kp7", 0x47, keyPad, keyNumLock}, {"kp8", 0x48, keyPad, keyNumLock},
    {"kp9", 0x49, keyPad, keyNumLock}, {"kpdot", 0x53, keyPad, keyNumLock},
    {"kpplus", 0x4E, keyPadOperator, 0}, {"kpminus", 0x4A, keyPadOperator, 0},
    {"kpenter", 0x1C, keyPadOperator, 0},
    // The keypad with Num Lock off
    {"kpup", 0x48, keyPad, 0}, {"kpdown", 0x50, keyPad, 0}, {"kpleft", 0x4B, keyPad, 0},
    {"kpright", 0x4D, keyPad, 0}, {"kpins", 0x52, keyPad, 0}, {"kpdel", 0x53, keyPad, 0},
};

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The form is decided by length and prefix before the names are searched. key is written only when
// a value was found, except that a character without a key sets it to 0.
bool ReplayKeyForToken(const std::string &token, uint16_t &key)
{
    if (token.size() == 1) {
        char c = token[0];
        // Space separates tokens and # starts a comment, so neither can stand for itself; the name
        // space or a 0x value does. Bytes above 0x7E fail too, whether char is signed or not.
        if (c <= ' ' || c > '~' || c == '#')
            return false;
        key = BiosKeyForCharacter(c);
        return key != 0;
    }
    // One to four digits after 0x, so the value is at most 0xFFFF and the cast below loses
    // nothing. A bare 0x or a fifth digit falls through to the names and is not found there.
    if (token.size() >= 3 && token.size() <= 6 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        unsigned value = 0;
        for (size_t i = 2; i < token.size(); ++i) {
            int digit = HexDigit(token[i]);
            if (digit < 0)
                return false;
            // 0x1C0D grows as 0x1, 0x1C, 0x1C0, 0x1C0D.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        key = static_cast<uint16_t>(value);
        return true;
    }
    std::string lower = token;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const KeyName &name : keyNames)
        if (lower == name.name) {
            key = BiosKeystroke(name.scanCode, name.kind, name.modifiers);
            return true;
        }
    return false;
}

void ReplayQueueKey(uint16_t key)
{
    // The empty name and pointerNone are what make this a key step: WaitForKey looks at the
    // pointer first, then at the name, and only then at the key.
    replayScript.push_back({key, std::string(), {pointerNone, 0, 0, 0}});
}

// Ignores case in text only, so suffix must be given in lower case; a.PNG matches .png.
static bool EndsWith(const std::string &text, const char *suffix)
{
    size_t n = strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

bool ReplayQueueShot(const std::string &name, std::string &error)
{
    // A plain file name, so that a key file can never place a file outside
    // the folder given on the command line.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        error = "shot name \"" + name + "\" is not a plain file name";
        return false;
    }
    // The trace gives each shot one line with its name, which a line break in the name would
    // split.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            error = "shot name \"" + name + "\" holds a control character";
            return false;
        }
    if (!EndsWith(name, ".png") && !EndsWith(name, ".pgm")) {
        error = "shot name \"" + name + "\" ends neither in .png nor in .pgm";
        return false;
    }
    // Checked when the step is queued, so a key file with shots but no folder is refused before
    // the program starts.
    if (replayShotFolder.empty()) {
        error = "shot \"" + name + "\" needs a shot folder (--shots DIR)";
        return false;
    }
    replayScript.push_back({0, name, {pointerNone, 0, 0, 0}});
    return true;
}

struct Token {
    std::string text;
    int line;
};

// The tokens of a key file, each with its line.
static std::vector<Token> Tokens(const std::string &text)
{
    std::vector<Token> tokens;
    int lineNumber = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++lineNumber;
            ++i;
        } else if (isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            // Stops at the line break without consuming it, so that the next round counts the
            // line.
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else {
            size_t start = i;
            // A # ends a token even without a space before it: "up#go" gives the token up and a
            // comment. The first character is known to be neither, so no token is empty.
            while (i < text.size() && !isspace(static_cast<unsigned char>(text[i])) && text[i] != '#')
                ++i;
            tokens.push_back({text.substr(start, i - start), lineNumber});
        }
    }
    return tokens;
}

// The whole number of tokens[at], if it is one from low to high.
static bool NumberToken(const std::vector<Token> &tokens, size_t at, int low, int high, int &value)
{
    // The caller looks ahead without checking, so at may lie past the end when click or wheel is
    // the last word.
    if (at >= tokens.size())
        return false;
    const std::string &text = tokens[at].text;
    // Index of the first digit: 1 for "-12", 0 for "12".
    size_t digits = text[0] == '-' ? 1 : 0;
    // Refuses a lone minus sign, and more than six digits, so that atoi stays within int.
    if (digits >= text.size() || text.size() > digits + 6)
        return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(text[i])))
            return false;
    // value is overwritten even when the number turns out to be out of range, so it counts only if
    // the result is true.
    value = atoi(text.c_str());
    return value >= low && value <= high;
}

// "click X Y" (a screen pixel) and "wheel N" (N notches, not 0), queued as
// one step a click or a notch. False when the numbers are missing or out of
// range; at is left on the last token used.
static bool QueuePointer(const std::vector<Token> &tokens, size_t &at)
{
    PointerAction pointer = {pointerNone, 0, 0, 0};
    if (tokens[at].text == "click") {
        if (!NumberToken(tokens, at + 1, 0, screenWidth - 1, pointer.x) ||
            !NumberToken(tokens, at + 2, 0, screenHeight - 1, pointer.y))
            return false;
        pointer.kind = pointerClick;
        replayScript.push_back({0, std::string(), pointer});
        // Two and not three: the loop in ReplayParseScript adds the last one itself.
        at += 2;
        return true;
    }
    int notches = 0;
    if (!NumberToken(tokens, at + 1, -999, 999, notches) || notches == 0)
        return false;
    pointer.kind = pointerWheel;
    pointer.notches = notches > 0 ? 1 : -1;
    // One step a notch, because each ends a key read of its own: "wheel -3" queues three steps of
    // -1.
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
        replayScript.push_back({0, std::string(), pointer});
    at += 1;
    return true;
}

bool ReplayParseScript(const std::string &text, std::string &error)
{
    std::vector<Token> tokens = Tokens(text);
    for (size_t at = 0; at < tokens.size(); ++at) {
        // Refers to the word itself, and still does after QueuePointer has moved at on to the
        // numbers.
        const std::string &token = tokens[at].text;
        std::string where = "line " + std::to_string(tokens[at].line) + ": ";
        uint16_t key = 0;
        // The name is the rest of the same token, so it cannot hold a space or a #. "shot:a.png"
        // gives a.png; "shot:" gives an empty name, which ReplayQueueShot refuses.
        if (token.compare(0, 5, "shot:") == 0) {
            std::string why;
            if (!ReplayQueueShot(token.substr(5), why)) {
                error = where + why;
                return false;
            }
        } else if (token == "click" || token == "wheel") {
            if (!QueuePointer(tokens, at)) {
                error = where + (token == "click" ? "click wants X (0 to 639) and Y (0 to 479)"
                                                  : "wheel wants a number of notches other than 0");
                return false;
            }
        } else if (ReplayKeyForToken(token, key)) {
            ReplayQueueKey(key);
        } else {
            error = where + "unknown key token \"" + token + "\"";
            return false;
        }
    }
    return true;
}

size_t ReplayStepsLeft()
{
    // Cannot wrap below zero: WaitForKey moves replayNextStep on only while it is less than the
    // size.
    return replayScript.size() - replayNextStep;
}

// Makes the folder and those above it that are missing, as mkdir -p does.
// A part that exists already is left as it is; whether the whole is a
// folder is checked by the caller.
static void MakeFolders(const std::string &folder)
{
    // The search starts at 1 to pass over the slash of an absolute path. For "a/b/c" the loop
    // makes a and a/b, and the call after it the whole.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0777);
    mkdir(folder.c_str(), 0777);
}

bool ReplaySetShotFolder(const char *folder, std::string &error)
{
    MakeFolders(folder);
    struct stat status;
    if (stat(folder, &status) != 0) {
        error = std::string("shot folder \"") + folder + "\": " + strerror(errno);
        return false;
    }
    // Needed because mkdir also fails on a plain file of that name, and its result is not looked
    // at.
    if (!S_ISDIR(status.st_mode)) {
        error = std::string("shot folder \"") + folder + "\" is not a folder";
        return false;
    }
    // Set only after both checks, so a refused folder leaves the earlier one in force.
    replayShotFolder = folder;
    return true;
}
