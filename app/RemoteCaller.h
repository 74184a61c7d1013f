#pragma once

namespace orvane {

struct CommandRequest;

// The calling side of a command (jotpad --new, --list, ...): sends it to the running
// copy of this notes directory, starting the program first when none runs, prints the
// answer and returns the exit status. Needs no display of its own.
int RunRemoteCommand(const CommandRequest &request, int &argc, char **argv);

} // namespace orvane
