#include "QuitSignals.h"

#include "Log.h"

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

namespace platform {

namespace {

// Set up once per process; the handler touches nothing else.
int quitPipe[2] = {-1, -1};
sem_t quitSemaphore;
volatile sig_atomic_t quitSignal = 0;
pid_t quitOwner = 0;

extern "C" void quitSignalHandler(int signal) {
    // A child forked without exec shares the pipe but has no watchdog: it
    // ends as it would without the handler.
    if (::getpid() != quitOwner) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const int saved = errno;
    if (quitSignal == 0) quitSignal = signal;
    const char byte = 1;
    // A full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    sem_post(&quitSemaphore);
    errno = saved;
}

// Waits for the first signal, then gives the way out its grace.
void quitWatchdog() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    while (sem_wait(&quitSemaphore) != 0) {
    }
    timespec rest{QuitSignals::kGraceSeconds, 0};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    _exit(128 + quitSignal);
}

bool setUpOnce() {
    if (::pipe2(quitPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        ZPLOG_WARN("quit signals: no pipe ({})", errno);
        return false;
    }
    sem_init(&quitSemaphore, 0, 0);
    quitOwner = ::getpid();
    std::thread(quitWatchdog).detach();
    struct sigaction action {};
    action.sa_handler = quitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

} // namespace

FdWatchToken QuitSignals::install(RunLoop& loop) {
    static const bool ready = setUpOnce();
    if (!ready) return {};
    RunLoop* target = &loop;
    return loop.watchFd(quitPipe[0], kFdRead, [target](unsigned) {
        char bytes[16];
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        ZPLOG_INFO("quit signals: signal {}, stopping", int(quitSignal));
        target->stop();
    });
}

} // namespace platform
