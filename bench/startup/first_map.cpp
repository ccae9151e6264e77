// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

// Starts a program and reports when its first window is mapped: the start-up time a user sees.
//
//     first_map [--timeout SECONDS] program [arguments...]
//
// Prints "pid PID" at once, then "mapped MS WINDOW MAIN ALL" when the first window that is not
// override-redirect is mapped on the root window: MS is milliseconds from just before the exec,
// WINDOW the client window (a window manager's frame counts as the client it holds), MAIN and ALL
// the CPU milliseconds the program's main thread and all its threads had used by then (a figure
// that a busy machine disturbs less than the wall-clock time). Then it waits
// for the program and exits with its status, so a caller can close the window and wait for this
// process. Prints "unmapped" if the program ends or the timeout passes first.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

extern char** environ;

namespace {

double nowMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// CPU time of one thread so far, in milliseconds (0 if it has gone).
double threadCpuMs(const std::string& statPath)
{
    std::ifstream stat(statPath);
    unsigned long long ns = 0;
    stat >> ns;
    return static_cast<double>(ns) / 1e6;
}

/// CPU milliseconds of the main thread and of all threads of a process.
std::pair<double, double> processCpuMs(pid_t pid)
{
    const std::string process = "/proc/" + std::to_string(pid);
    const double main = threadCpuMs(process + "/task/" + std::to_string(pid) + "/schedstat");
    double all = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process + "/task", error))
        all += threadCpuMs(task.path().string() + "/schedstat");
    return { main, all };
}

int exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    double timeoutMs = 30000;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutMs = std::atof(argv[2]) * 1000;
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_map [--timeout SECONDS] program [arguments...]\n");
        return 2;
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first_map: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server has the event mask before the program can map anything.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const double started = nowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "first_map: cannot start %s: %s\n", argv[first], std::strerror(errno));
        return 127;
    }
    std::printf("pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);

    std::map<xcb_window_t, xcb_window_t> clientOfFrame;
    bool mapped = false;
    int status = 0;
    bool ended = false;
    const pollfd connectionFd { xcb_get_file_descriptor(connection), POLLIN, 0 };
    while (!mapped && !ended && nowMs() - started < timeoutMs) {
        pollfd fd = connectionFd;
        poll(&fd, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const double at = nowMs();
            switch (event->response_type & 0x7f) {
            case XCB_REPARENT_NOTIFY: {
                const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                clientOfFrame[reparent->parent] = reparent->window;
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!mapped && map->event == root && !map->override_redirect) {
                    const auto client = clientOfFrame.find(map->window);
                    const auto [mainCpu, allCpu] = processCpuMs(pid);
                    std::printf("mapped %.3f %u %.3f %.3f\n", at - started,
                        client == clientOfFrame.end() ? map->window : client->second, mainCpu,
                        allCpu);
                    std::fflush(stdout);
                    mapped = true;
                }
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            break;
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    xcb_disconnect(connection);
    if (!mapped) {
        std::printf("unmapped\n");
        std::fflush(stdout);
    }
    if (!ended && waitpid(pid, &status, 0) != pid)
        return 1;
    return exitStatus(status);
}
