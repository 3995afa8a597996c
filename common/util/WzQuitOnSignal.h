#pragma once
// Ends the event loop cleanly on SIGTERM, SIGINT or SIGHUP (session logout, Ctrl+C, a test
// closing the program), so objects are destroyed in order and the exit code is 0.
namespace WzQuitOnSignal {
// Call once after the application object exists.
void install();
}
