#pragma once

// The yard (余料库): offcuts kept from earlier plans, in an SQLite file (Offcuts.db in the
// program folder unless a setting or --yard names another). One row per offcut length of a
// grade and diameter from one source, with its count; every change is one transaction
// begun IMMEDIATE, so two programs committing at once wait for each other (up to the busy
// timeout) instead of losing a change. A file that is no yard, or a damaged one, is
// refused and never written over.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace yard {

QString defaultYardPath(); // Offcuts.db in the program folder

struct Offcut
{
    QString grade; // as the list writes it: a grade symbol, or a grade's name
    double diameter = 0; // mm
    int length = 0; // mm
    long long count = 0;
    QString source; // the list the offcut was cut from; empty when added by hand
    QString sourceDate; // when that plan was committed (ISO date and time)
    QDateTime added; // when the row came into the yard
};

// A change of the yard: offcuts taken (counts only) and put in.
struct YardChange
{
    QList<Offcut> take; // grade, diameter, length and count: the oldest first
    QList<Offcut> put;
};

class OffcutYard
{
public:
    explicit OffcutYard(QString path = defaultYardPath());
    ~OffcutYard();
    OffcutYard(const OffcutYard &) = delete;
    OffcutYard &operator=(const OffcutYard &) = delete;

    QString path() const { return m_path; }
    // Why the last call failed, naming the file.
    QString lastError() const { return m_error; }

    // The offcuts, grade, diameter and length ascending, oldest first; `filter` keeps
    // those it returns true for. A yard file that does not exist yet is empty. Nothing,
    // with lastError(), when the file cannot be read or is no sound yard.
    std::optional<QList<Offcut>> list(const std::function<bool(const Offcut &)> &filter = {});

    // Applies the change in one transaction: first every take (refused whole, nothing
    // changed, when the yard holds fewer of a length than taken), then every put. Creates
    // the file when it does not exist. False with lastError() on any fault; the yard is then
    // as it was.
    bool apply(const YardChange &change);

    // How long a write waits for another program's transaction, ms.
    static constexpr int BusyTimeoutMs = 10'000;
    // Grades, sources and dates longer than this are refused (a yard is no place for texts).
    static constexpr int MaxText = 1'000;

    // For tests: runs `between` after the takes and before the puts of apply(), inside the
    // transaction; returning false makes apply() fail there and roll back.
    std::function<bool()> testHookBetween;

private:
    bool open(bool create);
    bool fail(const QString &why);
    bool checkSchema();

    QString m_path;
    QString m_connection;
    bool m_opened = false;
    QString m_error;
};

// A grade as the command line gives it: a grade symbol, a grade's name (HPB300, HRB335,
// HRB400, HRB500, in any letter case) or 一级 … 四级, given back as the symbol; other
// printable text stays as it is. Empty for a text that cannot be a grade.
QString gradeFromText(const QString &text);
// The grade's name for a symbol (HRB400 for U+E002); other texts as they are.
QString gradeName(const QString &grade);

} // namespace yard
