/* Runs one program under X and measures it as a player would see it:
 *   first_ms   exec to the first non-blank picture in its window (polled from the X server)
 *   maps       how many windows it mapped on the way (a throwaway window shows as 2)
 *   rss_kib, anon_kib   VmRSS and RssAnon `--settle` seconds after the first picture
 *   cpu_pct    CPU time of all its threads over `--idle` seconds of a still screen, from
 *              /proc schedstat (nanoseconds; utime+stime ticks are printed too)
 *   exit_ms    from the stop (SIGTERM, SIGINT or the window manager's close) to its exit
 * and prints them as one JSON object.
 *
 *   qv_window_probe [--settle S] [--idle S] [--stop term|int|close] [--action-at S --action CMD]
 *                   [--timeout S] -- PROGRAM ARGS...
 *
 * --action runs CMD with /bin/sh at S seconds after the first picture, with $WID set to the
 * window id (e.g. "xdotool key --window $WID Escape"); the settle time counts from then on.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
    if (ms <= 0) return;
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, NULL);
}

static long status_kib(pid_t pid, const char* key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    long v = -1;
    if (!f) return -1;
    size_t n = strlen(key);
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, key, n) && line[n] == ':') v = strtol(line + n + 1, NULL, 10);
    fclose(f);
    return v;
}

/* utime + stime of the whole process, in clock ticks. */
static long long stat_ticks(pid_t pid) {
    char path[64], buf[4096];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char* p = strrchr(buf, ')');
    if (!p) return -1;
    long long ut = 0, st = 0;
    /* fields after the name: 3 state ... 14 utime 15 stime */
    int field = 2;
    for (char* tok = strtok(p + 1, " "); tok; tok = strtok(NULL, " ")) {
        ++field;
        if (field == 14) ut = atoll(tok);
        if (field == 15) {
            st = atoll(tok);
            break;
        }
    }
    return ut + st;
}

/* Run time of every live thread, in nanoseconds. */
static long long sched_ns(pid_t pid) {
    char path[96];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* d = opendir(path);
    if (!d) return -1;
    long long sum = 0;
    struct dirent* e;
    while ((e = readdir(d))) {
        if (e->d_name[0] == '.') continue;
        char p2[320];
        snprintf(p2, sizeof p2, "/proc/%d/task/%s/schedstat", (int)pid, e->d_name);
        FILE* f = fopen(p2, "r");
        if (!f) continue;
        long long ns = 0;
        if (fscanf(f, "%lld", &ns) == 1) sum += ns;
        fclose(f);
    }
    closedir(d);
    return sum;
}

static int x_error(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0; /* a window that went away between the event and the look */
}

typedef struct {
    Display* dpy;
    XShmSegmentInfo shm;
    XImage* img;
    int w, h;
} Grabber;

static void grab_free(Grabber* g) {
    if (!g->img) return;
    XShmDetach(g->dpy, &g->shm);
    XDestroyImage(g->img);
    shmdt(g->shm.shmaddr);
    shmctl(g->shm.shmid, IPC_RMID, NULL);
    g->img = NULL;
}

/* 1: the window shows more than one colour; 0: blank; -1: cannot look. */
static int non_blank(Grabber* g, Window win) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(g->dpy, win, &a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 0) return -1;
    if (!g->img || g->w != a.width || g->h != a.height) {
        grab_free(g);
        g->img = XShmCreateImage(g->dpy, a.visual, (unsigned)a.depth, ZPixmap, NULL, &g->shm, (unsigned)a.width,
                                 (unsigned)a.height);
        if (!g->img) return -1;
        g->shm.shmid = shmget(IPC_PRIVATE, (size_t)g->img->bytes_per_line * (size_t)g->img->height, IPC_CREAT | 0600);
        g->shm.shmaddr = g->img->data = shmat(g->shm.shmid, NULL, 0);
        g->shm.readOnly = False;
        XShmAttach(g->dpy, &g->shm);
        g->w = a.width;
        g->h = a.height;
    }
    if (!XShmGetImage(g->dpy, win, g->img, 0, 0, AllPlanes)) return -1;
    const uint32_t* px = (const uint32_t*)g->img->data;
    const size_t stride = (size_t)g->img->bytes_per_line / 4;
    const uint32_t first = px[0] & 0xFFFFFF;
    for (int y = 0; y < g->h; ++y)
        for (int x = 0; x < g->w; ++x)
            if ((px[(size_t)y * stride + (size_t)x] & 0xFFFFFF) != first) return 1;
    return 0;
}

