#include "app/quit_signals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kadrix {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The socket pair's ends: the handler writes to [0], the UI thread reads [1].
int pipeEnds[2] = {-1, -1};
// Set by the first signal until the UI thread has taken it; a signal that finds
// it set ends the program as the default action would.
volatile std::sig_atomic_t pending = 0;
struct sigaction previous[kSignals.size()];
// A signal ignored when the program started (nohup ignores SIGHUP) stays ignored.
bool taken[kSignals.size()] = {};

// Async-signal-safe: only write(), sigaction() and raise().
void OnSignal(int number) {
    if (pending != 0) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(number, &fallback, nullptr);
        raise(number);
        return;
    }
    pending = 1;
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[0], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QWidget& window, QObject* parent) : QObject(parent), window_(&window) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    pending = 0;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::signalCame);

    // The three are held off while the handler runs, so that it never runs twice at once.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        taken[i] = sigaction(kSignals[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN &&
                   sigaction(kSignals[i], &action, nullptr) == 0;
    }

    // The session's end: the window closes while the desktop waits for it, so
    // that set.ini is written; a quit asked for otherwise closes it first too.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { closeWindow(); });
        connect(application, &QCoreApplication::aboutToQuit, this, &QuitSignals::closeWindow);
    }
}

QuitSignals::~QuitSignals() {
    if (notifier_ == nullptr) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (taken[i]) sigaction(kSignals[i], &previous[i], nullptr);
        taken[i] = false;
    }
    delete notifier_;
    notifier_ = nullptr;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    pending = 0;
}

void QuitSignals::signalCame() {
    char bytes[16];
    while (read(pipeEnds[1], bytes, sizeof bytes) > 0) {
    }
    closeWindow();
    // The window is closed; a later signal asks again (a window that stays has
    // its close asked for once more).
    pending = 0;
}

// A window already closed has written its settings; it is not closed twice.
// A modal dialog or box up is closed first, as Esc would, since its loop would
// otherwise keep the program running without its window.
void QuitSignals::closeWindow() {
    if (window_ == nullptr || !window_->isVisible()) return;
    for (int i = 0; i < 8; ++i) {  // a bound: a box that will not close stays up
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == window_) break;
        modal->close();
    }
    window_->close();
}

}  // namespace kadrix
