#pragma once

// SIGTERM, SIGINT and SIGHUP end the program the way quitting it does: the
// application's event loop returns and aboutToQuit is emitted, so that
// whatever must be written on leaving is written. Install once, after the
// application object exists.
namespace QuitSignals {

bool install();

} // namespace QuitSignals