int main(int argc, char** argv) {
    double settle = 3, idle = 10, timeout = 20, action_at = -1;
    const char* stop = "term";
    const char* action = NULL;
    int i = 1;
    for (; i < argc; ++i) {
        if (!strcmp(argv[i], "--")) {
            ++i;
            break;
        }
        if (i + 1 >= argc) return 2;
        if (!strcmp(argv[i], "--settle")) settle = atof(argv[++i]);
        else if (!strcmp(argv[i], "--idle")) idle = atof(argv[++i]);
        else if (!strcmp(argv[i], "--timeout")) timeout = atof(argv[++i]);
        else if (!strcmp(argv[i], "--stop")) stop = argv[++i];
        else if (!strcmp(argv[i], "--action-at")) action_at = atof(argv[++i]);
        else if (!strcmp(argv[i], "--action")) action = argv[++i];
        else {
            fprintf(stderr, "qv_window_probe: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (i >= argc) {
        fprintf(stderr, "usage: qv_window_probe [options] -- PROGRAM ARGS...\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "qv_window_probe: no X display\n");
        return 1;
    }
    XSetErrorHandler(x_error);
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    Grabber g = {dpy, {0}, NULL, 0, 0};

    /* The program starts with default signal handling, whatever this probe was started with (a
     * background job of a shell ignores SIGINT, and an ignored signal stays ignored across exec). */
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    const double t0 = now_ms();
    if (posix_spawn(&pid, argv[i], NULL, &attr, argv + i, environ) != 0 &&
        posix_spawnp(&pid, argv[i], NULL, &attr, argv + i, environ) != 0) {
        fprintf(stderr, "qv_window_probe: cannot run %s\n", argv[i]);
        return 1;
    }
    Window win = 0;
    int maps = 0;
    double first = -1;
    while (first < 0 && now_ms() - t0 < timeout * 1000) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && ev.xmap.event == root) {
                ++maps;
                win = ev.xmap.window;
            }
        }
        if (win && non_blank(&g, win) == 1) {
            first = now_ms() - t0;
            break;
        }
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            fprintf(stderr, "qv_window_probe: the program ended before it showed a picture\n");
            return 1;
        }
        sleep_ms(1);
    }
    if (first < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        fprintf(stderr, "qv_window_probe: no picture within %.0f s\n", timeout);
        return 1;
    }
    grab_free(&g);
    double from = now_ms();
    if (action && action_at >= 0) {
        sleep_ms(from + action_at * 1000 - now_ms());
        char wid[32];
        snprintf(wid, sizeof wid, "%lu", (unsigned long)win);
        setenv("WID", wid, 1);
        if (system(action) != 0) fprintf(stderr, "qv_window_probe: the action failed\n");
        from = now_ms();
    }
    sleep_ms(from + settle * 1000 - now_ms());
    /* Windows mapped later (none expected) still count. */
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MapNotify && ev.xmap.event == root) ++maps;
    }
    const long rss = status_kib(pid, "VmRSS"), anon = status_kib(pid, "RssAnon"), filek = status_kib(pid, "RssFile");
    const long threads = status_kib(pid, "Threads");
    const long long ns0 = sched_ns(pid), tk0 = stat_ticks(pid);
    const double i0 = now_ms();
    sleep_ms(idle * 1000);
    const long long ns1 = sched_ns(pid), tk1 = stat_ticks(pid);
    const double i1 = now_ms();

    double t_stop = now_ms();
    if (!strcmp(stop, "close")) {
        Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False), del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = win;
        ev.xclient.message_type = protocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = (long)del;
        ev.xclient.data.l[1] = CurrentTime;
        t_stop = now_ms();
        XSendEvent(dpy, win, False, NoEventMask, &ev);
        XFlush(dpy);
    } else {
        t_stop = now_ms();
        kill(pid, !strcmp(stop, "int") ? SIGINT : SIGTERM);
    }
    int st = 0;
    double exit_ms = -1;
    for (;;) {
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            exit_ms = now_ms() - t_stop;
            break;
        }
        if (now_ms() - t_stop > 5000) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        sleep_ms(0.2);
    }
    const int code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    printf("{\"first_ms\": %.1f, \"maps\": %d, \"rss_kib\": %ld, \"anon_kib\": %ld, \"file_kib\": %ld, \"threads\": %ld, "
           "\"cpu_pct\": %.4f, \"cpu_ticks\": %lld, \"idle_s\": %.2f, \"exit_ms\": %.1f, \"exit_code\": %d}\n",
           first, maps, rss, anon, filek, threads, (double)(ns1 - ns0) / 1e6 / (i1 - i0) * 100.0, tk1 - tk0,
           (i1 - i0) / 1000, exit_ms, code);
    XCloseDisplay(dpy);
    return exit_ms < 0 ? 1 : 0;
}
