// Arbitrary bytes as the text of a QR code cell, which a grid stream read from a file can
// hold: the first byte picks the largest version allowed, the rest is the text. A text
// that byte mode fits into that version must come back as a code no larger, with as many
// modules as its version has; any other must be refused.
#include "grid/QrCode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int maxVersion = data[0] % (grid::QrMaxVersion + 2);
    const QByteArrayView text(data + 1, qsizetype(size - 1));
    const bool fits = !text.isEmpty()
        && text.size() <= grid::qrCapacity(std::min(maxVersion, grid::QrMaxVersion));
    const std::optional<grid::QrSymbol> code = grid::encodeQr(text, maxVersion);
    if (code.has_value() != fits)
        std::abort();
    if (code
        && (code->version() < 1 || code->version() > maxVersion
            || code->size != grid::qrModules(code->version())
            || code->modules.size() != std::size_t(code->size) * std::size_t(code->size)))
        std::abort();
    return 0;
}
