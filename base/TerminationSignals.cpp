// SPDX-License-Identifier: MIT
#include "base/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// What the handler may touch: plain values, set before it is installed.
volatile sig_atomic_t g_writeFd = -1;
volatile sig_atomic_t g_received = 0;

// Kept on the user-interface thread only.
TerminationSignals *g_holder = nullptr;
struct sigaction g_before[kSignalCount];

void onTerminationSignal(int signal)
{
    if (g_received != 0) {
        // A second signal: the program is already on its way out and did not
        // get there; the default action ends it now (the signal is blocked
        // until this handler returns).
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(signal, &dfl, nullptr);
        ::raise(signal);
        return;
    }
    g_received = signal;
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (g_writeFd >= 0) {
        const ssize_t ignored = ::write(g_writeFd, &number, 1);
        (void)ignored;
    }
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        qFatal("TerminationSignals: socketpair failed");
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignal(); });

    previous_ = g_holder;
    g_holder = this;
    g_writeFd = fds_[1];
    if (previous_)
        return; // the handler is in place already
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s); // one handler at a time for the three
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &g_before[i]);
}

TerminationSignals::~TerminationSignals()
{
    g_holder = previous_;
    if (previous_) {
        g_writeFd = previous_->fds_[1];
    } else {
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &g_before[i], nullptr);
        g_writeFd = -1;
        g_received = 0;
    }
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(fds_[0], &number, 1) != 1)
        return;
    notifier_->setEnabled(false); // once
    if (onSignal_)
        onSignal_(number);
}
