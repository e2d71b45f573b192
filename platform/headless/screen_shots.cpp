// SPDX-License-Identifier: GPL-2.0-or-later
// Screen shots: the screen buffer as a paletted PNG or a PGM of its indices.
#include "base/replace_file.h"
#include "platform/platform.h"
#include "platform/headless/replay.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// libpng's message for the shot being written; set by its error handler,
// read when the write has failed.
static char pngFailure[256];

// libpng requires that its error handler does not return. The message is copied first, then the
// jump lands at the setjmp in WritePng, which frees the structures and reports failure.
static void PngError(png_structp png, png_const_charp message)
{
    snprintf(pngFailure, sizeof pngFailure, "%s", message);
    png_longjmp(png, 1);
}

// Given in place of a null pointer, for which libpng would print its warnings on standard error.
static void PngWarning(png_structp, png_const_charp)
{
}

static bool WritePng(FILE *file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        snprintf(pngFailure, sizeof pngFailure, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        snprintf(pngFailure, sizeof pngFailure, "out of memory");
        return false;
    }
    // Zero when the jump point is set, nonzero when PngError comes back to it from a call below.
    // png and info are not changed after this point, so they still hold their values for the
    // cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Eight bits a pixel although four would hold an index: the rows of screenPixels, one byte a
    // pixel, then go out without packing.
    png_set_IHDR(png, info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[paletteSize];
    for (int i = 0; i < paletteSize; ++i) {
        // The casts keep the low eight bits: 0xAA5500 gives red 0xAA, green 0x55, blue 0x00.
        palette[i].red = static_cast<png_byte>(paletteRgb[i] >> 16);
        palette[i].green = static_cast<png_byte>(paletteRgb[i] >> 8);
        palette[i].blue = static_cast<png_byte>(paletteRgb[i]);
    }
    png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    for (int y = 0; y < screenHeight; ++y)
        png_write_row(png, screenPixels[y]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

static bool WritePgm(FILE *file)
{
    fprintf(file, "P5\n%d %d\n%d\n", screenWidth, screenHeight, paletteSize - 1);
    // A maximum value below 256 means one byte a sample in a PGM, so the buffer, whose rows lie
    // end to end, is the pixel data as it stands: 640 x 480 = 307200 bytes.
    return fwrite(screenPixels, 1, sizeof screenPixels, file) == sizeof screenPixels;
}

static bool HasSuffix(const char *text, const char *suffix)
{
    size_t n = strlen(text);
    size_t m = strlen(suffix);
    // The length test comes first, since a shorter text would put the pointer before its start.
    return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

bool WriteScreenShot(const char *path, char *error, size_t size)
{
    bool png = HasSuffix(path, ".png");
    if (!png && !HasSuffix(path, ".pgm")) {
        snprintf(error, size, "the name ends neither in .png nor in .pgm");
        return false;
    }
    // Written beside its place and renamed once complete: the shot appears
    // whole or not at all, and a link already standing at its place is
    // replaced rather than followed.
    ReplacingFile shot;
    if (!BeginReplacingFile(shot, path, NewFileMode(), false)) {
        snprintf(error, size, "%s",
                 shot.refusal == replaceForeignLink  ? "a folder on its way is a link of another user"
                 : shot.refusal == replaceNotRegular ? "it is not a regular file"
                                                     : strerror(errno));
        return false;
    }
    // Both are cleared so that a reason left by an earlier shot or call is not reported for this
    // one; a PGM never sets pngFailure itself.
    pngFailure[0] = '\0';
    errno = 0;
    bool written = png ? WritePng(shot.stream) : WritePgm(shot.stream);
    // Every file begun is either finished or abandoned, and finishing can still fail, so its
    // result replaces that of the write.
    if (written)
        written = FinishReplacingFile(shot);
    else
        AbandonReplacingFile(shot);
    if (!written) {
        // libpng's message is preferred, as errno need not be set when the library itself refuses.
        if (pngFailure[0] != '\0')
            snprintf(error, size, "%s", pngFailure);
        else
            snprintf(error, size, "%s", errno != 0 ? strerror(errno) : "write error");
        return false;
    }
    return true;
}
