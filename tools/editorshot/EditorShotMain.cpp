// wobblor-editorshot: opens the VST 2 plug-in's editor in an X11 window of its own, the
// way a Linux DAW does (effEditOpen with the window as parent), plays a drum-like test
// signal through the plug-in with the transport running, and saves what the window shows.
//
//     wobblor-editorshot <plugin.so> <out.ppm> [--program N] [--seconds S] [--host-scale F]
//                        [--no-editor] [--expect-wave] [--wheel-check] [--set INDEX=VALUE]...
//
// Needs a display (Xvfb will do). The picture is a binary PPM; convert it as you like.
// --no-editor plays the same audio without opening the editor (to compare CPU time);
// --expect-wave fails unless the window shows the orange wave, as a test of the real window.
// --wheel-check turns the mouse wheel one notch (a real X11 pointer event) over the scope's
// zoom button and over the "Mix" knob, and fails unless both move their value by the same
// step.
// --set sets a parameter before the audio starts, e.g. "--set 7=0.5" lets the input trigger,
// so the trigger meter has something to show.

#include "VstHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int effEditGetRect = 13, effEditOpen = 14, effEditClose = 15, effEditIdle = 19, effVendorSpecific = 50;

struct Rect { int16_t top, left, bottom, right; };

// A kick on every beat and a hi-hat on the off-beats, at 120 bpm: enough for the scope.
void fillDrums (std::vector<std::vector<float>>& in, long start, double rate)
{
    const long beat = (long) (rate / 2.0);
    for (size_t i = 0; i < in[0].size(); ++i)
    {
        const long n = start + (long) i, t = n % beat;
        const double kick = std::exp (-(double) t / (rate * 0.08)) * std::sin (2.0 * M_PI * 55.0 * (double) t / rate);
        const long h = (n + beat / 2) % beat;
        const double hat = std::exp (-(double) h / (rate * 0.01)) * (std::sin ((double) n * 1.7) * 0.5);
        in[0][i] = (float) (0.6 * kick + 0.3 * hat);
        in[1][i] = (float) (0.6 * kick - 0.2 * hat);
    }
}

// Pixels close to the wave colour 0xec7811.
int countAccent (XImage* image, int w, int h)
{
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned long p = XGetPixel (image, x, y);
            const int r = (int) ((p >> 16) & 0xff), g = (int) ((p >> 8) & 0xff), b = (int) (p & 0xff);
            count += std::abs (r - 0xec) < 24 && std::abs (g - 0x78) < 24 && std::abs (b - 0x11) < 24 ? 1 : 0;
        }
    return count;
}

// Plays blocks and lets the editor handle its events for about the given time.
void run (VstHost& host, Display* display, double seconds, long& block, int blockSize, double rate)
{
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) blockSize)), out;
    const auto blocks = (long) (seconds * rate / blockSize);

    for (long b = 0; b < blocks; ++b, ++block)
    {
        fillDrums (in, block * blockSize, rate);
        host.process (in, out);
        host.dispatch (effEditIdle);

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }

        std::this_thread::sleep_for (std::chrono::microseconds ((long) (1.0e6 * blockSize / rate)));
    }
}

// One notch of the wheel (towards the user) at a point of the window, as the pointer
// does it; returns how far the parameter moved.
float wheelNotch (VstHost& host, Display* display, Window window, int x, int y, int index, long& block, double rate)
{
    const float before = host.getParameter (index);
    XWarpPointer (display, None, window, 0, 0, 0, 0, x, y);
    XSync (display, False);
    run (host, display, 0.2, block, 512, rate);
    XTestFakeButtonEvent (display, 5, True, CurrentTime);
    XTestFakeButtonEvent (display, 5, False, CurrentTime);
    XSync (display, False);
    run (host, display, 0.5, block, 512, rate);
    return host.getParameter (index) - before;
}

