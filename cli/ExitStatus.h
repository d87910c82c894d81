#pragma once

// The exit statuses of bartally-cli, the same for every sub-command.

namespace cli {

enum ExitStatus {
    ExitOk = 0,
    // A file could not be read or written, or the work failed; standard error says why.
    ExitFailure = 1,
    // calc: the formula is not well formed.
    ExitSyntaxError = 2,
    // calc: the formula could not be evaluated (a division by zero, say).
    ExitEvaluationError = 3,
    // Wrong usage: the message and the command's usage are on standard error.
    ExitUsage = 64,
    // 128 + SIGINT, as a shell reports a program ended by Ctrl+C.
    ExitInterrupted = 130,
};

} // namespace cli
