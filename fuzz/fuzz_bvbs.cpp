// The input is a BVBS file: check it with and without its lengths, and read its first line
// as a record.
// Every record is reported once, in line order, with reasons that cannot break the line
// check-bvbs prints (no tab, no line break, no "; " inside one) and at most
// MaxBvbsReasons of them plus their count. A first line the check finds sound must read
// back, with the checksum it holds.
#include "machine/BvbsCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkReasons(const machine::BvbsRecordCheck &check, qsizetype &lastLine)
{
    if (check.line <= lastLine)
        std::abort();
    lastLine = check.line;
    if (check.reasons.size() > machine::MaxBvbsReasons + 1)
        std::abort();
    for (const QString &reason : check.reasons) {
        if (reason.isEmpty() || reason.contains(u'\t') || reason.contains(u'\n')
            || reason.contains(u'\r') || reason.contains(u';'))
            std::abort();
        for (const QChar c : reason) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                std::abort(); // what is printed is plain ASCII whatever the file holds
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView file(data, qsizetype(size));
    for (const auto lengths : {machine::BvbsLengths::Unchecked, machine::BvbsLengths::Legs}) {
        qsizetype lastLine = 0;
        const qsizetype records = machine::checkBvbs(file, lengths,
            [&lastLine](const machine::BvbsRecordCheck &check) { checkReasons(check, lastLine); });
        if (records > qsizetype(size))
            std::abort();
    }

    qsizetype end = 0;
    while (end < file.size() && file[end] != '\r' && file[end] != '\n')
        ++end;
    const QByteArrayView first = file.first(end);
    const QStringList reasons = machine::checkBvbsRecord(first, machine::BvbsLengths::Legs);
    QString why;
    const std::optional<machine::BvbsFields> fields = machine::readBvbsRecord(first, &why);
    if (fields.has_value() == !why.isEmpty())
        std::abort();
    if (reasons.isEmpty()) {
        if (!fields)
            std::abort();
        const qsizetype c = first.lastIndexOf('C');
        if (fields->checksum != machine::bvbsChecksum(first.first(c + 1)))
            std::abort();
    }
    return 0;
}
