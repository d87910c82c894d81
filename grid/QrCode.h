#pragma once

// QR codes for cells that show one (the processing tags' machine records), over zint.
//
// Every code is made at error-correction level M: it still reads with about 15 % of it
// soiled or creased, which a tag wired to a bundle of bars in the yard needs, and it holds
// only a fifth less than level L. The bytes go into the code as they are (no character
// set conversion, no ECI), in the smallest version that holds them.

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace grid {

inline constexpr int QrMaxVersion = 40;
// Light modules around the code that a scanner needs to find it.
inline constexpr int QrQuietZone = 4;

// Modules of a side of version `version` (1 to 40), without the quiet zone.
constexpr int qrModules(int version)
{
    return 17 + 4 * version;
}

// The bytes that version `version` holds at level M in byte mode; 0 outside 1 to 40.
int qrCapacity(int version);

// The highest version whose modules, quiet zone included, are at least `moduleMm` wide in
// a square of `sideMm`; 0 when not even version 1 is.
int qrVersionFor(double sideMm, double moduleMm);

struct QrSymbol
{
    int size = 0; // modules of a side
    std::vector<std::uint8_t> modules; // row by row, 1 dark

    int version() const { return (size - 17) / 4; }
    bool dark(int x, int y) const { return modules[size_t(y) * size_t(size) + size_t(x)] != 0; }
};

// The code of `data` in the smallest version that holds it; none when `data` is empty or
// more than version `maxVersion` holds in byte mode.
std::optional<QrSymbol> encodeQr(QByteArrayView data, int maxVersion = QrMaxVersion);

} // namespace grid