bool writePpm (XImage* image, int w, int h, const char* path)
{
    FILE* f = std::fopen (path, "wb");
    if (f == nullptr)
        return false;
    std::fprintf (f, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned long p = XGetPixel (image, x, y);
            const unsigned char rgb[] = { (unsigned char) ((p >> 16) & 0xff), (unsigned char) ((p >> 8) & 0xff),
                                          (unsigned char) (p & 0xff) };
            std::fwrite (rgb, 1, 3, f);
        }
    return std::fclose (f) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: wobblor-editorshot <plugin.so> <out.ppm> [--program N] [--seconds S] [--host-scale F]\n");
        return 2;
    }

    int program = 0;
    double seconds = 2.0;
    float hostScale = 0.0f;
    bool withEditor = true, expectWave = false, wheelCheck = false;
    std::vector<std::pair<int, float>> settings;
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--program" && hasValue) program = std::atoi (argv[++i]);
        else if (arg == "--seconds" && hasValue) seconds = std::atof (argv[++i]);
        else if (arg == "--host-scale" && hasValue) hostScale = (float) std::atof (argv[++i]);
        else if (arg == "--no-editor") withEditor = false;
        else if (arg == "--expect-wave") expectWave = true;
        else if (arg == "--wheel-check") wheelCheck = true;
        else if (arg == "--set" && hasValue && std::strchr (argv[i + 1], '=') != nullptr)
        {
            const char* setting = argv[++i];
            settings.emplace_back (std::atoi (setting), (float) std::atof (std::strchr (setting, '=') + 1));
        }
        else { std::fprintf (stderr, "unknown argument: %s\n", arg.c_str()); return 2; }
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    // A bare X server has no window manager to create the usual atoms, and JUCE only looks
    // some of them up; create them as a desktop session would have.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "XdndAware",
                              "XdndEnter", "XdndLeave", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                              "XdndSelection", "XdndTypeList", "XdndActionList", "XdndActionCopy", "XdndActionPrivate",
                              "XdndActionDescription", "_XEMBED", "_XEMBED_INFO", "XdndActionMove", "XdndActionLink" })
        XInternAtom (display, name, False);

    VstHost host;
    if (! host.load (argv[1]))
    {
        std::fprintf (stderr, "%s\n", host.getError().c_str());
        return 1;
    }

    const double rate = 48000.0;
    const int block = 512;
    host.setSampleRate (rate);
    host.setBlockSize (block);
    host.setProgram (program);
    for (auto [index, value] : settings)
        host.setParameter (index, value);
    host.resume();

    VstHost::Transport transport;
    transport.playing = true;
    host.setTransport (transport);

    // A host on a HiDPI screen tells the plug-in its scale (JUCE's "PreS" vendor call).
    if (hostScale > 0.0f)
        host.dispatch (effVendorSpecific, (int) 0x50726553, 0x41654373, nullptr, hostScale);

    const int screen = DefaultScreen (display);
    const Window window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 525, 633, 0,
                                               BlackPixel (display, screen), BlackPixel (display, screen));
    XStoreName (display, window, "Wobblor2");
    XMapWindow (display, window);
    XSync (display, False);

    if (withEditor)
        host.dispatch (effEditOpen, 0, 0, (void*) window);

    Rect* rect = nullptr;
    if (withEditor)
        host.dispatch (effEditGetRect, 0, 0, &rect);
    const int w = rect != nullptr ? rect->right - rect->left : 525;
    const int h = rect != nullptr ? rect->bottom - rect->top : 633;
    XResizeWindow (display, window, (unsigned) w, (unsigned) h);
    XSync (display, False);

    long played = 0;
    run (host, display, seconds, played, block, rate);

    // The zoom button's and the "Mix" knob's centres, in the window at its scale.
    bool wheelStepsAgree = true;
    if (withEditor && wheelCheck)
    {
        const double scale = w / 525.0;
        const float zoom = wheelNotch (host, display, window, (int) (318 * scale), (int) (27 * scale), 14, played, rate);
        const float mix = wheelNotch (host, display, window, (int) (436 * scale), (int) (234 * scale), 16, played, rate);
        std::printf ("one wheel notch: zoom button %.6f, Mix knob %.6f\n", zoom, mix);
        wheelStepsAgree = zoom != 0.0f && std::abs (zoom - mix) < 1.0e-6f;
    }

    XSync (display, False);
    XImage* image = XGetImage (display, RootWindow (display, screen), 0, 0, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
    const bool written = image != nullptr && writePpm (image, w, h, argv[2]);
    const int wavePixels = image != nullptr ? countAccent (image, w, h) : 0;
    if (image != nullptr)
        XDestroyImage (image);

    if (withEditor)
        host.dispatch (effEditClose);
    host.suspend();
    host.close();
    XDestroyWindow (display, window);
    XCloseDisplay (display);

    if (! written)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    std::printf ("%s (%d x %d), %d pixels in the wave's orange\n", argv[2], w, h, wavePixels);

    if (expectWave && wavePixels < 200)
    {
        std::fprintf (stderr, "the window does not show the wave\n");
        return 1;
    }

    if (! wheelStepsAgree)
    {
        std::fprintf (stderr, "a wheel notch moves the zoom button and the knob by different steps\n");
        return 1;
    }

    return 0;
}
