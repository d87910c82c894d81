#include "grid/QrCode.h"

#include <zint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace grid {

namespace {

// Data bytes of each version at level M, byte mode (mode and count bits taken off).
constexpr std::array<int, QrMaxVersion> kCapacityM {14, 26, 42, 62, 84, 106, 122, 152, 180, 213,
    251, 287, 331, 362, 412, 450, 504, 560, 624, 666, 711, 779, 857, 911, 997, 1059, 1125, 1190,
    1264, 1370, 1452, 1538, 1628, 1722, 1809, 1911, 1989, 2099, 2213, 2331};

constexpr int kLevelM = 2; // zint's option_1: 1 L, 2 M, 3 Q, 4 H

// zint keeps a row's modules as bits, the first module in the lowest bit.
bool zintModule(const zint_symbol &symbol, int row, int column)
{
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

} // namespace

int qrCapacity(int version)
{
    return version >= 1 && version <= QrMaxVersion ? kCapacityM[size_t(version - 1)] : 0;
}

int qrVersionFor(double sideMm, double moduleMm)
{
    if (!(sideMm > 0) || !(moduleMm > 0))
        return 0;
    const double modules = std::floor(sideMm / moduleMm + 1e-9);
    const double version = std::floor((modules - 2 * QrQuietZone - qrModules(0)) / 4);
    return int(std::clamp(version, 0.0, double(QrMaxVersion)));
}

std::optional<QrSymbol> encodeQr(QByteArrayView data, int maxVersion)
{
    maxVersion = std::min(maxVersion, QrMaxVersion);
    if (data.isEmpty() || data.size() > qrCapacity(maxVersion))
        return std::nullopt;
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(
        ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = kLevelM;
    symbol->option_2 = 0; // the smallest version
    const int status = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    const int size = symbol->width;
    if (status >= ZINT_ERROR || size != symbol->rows || size < qrModules(1)
        || size > qrModules(maxVersion) || (size - qrModules(0)) % 4 != 0)
        return std::nullopt;
    QrSymbol code;
    code.size = size;
    code.modules.resize(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            code.modules[size_t(y) * size_t(size) + size_t(x)] = zintModule(*symbol, y, x);
    }
    return code;
}

} // namespace grid
