// SPDX-License-Identifier: GPL-2.0-or-later
// The one open thing extract file: opening, line reads, formatted writes and
// closing, with the text-mode rules applied the same way on every host.
//
// Text mode is done by hand so that a file reads and writes alike everywhere:
// a newline goes out as CR LF; on reading, a CR is dropped wherever it stands
// (a file edited on either kind of system reads the same) and 0x1A, the old
// end-of-file mark, ends the file. An output is written whole or not at all,
// as base/output_path.h describes, so a failed write never damages the file
// that was there (which may be the input file itself).
#include "things/data_file.h"
#include "base/errors.h"
#include "base/output_path.h"

#include <cstdarg>
#include <cstring>
#include <sys/stat.h>

FILE *dataFile = nullptr;
char lineBuffer[lineBufferSize];
int32_t dataLineNumber = 0;

// State of the open data file, set by OpenInputFile or CreateOutputFile.
static bool dataFileIsOutput = false;
static bool inputEnded = false;
static int32_t nextLineNumber = 1;   // the line the next read starts on
static OutputFile output;            // the output, while one is written

static bool IsDirectory(FILE *file)
{
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

void OpenInputFile(const char *name)
{
    dataFile = fopen(name, "rbe");
    if (dataFile != nullptr && IsDirectory(dataFile)) {
        fclose(dataFile);
        dataFile = nullptr;
    }
    if (dataFile == nullptr)
        ProgramError("unable to open input file \"%s\"", name);
    dataFileIsOutput = false;
    inputEnded = false;
    dataLineNumber = 0;
    nextLineNumber = 1;
}

// The data file's stream goes with the output it belonged to, so that no
// one closes it again.
[[noreturn]] static void WriteFailed()
{
    dataFile = nullptr;
    FailOutputFile(output);
}

void CreateOutputFile(const char *name)
{
    dataFileIsOutput = true;
    OpenOutputFile(output, name);
    dataFile = output.stream;
}

const char *ReadDataLine()
{
    int length = 0;
    while (length < lineBufferSize - 1 && !inputEnded) {
        int c = getc_unlocked(dataFile);
        if (c == EOF || c == 0x1A) {
            inputEnded = true;
            break;
        }
        if (c == '\r')
            continue;
        lineBuffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    lineBuffer[length] = '\0';
    // A line longer than the buffer comes in several pieces, all on one line.
    dataLineNumber = nextLineNumber;
    if (length > 0 && lineBuffer[length - 1] == '\n')
        ++nextLineNumber;
    if (length == 0 || ferror(dataFile))
        ProgramError("error reading from input file");
    const char *p = lineBuffer;
    while (*p == ' ' || *p == '\n')
        ++p;
    if (*p == '\0')
        ProgramError("empty line read from input file");
    return lineBuffer;
}

void WriteDataText(const char *format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0 || length >= static_cast<int>(sizeof text))
        WriteFailed();
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n' && putc_unlocked('\r', dataFile) == EOF)
            WriteFailed();
        if (putc_unlocked(text[i], dataFile) == EOF)
            WriteFailed();
    }
}

void WriteDataBytes(const void *bytes, size_t count)
{
    if (count > 0 && fwrite(bytes, 1, count, dataFile) != count)
        WriteFailed();
}

void CloseDataFile()
{
    if (dataFile == nullptr)
        return;
    FILE *stream = dataFile;
    dataFile = nullptr;
    if (dataFileIsOutput)
        CloseOutputFile(output);
    else
        fclose(stream);
}
