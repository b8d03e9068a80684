/* What one question to the X server that waits for its answer costs, as a DPMS query (DPMSInfo)
 * does: COUNT round trips with XGetInputFocus, the smallest request with a reply. Prints the wall
 * time, this client's CPU time (getrusage) and the server's (from /proc/SERVER_PID/schedstat), each
 * per round trip in microseconds. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

static double server_cpu_us(const char* pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/schedstat", pid);
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    unsigned long long ns = 0;
    if (fscanf(file, "%llu", &ns) != 1) ns = 0;
    fclose(file);
    return (double)ns / 1000.0;
}

static double client_cpu_us(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + (double)usage.ru_utime.tv_usec +
           (double)usage.ru_stime.tv_usec;
}

static double wall_us(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e6 + (double)now.tv_nsec / 1000.0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: round_trip COUNT SERVER_PID\n");
        return 2;
    }
    const long count = atol(argv[1]);
    Display* display = XOpenDisplay(NULL);
    if (!display || count <= 0) return 1;
    const double wall0 = wall_us(), client0 = client_cpu_us(), server0 = server_cpu_us(argv[2]);
    for (long i = 0; i < count; ++i) {
        Window focus;
        int revert;
        XGetInputFocus(display, &focus, &revert);
    }
    const double wall = wall_us() - wall0, client = client_cpu_us() - client0,
                 server = server_cpu_us(argv[2]) - server0;
    printf("%ld round trips: wall %.1f us, client CPU %.1f us, server CPU %.1f us per round trip\n", count,
           wall / (double)count, client / (double)count, server / (double)count);
    XCloseDisplay(display);
    return 0;
}
