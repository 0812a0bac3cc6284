#pragma once
// Descriptors 0, 1 and 2 held open from the start. A program started with
// one of them closed (`vqx-cli >&-`, a service manager, a careless parent)
// gets that number for the first thing it opens: vqx-cli's signalfd became
// its standard output ("Invalid argument" on writing the results), and with
// `<&- >&-` its event queue's eventfd did, so the worker's wake-ups went
// where the results should.

#include "platform/file_status.h"

namespace vqx::platform {

// Opens /dev/null on each of 0, 1 and 2 that is closed. Call it first in
// main, before anything opens a descriptor; fails (with the cause) only when
// /dev/null cannot be opened.
Status OpenClosedStandardStreams();

// Whether descriptor `fd` (0, 1 or 2) was closed when OpenClosedStandardStreams
// ran: what is written to it now goes nowhere.
bool StandardStreamWasClosed(int fd);

}  // namespace vqx::platform
