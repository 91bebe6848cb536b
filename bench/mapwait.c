/*
 * mapwait: start a program and report, without polling, when its top-level
 * window with a given title is mapped.
 *
 *   mapwait [-t TITLE] [-T TIMEOUT_S] [-w TITLE2] -- PROGRAM [ARGS...]
 *   mapwait -n            print CLOCK_MONOTONIC now (ns) and exit
 *   mapwait -r            print CLOCK_REALTIME now (ns) and exit
 *
 * Lines on stdout (times are CLOCK_MONOTONIC in ns):
 *   pid N       the started program
 *   exec T      taken in the child just before execvp
 *   map T       MapNotify of the client window with the title
 *   shown T     MapNotify of the window manager frame holding it
 *   win ID      that client window (hex), e.g. for xdotool
 *   ready
 *   map2 R ID   with -w: each later MapNotify of a window titled TITLE2,
 *               R in CLOCK_REALTIME ns (compared with wall-clock targets)
 *   paint R     with -w: the first drawing into the main window after at
 *               least 100 ms without any (XDamage), e.g. a clock tick
 * After "ready" it stays until the program exits, forwarding SIGTERM/SIGINT,
 * so the program is never orphaned. The program's stdout goes to our stderr.
 * Exit: 0 after the program ended once ready, 2 on timeout, 3 if the program
 * died before its window appeared, 1 on other errors.
 * MAPWAIT_DEBUG=1 in the environment lists every X event on stderr.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAXWIN 512

typedef struct {
    Window win;
    Window frame;     /* parent after reparenting, 0 if still on root */
    int64_t map_ns;   /* 0 until mapped */
    int64_t frame_ns; /* 0 until the frame is mapped */
    int64_t map_rt;   /* CLOCK_REALTIME of the map, for -w */
    int reported;     /* this mapping already printed as map2 */
} Tracked;

static Tracked wins[MAXWIN];
static int nwins;
static int sigpipe_fd[2];
static Atom a_net_wm_name, a_utf8;

