/*
 * Measures a cold start: how long a program takes from its spawn to its first mapped top-level
 * window, and its peak memory at that moment. A PrivateDisplay starts Xvfb and learns its display
 * number through a pipe; startUntilMappedWindow then connects to that display as an X client of
 * its own and listens on the root window. The listening must be in place before the program is
 * spawned, or an early window could be missed. Both child processes are started through the same
 * spawn helper and are reaped by their owner.
 */
#include "coldstart.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char **environ;

namespace pelu::bench {

namespace {

// Returns -1 when the process could not be started. The extra variables go ahead of the inherited
// ones, so a lookup that takes the first match finds the new DISPLAY and not the one of this
// process. The pointer arrays borrow from the strings, which must live until the call returns.
pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &extraEnvironment,
            posix_spawn_file_actions_t *actions = nullptr)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char **variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// The process's peak resident memory so far, from its status; 0 when it cannot be read.
double peakMegabytesOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is in kB and stod stops at the unit: "VmHWM: 204800 kB" gives 200.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// The guard matters: kill with -1 would signal every process this user may signal. The wait reaps
// the child, so no zombie stays behind.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

PrivateDisplay::PrivateDisplay()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end, which it inherits under the same number that -displayfd
    // names.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Xvfb writes the number of the display it took to the descriptor it is given, once it listens.
    // Without a reset at the end of its last client, one start cannot meet the server half reset
    // after the one before.
    m_pid = spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-noreset", "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp"},
                  {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the read below meets the end of the pipe if Xvfb exits without a
    // number, instead of waiting out the time.
    close(pipeEnds[1]);
    std::string number;
    char c;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // The 10 seconds apply to each byte, not to the whole number. "99" and a newline give ":99";
    // with nothing read the name stays empty and isRunning() is false.
    while (poll(&wait, 1, 10000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (!number.empty())
        m_name = QStringLiteral(":") + QString::fromStdString(number);
}

PrivateDisplay::~PrivateDisplay()
{
    if (m_pid > 0) {
        kill(pid_t(m_pid), SIGTERM);
        waitpid(pid_t(m_pid), nullptr, 0);
    }
}

std::optional<StartedWindow> startUntilMappedWindow(const QString &program, const QString &folder,
                                                    const PrivateDisplay &display, int timeoutMs)
{
    xcb_connection_t *connection = xcb_connect(display.name().toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cold start: no X server at '%s'\n", qPrintable(display.name()));
        xcb_disconnect(connection);
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // On the root this reports only its direct children, so windows nested inside the program's
    // own do not count.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so that the server selects the events before the program starts.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const auto started = std::chrono::steady_clock::now();
    const std::string workingFolder = folder.toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const pid_t pid =
        spawn({program.toStdString()}, {"DISPLAY=" + display.name().toStdString(), "QT_QPA_PLATFORM=xcb"}, &actions);
    posix_spawn_file_actions_destroy(&actions);

    std::optional<StartedWindow> mapped;
    pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
    // Queued events are taken before each poll, since xcb may already have read them off the
    // socket, where poll would no longer see them. The wait shrinks with the time used: 500 ms
    // into 120000 leaves 119500.
    while (pid > 0 && !mapped) {
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (!event) {
            const auto waited = std::chrono::steady_clock::now() - started;
            const int left = timeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
            if (left <= 0 || xcb_connection_has_error(connection))
                break;
            // A signal (the end of another child of this process) only interrupts the wait.
            if (poll(&wait, 1, left) < 0 && errno != EINTR)
                break;
            continue;
        }
        // The top bit only marks an event sent by another client. Override-redirect windows, such
        // as menus and tooltips, are passed over.
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
            !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect)
            mapped = StartedWindow{
                // The time is taken before the status is read, so that reading adds nothing to it;
                // the memory must be read while the process still lives.
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(),
                peakMegabytesOf(pid)};
        free(event);
    }
    if (!mapped)
        std::fprintf(stderr, "cold start: %s\n",
                     pid <= 0                               ? "the program did not start"
                     : xcb_connection_has_error(connection) ? "the X server went away"
                                                            : "no window within the time allowed");
    stop(pid);
    xcb_disconnect(connection);
    return mapped;
}

} // namespace pelu::bench
