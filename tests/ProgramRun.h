#pragma once

// What the tests of the command line and its outputs share: running a program, reading a
// PDF back with poppler-utils, and recording the progress a piece of work reports.

#include "barlist/Progress.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

#include <optional>

struct Run
{
    int status = -1; // -1: did not start, crashed or hung
    QByteArray out;
    QByteArray err;
};

// Runs a program; with `home`, BARTALLY_HOME names it as the program folder.
inline Run runProgram(const QString &program, const QStringList &args, const QString &home = {})
{
    QProcess process;
    if (!home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BARTALLY_HOME"), home);
        process.setProcessEnvironment(environment);
    }
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, (program + QStringLiteral(": ") + process.errorString()).toUtf8()};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Whether text read out of a PDF names a CJK radical or stroke: printed text never holds
// one, so it is an ideograph whose glyph the font shares with it, misnamed by the PDF.
inline bool hasRadicalForms(const QString &text)
{
    for (const QChar c : text) {
        if ((c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            || (c.unicode() >= 0x31C0 && c.unicode() <= 0x31EF))
            return true;
    }
    return false;
}

// Standard output of a poppler tool; nothing, with a warning saying why, when it fails.
inline std::optional<QString> poppler(const QString &tool, const QStringList &args)
{
    const Run run = runProgram(tool, args);
    if (run.status != 0) {
        qWarning("%s %s: status %d: %s", qPrintable(tool), qPrintable(args.join(u' ')), run.status,
            run.err.constData());
        return std::nullopt;
    }
    return QString::fromUtf8(run.out);
}

struct PdfInfo
{
    int pages = 0;
    QSize points; // of the first page, rounded
};

inline std::optional<PdfInfo> pdfInfo(const QString &pdf)
{
    const auto text = poppler(QStringLiteral("pdfinfo"), {pdf});
    if (!text)
        return std::nullopt;
    static const QRegularExpression pages(
        QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption);
    const auto p = pages.match(*text);
    const auto s = size.match(*text);
    if (!p.hasMatch() || !s.hasMatch())
        return std::nullopt;
    return PdfInfo {p.captured(1).toInt(),
        QSize(qRound(s.captured(1).toDouble()), qRound(s.captured(2).toDouble()))};
}

// The progress a piece of work reports, as "show MIN MAX", "at VALUE" and "hide".
class RecordingProgress : public barlist::NullProgress
{
public:
    QStringList events;
    void showProgress(int minimum, int maximum) override
    {
        events << QStringLiteral("show %1 %2").arg(minimum).arg(maximum);
    }
    void setProgress(int value) override { events << QStringLiteral("at %1").arg(value); }
    void hideProgress() override { events << QStringLiteral("hide"); }
};