static int64_t clock_ns(clockid_t c)
{
    struct timespec ts;
    clock_gettime(c, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static int64_t now_ns(void)
{
    return clock_ns(CLOCK_MONOTONIC);
}

/* Windows vanish while we look at them; that must not kill us. */
static int ignore_xerror(Display* d, XErrorEvent* e)
{
    (void)d;
    (void)e;
    return 0;
}

static void on_signal(int sig)
{
    int saved = errno;
    unsigned char c = (unsigned char)sig;
    if (write(sigpipe_fd[1], &c, 1) < 0) {}
    errno = saved;
}

static Tracked* find(Window w)
{
    for (int i = 0; i < nwins; i++)
        if (wins[i].win == w)
            return &wins[i];
    return NULL;
}

static Tracked* find_frame(Window f)
{
    for (int i = 0; i < nwins; i++)
        if (wins[i].frame == f)
            return &wins[i];
    return NULL;
}

static Tracked* track(Display* d, Window w)
{
    Tracked* t = find(w);
    if (t)
        return t;
    if (nwins == MAXWIN)
        return NULL;
    t = &wins[nwins++];
    memset(t, 0, sizeof *t);
    t->win = w;
    XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
    /* If it was mapped before our selection took effect, the event is lost;
     * count it from now and say so. */
    XWindowAttributes wa;
    if (XGetWindowAttributes(d, w, &wa) && wa.map_state != IsUnmapped) {
        t->map_ns = now_ns();
        t->map_rt = clock_ns(CLOCK_REALTIME);
        fprintf(stderr, "mapwait: window 0x%lx already mapped when seen\n", w);
    }
    return t;
}

static void untrack(Window w)
{
    for (int i = 0; i < nwins; i++)
        if (wins[i].win == w) {
            wins[i] = wins[--nwins];
            return;
        }
}

/* Latin-1 STRING to UTF-8, for old-style WM_NAME. */
static char* latin1_to_utf8(const unsigned char* s, size_t n)
{
    char *out = malloc(2 * n + 1), *p = out;
    if (!out)
        return NULL;
    for (size_t i = 0; i < n; i++) {
        if (s[i] < 0x80) {
            *p++ = (char)s[i];
        } else {
            *p++ = (char)(0xC0 | (s[i] >> 6));
            *p++ = (char)(0x80 | (s[i] & 0x3F));
        }
    }
    *p = 0;
    return out;
}

/* Title as UTF-8 (malloc'd), preferring _NET_WM_NAME. */
static char* window_title(Display* d, Window w)
{
    Atom type;
    int fmt;
    unsigned long n, after;
    unsigned char* data = NULL;

    if (XGetWindowProperty(d, w, a_net_wm_name, 0, 4096, False, a_utf8, &type, &fmt, &n, &after, &data)
            == Success
        && type == a_utf8 && fmt == 8 && data) {
        char* s = strndup((char*)data, n);
        XFree(data);
        return s;
    }
    if (data)
        XFree(data);

    XTextProperty tp;
    if (!XGetWMName(d, w, &tp) || !tp.value)
        return NULL;
    char* res = NULL;
    if (tp.encoding == a_utf8 && tp.format == 8) {
        res = strndup((char*)tp.value, tp.nitems);
    } else if (tp.encoding == XA_STRING && tp.format == 8) {
        res = latin1_to_utf8(tp.value, tp.nitems);
    } else {
        char** list = NULL;
        int cnt = 0;
        if (Xutf8TextPropertyToTextList(d, &tp, &list, &cnt) >= Success && cnt > 0 && list)
            res = strdup(list[0]);
        if (list)
            XFreeStringList(list);
    }
    XFree(tp.value);
    return res;
}

static int title_matches(Display* d, Window w, const char* want)
{
    char* t = window_title(d, w);
    int ok = t && strcmp(t, want) == 0;
    free(t);
    return ok;
}

static void usage(void)
{
    fprintf(stderr,
        "usage: mapwait [-t TITLE] [-T TIMEOUT_S] [-w TITLE2] -- PROGRAM [ARGS...]\n"
        "       mapwait -n | -r\n");
    exit(1);
}

int main(int argc, char** argv)
{
    const char *title = NULL, *title2 = NULL;
    double timeout_s = 30.0;
    int opt;
    while ((opt = getopt(argc, argv, "+t:T:w:nr")) != -1) {
        switch (opt) {
        case 't': title = optarg; break;
        case 'T': timeout_s = atof(optarg); break;
        case 'w': title2 = optarg; break;
        case 'n': printf("%lld\n", (long long)now_ns()); return 0;
        case 'r': printf("%lld\n", (long long)clock_ns(CLOCK_REALTIME)); return 0;
        default: usage();
        }
    }
    if (!title || optind >= argc)
        usage();
    setvbuf(stdout, NULL, _IOLBF, 0);
    int debug = getenv("MAPWAIT_DEBUG") != NULL;

    if (pipe2(sigpipe_fd, O_CLOEXEC | O_NONBLOCK) < 0) {
        perror("mapwait: pipe");
        return 1;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, NULL);
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwait: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_xerror);
    int xfd = ConnectionNumber(d);
    fcntl(xfd, F_SETFD, FD_CLOEXEC);
    Window root = DefaultRootWindow(d);
    a_net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    a_utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSelectInput(d, root, SubstructureNotifyMask);
    /* The selection must be in force on the server before the program runs. */
    XSync(d, False);

    int execpipe[2];
    if (pipe2(execpipe, O_CLOEXEC) < 0) {
        perror("mapwait: pipe");
        return 1;
    }
    pid_t child = fork();
    if (child < 0) {
        perror("mapwait: fork");
        return 1;
    }
    if (child == 0) {
        /* Own process group, so the whole program can be signalled. */
        setpgid(0, 0);
        dup2(2, 1);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, NULL);
        signal(SIGCHLD, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        int64_t t = now_ns();
        if (write(execpipe[1], &t, sizeof t) < 0) {}
        execvp(argv[optind], &argv[optind]);
        int e = errno;
        int64_t fail = -(int64_t)e;
        if (write(execpipe[1], &fail, sizeof fail) < 0) {}
        _exit(127);
    }
    setpgid(child, child);
    close(execpipe[1]);
    int64_t exec_ns = 0, v;
    ssize_t r;
    /* The pipe closes on a successful exec; a second value means it failed. */
    while ((r = read(execpipe[0], &v, sizeof v)) == sizeof v) {
        if (v < 0) {
            fprintf(stderr, "mapwait: exec %s: %s\n", argv[optind], strerror((int)-v));
            waitpid(child, NULL, 0);
            return 1;
        }
        exec_ns = v;
    }
    close(execpipe[0]);
    printf("pid %d\nexec %lld\n", (int)child, (long long)exec_ns);

    int64_t deadline = exec_ns + (int64_t)(timeout_s * 1e9);
    int ready = 0, child_gone = 0, status = 0;
    Window hitw = 0;
    int dmg_base = -1, dmg_err;
    int64_t last_paint = 0;

    while (!child_gone) {
        /* Drain what Xlib already has before blocking on the socket. */
        while (d && XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            int64_t t = now_ns(), rt = clock_ns(CLOCK_REALTIME);
            Tracked* tw;
            if (debug)
                fprintf(stderr, "mapwait: ev %d win 0x%lx\n", ev.type, ev.xany.window);
            if (dmg_base >= 0 && ev.type == dmg_base + XDamageNotify) {
                /* One paint comes as several rectangles; report its first. */
                if (t - last_paint > 100000000)
                    printf("paint %lld\n", (long long)rt);
                last_paint = t;
                continue;
            }
            switch (ev.type) {
            case CreateNotify:
                if (ev.xcreatewindow.parent == root && !ev.xcreatewindow.override_redirect)
                    track(d, ev.xcreatewindow.window);
                break;
            case ReparentNotify:
                /* The window manager moves the client into its frame. */
                if ((tw = find(ev.xreparent.window))
                    || (!ev.xreparent.override_redirect && (tw = track(d, ev.xreparent.window))))
                    tw->frame = ev.xreparent.parent == root ? 0 : ev.xreparent.parent;
                break;
            case MapNotify:
                /* Frames are top-level windows too, so check both roles. */
                if ((tw = find_frame(ev.xmap.window)) && !tw->frame_ns)
                    tw->frame_ns = t;
                if ((tw = find(ev.xmap.window))) {
                    if (!tw->map_ns) {
                        tw->map_ns = t;
                        tw->map_rt = rt;
                    }
                    if (!hitw && title_matches(d, tw->win, title))
                        hitw = tw->win;
                }
                break;
            case UnmapNotify:
                if ((tw = find_frame(ev.xunmap.window)) && tw->win != hitw)
                    tw->frame_ns = 0;
                if ((tw = find(ev.xunmap.window)) && tw->win != hitw) {
                    tw->map_ns = 0;
                    tw->reported = 0;
                }
                break;
            case PropertyNotify:
                /* A title set after mapping still counts, from the map time. */
                if (!hitw && (ev.xproperty.atom == a_net_wm_name || ev.xproperty.atom == XA_WM_NAME)
                    && (tw = find(ev.xproperty.window)) && tw->map_ns && title_matches(d, tw->win, title))
                    hitw = tw->win;
                break;
            case DestroyNotify:
                if (ev.xdestroywindow.window != hitw)
                    untrack(ev.xdestroywindow.window);
                break;
            }
            Tracked* hit = hitw ? find(hitw) : NULL;
            if (!ready && hit && (!hit->frame || hit->frame_ns)) {
                printf("map %lld\n", (long long)hit->map_ns);
                printf("shown %lld\n", (long long)(hit->frame ? hit->frame_ns : hit->map_ns));
                printf("win 0x%lx\n", hit->win);
                printf("ready\n");
                ready = 1;
                if (!title2) {
                    /* Nothing more to learn; unread events must not pile up. */
                    XCloseDisplay(d);
                    d = NULL;
                } else if (XDamageQueryExtension(d, &dmg_base, &dmg_err)) {
                    XDamageCreate(d, hitw, XDamageReportRawRectangles);
                } else {
                    dmg_base = -1;
                }
            }
            /* A title set just after mapping still counts from the map. */
            if (ready && title2 && (ev.type == MapNotify || ev.type == PropertyNotify)
                && (tw = find(ev.xany.window)) && tw->map_ns && !tw->reported && tw->win != hitw
                && title_matches(d, tw->win, title2)) {
                tw->reported = 1;
                printf("map2 %lld 0x%lx\n", (long long)tw->map_rt, tw->win);
            }
        }

        struct pollfd pf[2] = {{sigpipe_fd[0], POLLIN, 0}, {xfd, POLLIN, 0}};
        int wait_ms = -1;
        if (!ready) {
            int64_t left = deadline - now_ns();
            if (left <= 0) {
                fprintf(stderr, "mapwait: no mapped window titled \"%s\" within %.1f s\n", title, timeout_s);
                kill(-child, SIGTERM);
                waitpid(child, NULL, 0);
                return 2;
            }
            wait_ms = (int)(left / 1000000) + 1;
        }
        int n = poll(pf, d ? 2 : 1, wait_ms);
        if (n < 0 && errno != EINTR) {
            perror("mapwait: poll");
            break;
        }
        if (n > 0 && (pf[0].revents & POLLIN)) {
            unsigned char sig;
            while (read(sigpipe_fd[0], &sig, 1) == 1) {
                if (sig == SIGTERM || sig == SIGINT) {
                    fprintf(stderr, "mapwait: passing SIGTERM to the program\n");
                    kill(-child, SIGTERM);
                }
            }
            if (waitpid(child, &status, WNOHANG) == child)
                child_gone = 1;
        }
    }
    if (!child_gone)
        waitpid(child, &status, 0);
    /* Tells an expected stop from an outside kill or a crash. */
    if (WIFSIGNALED(status))
        fprintf(stderr, "mapwait: program %d ended by signal %d\n", (int)child, WTERMSIG(status));
    else
        fprintf(stderr, "mapwait: program %d exited with status %d\n", (int)child, WEXITSTATUS(status));
    if (!ready) {
        fprintf(stderr, "mapwait: ... before its window appeared\n");
        return 3;
    }
    return 0;
}
