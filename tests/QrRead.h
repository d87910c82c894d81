#pragma once

// QR codes read back from images with ZXing, for tests that check what a scanner reads.

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPolygon>
#include <QString>

struct ReadCode
{
    QByteArray bytes;
    QString level; // error correction: "L", "M", "Q" or "H"
    QPolygon corners; // in the image's pixels
};

inline QList<ReadCode> readQrCodes(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
        ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    QList<ReadCode> codes;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        ReadCode code;
        const ZXing::ByteArray &bytes = result.bytes();
        code.bytes
            = QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        code.level = QString::fromStdString(result.ecLevel());
        for (int i = 0; i < 4; ++i)
            code.corners << QPoint(result.position()[i].x, result.position()[i].y);
        codes << code;
    }
    return codes;
}
