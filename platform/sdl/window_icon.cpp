// SPDX-License-Identifier: GPL-2.0-or-later
// Setting the window's icon from the PNG compiled into the program.
#include "platform/sdl/window_icon.h"

#include <png.h>

constexpr int iconSide = 128;

// The decoded icon. Written by SetWindowIcon, read by SDL while it copies
// the picture into the window's property.
static unsigned char iconPixels[iconSide * iconSide * 4];

void SetWindowIcon(SDL_Window *window)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, windowIconPng, windowIconPngSize) == 0)
        return;
    image.format = PNG_FORMAT_RGBA;
    if (image.width != iconSide || image.height != iconSide) {
        png_image_free(&image);
        return;
    }
    if (png_image_finish_read(&image, nullptr, iconPixels, 0, nullptr) == 0)
        return;
    SDL_Surface *icon =
        SDL_CreateRGBSurfaceWithFormatFrom(iconPixels, iconSide, iconSide, 32, iconSide * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
