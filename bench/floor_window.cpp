// SPDX-License-Identifier: GPL-2.0-or-later
// molv-floor-window: the least a program can do to show a new 640x480 paletted picture at twice its size, the floor of the key-to-screen figures.
//
//   molv-floor-window
//
// A bare Xlib program on the X display of DISPLAY: a 1280x960 window and a
// shared-memory image of the same size. At each key press it turns the
// colours of its 640x480 picture of 16-colour palette indices (every row
// changes), converts the whole picture into the image with each pixel
// doubled both ways, and puts
// the whole image into the window with XShmPutImage, then waits for the X
// server to have done it (XSync), as a toolkit does. It runs until it is
// killed. No toolkit, no event translation: what molv's window costs beyond
// this is its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

constexpr int pictureWidth = 640;
constexpr int pictureHeight = 480;
constexpr int scale = 2;

static const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

static uint8_t picture[pictureHeight][pictureWidth];

// Diagonal stripes of every colour.
static void DrawPicture()
{
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture[y][x] = static_cast<uint8_t>(((x + y) >> 4) & 15);
}

// The picture with its colours turned by the frame number, so that every
// row changes from one frame to the next at no cost of drawing.
static void Convert(XImage *image, int frame)
{
    for (int y = 0; y < pictureHeight; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(image->data + y * scale * image->bytes_per_line);
        for (int x = 0; x < pictureWidth; ++x) {
            uint32_t pixel = palette[(picture[y][x] + frame) & 15];
            row[2 * x] = pixel;
            row[2 * x + 1] = pixel;
        }
        memcpy(image->data + (y * scale + 1) * image->bytes_per_line, row, static_cast<size_t>(image->bytes_per_line));
    }
}

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        fprintf(stderr, "molv-floor-window: no X display with the shared-memory extension\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Visual *visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    constexpr int width = pictureWidth * scale;
    constexpr int height = pictureHeight * scale;
    XShmSegmentInfo segment;
    XImage *image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                    width, height);
    if (image == nullptr || image->bits_per_pixel != 32) {
        fprintf(stderr, "molv-floor-window: needs a 32-bit true-colour screen\n");
        return 1;
    }
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);   // freed once both sides let go

    int left = (DisplayWidth(display, screen) - width) / 2;
    int top = (DisplayHeight(display, screen) - height) / 2;
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), left > 0 ? left : 0, top > 0 ? top : 0,
                                        width, height, 0, 0, BlackPixel(display, screen));
    XStoreName(display, window, "floor");
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    int frame = 0;
    DrawPicture();
    Convert(image, frame);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            Convert(image, ++frame);
        } else if (event.type != Expose) {
            continue;
        }
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, width, height, False);
        XSync(display, False);
    }
}
