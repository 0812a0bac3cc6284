#include "platform/gtk/termination_signals.h"

#include <glib-unix.h>

#include <csignal>

#include "platform/gtk/message_boxes.h"

namespace vqx::platform::gtk {
namespace {

std::function<void()>& Handler() {
  static std::function<void()> handler;
  return handler;
}

gboolean OnSignal(gpointer) {
  // A box waiting for an answer would keep the program from ending.
  CloseMessageBoxesForTermination();
  if (Handler()) Handler()();
  return G_SOURCE_CONTINUE;  // a second signal asks again; the handler decides
}

}  // namespace

void OnTerminationSignal(std::function<void()> handler) {
  Handler() = std::move(handler);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) g_unix_signal_add(signal, OnSignal, nullptr);
}

}  // namespace vqx::platform::gtk
