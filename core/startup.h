#pragma once

class ConnectionProbe;

namespace Startup {

/// Names the program, its maker and its version for Qt (settings, command line, dialogs).
void describeApplication();
/// True when the probe can tell whether the machine is online; otherwise tells the user, in a
/// message box, that the program cannot run here, and returns false.
bool passConnectionGate(ConnectionProbe& probe);
/// The window program from its command line to its end; returns the exit code.
int run(int argc, char* argv[]);

} // namespace Startup
