#pragma once

// Ctrl+C (SIGINT) for the commands that can stop cleanly: the signal only sets a flag,
// which the command's work polls; the command then writes nothing more and ends with
// ExitInterrupted. Commands that do not poll the flag keep the default: the signal ends them.

namespace cli {

// Catches SIGINT from now on. A second Ctrl+C ends the program at once.
void catchInterrupt();

// Whether SIGINT came since catchInterrupt(); safe from any thread.
bool interrupted();

} // namespace cli
