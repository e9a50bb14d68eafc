/*
 * Keeps the last signal's number in one flag: the handler writes it, both queries read it, and
 * nothing resets it to 0.
 */
#include "app/QuitSignal.h"

#include <csignal>

namespace App {

namespace {

// A sig_atomic_t write cannot be seen half done.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnQuitSignal(int signal) { g_signal = signal; }

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool QuitRequested() { return g_signal != 0; }

int QuitSignal() { return g_signal; }

}  // namespace App
