/* The baseline for the Linux edition's poll benchmark: the least a 10 Hz poller of the pointer and
 * the keys costs on X. Every 100 ms (absolute deadlines) it calls XQueryPointer and XQueryKeymap and
 * stamps the poll; on SIGTERM it writes the stamps (microseconds, one a line) to the file named by
 * its argument and ends. */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static volatile sig_atomic_t stop;

static void on_term(int sig) {
    (void)sig;
    stop = 1;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    signal(SIGTERM, on_term);
    enum { kMaxStamps = 100000 };
    static double stamps[kMaxStamps];
    int count = 0;
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!stop) {
        next.tv_nsec += 100000000L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            next.tv_sec += 1;
        }
        if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) != 0) continue;
        Window root, child;
        int rx, ry, wx, wy;
        unsigned int mask;
        char keys[32];
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
        XQueryKeymap(display, keys);
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (count < kMaxStamps) stamps[count++] = (double)now.tv_sec * 1e6 + (double)now.tv_nsec / 1e3;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) return 1;
    for (int i = 0; i < count; ++i) fprintf(out, "%.0f\n", stamps[i]);
    fclose(out);
    XCloseDisplay(display);
    return 0;
}
