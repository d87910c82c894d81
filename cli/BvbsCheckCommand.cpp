/*
 * Runs the check-bvbs sub-command. It parses the arguments, reads the whole file into memory
 * within machine::MaxBvbsFileSize and hands the bytes to machine::checkBvbs. That function calls
 * back once per record, and the callback prints one line for each. A flag shared with the callback
 * turns the exit status to failure at any bad record, and a file with no record at all fails on
 * its own.
 */
#include "Command.h"
#include "Commands.h"

#include "fileio/SafeFile.h"
#include "machine/BvbsCheck.h"

namespace cli {

namespace {

const char *const kUsage
    = "usage: bartally-cli check-bvbs FILE.abs [--length legs]\n"
      "  Checks a file of BVBS bending-machine records, written by BarTally or another\n"
      "  program. Prints a line per record: its line number, a tab and \"ok\", or its line\n"
      "  number, a tab, \"bad\", a tab and every reason found, separated by \"; \". Checked:\n"
      "  the group name, the header block H with its fields j r i p l n e d g s v in that\n"
      "  order (BF2D, BF3D, BFWE), the block order H G M P C, every field a lower-case\n"
      "  letter, its value and @, numbers where numbers belong, every leg and arc followed\n"
      "  by its angle w (a bend at most 180 degrees, an arc 360) and every helix zone's\n"
      "  turns n by its pitch g, the checksum, ASCII only, at most 1000 characters and\n"
      "  CR LF after every record. An empty line is no record and is passed over.\n"
      "  --length legs also checks that a BF2D record's legs and arcs add up to its length\n"
      "  l, and that a BFWE helix is not longer than l, each within 1 mm or 0.1 %; it\n"
      "  suits files of export-bvbs --length legs (cutting lengths are shorter).\n"
      "  Exit status: 0 every record is sound, 1 a record is not, the file cannot be read,\n"
      "  is larger than 256 MB or holds no record, 64 wrong usage.\n";

} // namespace

int runCheckBvbs(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("check-bvbs", kUsage, out, err);
    if (const auto status = command.parse(args,
            {.valued = {{"--length", "--length needs a value: legs"}},
                .wrongCount = "give exactly one BVBS file"}))
        return *status;
    // Without --length a record's legs are not compared with its length. The only value accepted
    // is legs; anything else is a usage error with status 64.
    machine::BvbsLengths lengths = machine::BvbsLengths::Unchecked;
    if (command.given("--length")) {
        if (command.value("--length") != QLatin1String("legs"))
            return command.usageError(
                QStringLiteral("--length %1: the only check of lengths is legs")
                    .arg(command.value("--length")));
        lengths = machine::BvbsLengths::Legs;
    }

    const QString &input = command.positional.front();
    QByteArray bytes;
    QString why;
    switch (fileio::readFile(input, machine::MaxBvbsFileSize, bytes, &why)) {
    case fileio::ReadFault::None:
        break;
    // The limit is printed in megabytes by shifting out 20 bits: a limit of 268435456 bytes prints
    // as 256.
    case fileio::ReadFault::TooLarge:
        return command.failure(QStringLiteral("%1: larger than %2 MB, not read")
                                   .arg(input)
                                   .arg(machine::MaxBvbsFileSize >> 20));
    // Any other read fault reports the text readFile left in `why`.
    default:
        return command.failure(QStringLiteral("cannot read %1: %2").arg(input, why));
    }

    // This is set before the first record is printed, so that on Windows the \n written below is
    // not turned into CR LF.
    useLineFeeds(out);
    bool sound = true;
    const qsizetype records
        = machine::checkBvbs(bytes, lengths, [out, &sound](const machine::BvbsRecordCheck &check) {
              if (check.ok()) {
                  std::fprintf(out, "%lld\tok\n", static_cast<long long>(check.line));
              } else {
                  // Any bad record clears this and nothing sets it back, so one bad record among
                  // many still gives ExitFailure.
                  sound = false;
                  std::fprintf(out, "%lld\tbad\t%s\n", static_cast<long long>(check.line),
                      qPrintable(check.reasons.join(QStringLiteral("; "))));
              }
          });
    // This is checked after all callbacks ran. A file of empty lines alone prints nothing and
    // fails here, even though `sound` stayed true.
    if (records == 0)
        return command.failure(QStringLiteral("%1: no record").arg(input));
    return sound ? ExitOk : ExitFailure;
}

} // namespace cli
