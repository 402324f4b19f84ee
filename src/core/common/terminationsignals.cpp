#include "terminationsignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace pelu {

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The handler only writes the signal's number into a socket pair; the notifier reads it on the
// user-interface thread, where everything else may safely happen.
int signalSockets[2] = {-1, -1};
bool signalTaken = false;
// Set by the handler itself, for work that runs without the event loop (the start's replay).
volatile std::sig_atomic_t signalArrived = 0;

void onSignal(int signalNumber)
{
    signalArrived = 1;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &number, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // Without the pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Comes last, since onSignal needs the open socket as soon as a signal can arrive.
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The default actions return before the sockets close, so that no handler writes to a closed
    // descriptor.
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    for (int &socket : signalSockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

bool TerminationSignals::endRequested()
{
    // Turns true only after the event loop has run readSignal, and is not reset afterwards.
    return signalTaken;
}

bool TerminationSignals::arrived()
{
    return signalArrived != 0;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(signalSockets[1], &number, 1) != 1)
        return;
    signalTaken = true;
    emit received(number);
}

} // namespace pelu
