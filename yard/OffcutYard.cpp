/*
 * Keeps offcuts in an SQLite file with a single table, Offcut, holding one row per grade,
 * diameter, length, source and date, with a count and the time the row was added. Each OffcutYard
 * opens its own named connection only when first needed: open checks the driver, the file and its
 * schema; list bounds the stored texts before reading rows; apply validates a change, then in one
 * immediate transaction removes taken offcuts oldest first and adds put ones. Every failure goes
 * through fail, which keeps a message naming the path and returns false.
 */
#include "yard/OffcutYard.h"

#include "importing/TableImport.h"
#include "library/StoredTable.h"
#include "settings/ProgramFolder.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>

namespace yard {

namespace {

// Gives each instance its own connection name, since QSqlDatabase keeps connections by name and
// two yards must not share one.
QAtomicInt connectionCounter;

// kSymbols and kLevels are paired by index; gradeFromText maps a symbol, its importing::gradeName
// or the level word at the same index to that symbol.
constexpr std::array<char16_t, 4> kSymbols {0xE000, 0xE001, 0xE002, 0xE003};
const char16_t *const kLevels[] = {u"一级", u"二级", u"三级", u"四级"};

const QString kCreate = QStringLiteral(
    "create table if not exists Offcut (ID integer primary key, Grade text not null, "
    "Diameter real not null, Length integer not null, Count integer not null, "
    "Source text not null, SourceDate text not null, Added text not null)");
// The columns checkSchema requires of an existing Offcut table, the same as kCreate makes.
const char *const kColumns[]
    = {"ID", "Grade", "Diameter", "Length", "Count", "Source", "SourceDate", "Added"};

// Checks one offcut of a change before anything is written, reporting only the first fault. A NaN
// diameter fails too, because both comparisons are false. Source and date may be empty; only the
// grade must not be.
bool sane(const Offcut &o, QString *why)
{
    if (!(o.diameter > 0 && o.diameter <= 100))
        *why = QStringLiteral("直径 %1 不在 0 至 100 毫米之间").arg(o.diameter);
    else if (o.length <= 0 || o.length > 100'000)
        *why = QStringLiteral("长度 %1 不在 1 至 100000 毫米之间").arg(o.length);
    else if (o.count <= 0 || o.count > 1'000'000'000)
        *why = QStringLiteral("根数 %1 应为正整数").arg(o.count);
    else if (o.grade.isEmpty() || o.grade.size() > OffcutYard::MaxText
        || o.source.size() > OffcutYard::MaxText || o.sourceDate.size() > OffcutYard::MaxText)
        *why = QStringLiteral("等级、来源或日期为空或过长");
    else
        return true;
    return false;
}

// SQLite stores a null string as NULL: texts go in as texts, empty or not.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

QString defaultYardPath()
{
    return settings::programFile(QStringLiteral("Offcuts.db"));
}

// Matches the trimmed text against each symbol, that symbol's name (ignoring case) or its level
// word, and returns the symbol. Other printable text of up to MaxText characters is kept as a
// grade of its own. Empty or too-long text, or text holding a non-printable character, gives an
// empty string.
QString gradeFromText(const QString &text)
{
    const QString t = text.trimmed();
    for (size_t i = 0; i < kSymbols.size(); ++i) {
        const QString symbol {QChar(kSymbols[i])};
        if (t == symbol || t.compare(importing::gradeName(symbol), Qt::CaseInsensitive) == 0
            || t == QString::fromUtf16(kLevels[i]))
            return symbol;
    }
    if (t.isEmpty() || t.size() > OffcutYard::MaxText)
        return {};
    for (const QChar c : t) {
        if (!c.isPrint())
            return {};
    }
    return t;
}

QString gradeName(const QString &grade)
{
    return importing::gradeName(grade);
}

// Only names the connection; nothing is opened until open, list or apply is called.
OffcutYard::OffcutYard(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("OffcutYard-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

OffcutYard::~OffcutYard()
{
    // database(..., false) fetches the connection without opening it; that handle is a temporary
    // and is gone before removeDatabase runs.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Always returns false, so callers can return its result; an empty why still leaves the path in
// m_error.
bool OffcutYard::fail(const QString &why)
{
    m_error = QStringLiteral("余料库 %1：%2").arg(QDir::toNativeSeparators(m_path), why);
    return false;
}

// Opens the file, creating it only when asked and when there is none; a file that is there
// must be a sound yard.
bool OffcutYard::open(bool create)
{
    // Once opened, the yard stays open; a failed open leaves m_opened false, so the next call
    // tries again.
    if (m_opened)
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QStringLiteral("缺少 SQLite 数据库驱动"));
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("不是普通文件"));
    if (!info.exists()) {
        if (!create)
            return fail(QString()); // nothing to read: not a fault for list()
        if (!info.dir().exists())
            return fail(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(info.absolutePath())));
    }
    // A connection left registered by an earlier failed open is reused rather than added a second
    // time.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return fail(db.lastError().text());
    // On a schema fault the database is closed but the connection stays registered, for the next
    // open to reuse.
    if (!checkSchema()) {
        db.close();
        return false;
    }
    m_opened = true;
    return true;
}

// A yard holds the table Offcut with its columns, or nothing yet (a file just made); a
// damaged database or another program's file is refused.
bool OffcutYard::checkSchema()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // quick_check answers a single row, "ok", for a sound database; any other text is the first
    // fault it found.
    if (!query.exec(QStringLiteral("pragma quick_check")) || !query.next())
        return fail(QStringLiteral("不是可读的数据库文件（%1）").arg(query.lastError().text()));
    if (query.value(0).toString() != QLatin1String("ok"))
        return fail(QStringLiteral("数据库已损坏（%1），没有读写").arg(query.value(0).toString()));
    query.finish();
    if (!query.exec(QStringLiteral("select count(*) from sqlite_master")) || !query.next())
        return fail(query.lastError().text());
    // A file with no objects at all is taken as a new yard.
    if (query.value(0).toInt() == 0)
        return true; // empty: the first write makes the table
    query.finish();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QStringList columns;
    for (const char *column : kColumns)
        columns << QLatin1String(column);
    bool missing = false;
    const QString fault = library::storedTableFault(db, QStringLiteral("Offcut"), columns, &missing);
    if (missing)
        return fail(QStringLiteral("不是余料库（没有 Offcut 表）"));
    // Gives true when storedTableFault found nothing; otherwise fail records the fault and gives
    // false.
    return fault.isEmpty() || fail(fault);
}

// A missing file is an empty yard and is not created; a file without the Offcut table reads as
// empty too. Any fault gives nullopt, with m_error set.
std::optional<QList<Offcut>> OffcutYard::list(const std::function<bool(const Offcut &)> &filter)
{
    if (!QFileInfo::exists(m_path))
        return QList<Offcut> {};
    if (!open(false))
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select count(*) from sqlite_master where name = 'Offcut'"))
        || !query.next()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    if (query.value(0).toInt() == 0)
        return QList<Offcut> {};
    query.finish();
    // Texts are bounded before they are read.
    if (!query.exec(QStringLiteral("select count(*) from Offcut where length(Grade) > %1 or "
                                   "length(Source) > %1 or length(SourceDate) > %1 or "
                                   "length(Added) > 64")
                        .arg(MaxText))
        || !query.next()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    if (query.value(0).toLongLong() > 0) {
        fail(QStringLiteral("有过长的文字，不是本程序写的余料库"));
        return std::nullopt;
    }
    query.finish();
    // Sorted by grade, diameter and length, oldest first within each.
    if (!query.exec(QStringLiteral("select Grade, Diameter, Length, Count, Source, SourceDate, "
                                   "Added from Offcut order by Grade, Diameter, Length, Added, ID"))) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    QList<Offcut> out;
    while (query.next()) {
        Offcut o;
        o.grade = query.value(0).toString();
        o.diameter = query.value(1).toDouble();
        o.length = query.value(2).toInt();
        o.count = query.value(3).toLongLong();
        o.source = query.value(4).toString();
        o.sourceDate = query.value(5).toString();
        // An Added text that is not ISO date text gives an invalid QDateTime, not an error.
        o.added = QDateTime::fromString(query.value(6).toString(), Qt::ISODate);
        if (!filter || filter(o))
            out.append(o);
    }
    // next() returning false can mean the end or a failure, so the error is checked after the
    // loop.
    if (query.lastError().isValid()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    return out;
}

// Every offcut is validated first, so a bad change neither creates the file nor starts a
// transaction. All takes run before any put, so a change cannot take what it puts. Any failure
// undoes the whole change.
bool OffcutYard::apply(const YardChange &change)
{
    QString why;
    for (const QList<Offcut> *part : {&change.take, &change.put}) {
        for (const Offcut &o : *part) {
            if (!sane(o, &why))
                return fail(why);
        }
    }
    if (!open(true))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // IMMEDIATE takes the write lock now: another program's change waits for this one (or
    // this for it), and neither reads counts the other is about to change.
    if (!query.exec(QStringLiteral("begin immediate")))
        return fail(QStringLiteral("余料库正被另一个程序修改，请稍后再试（%1）")
                        .arg(query.lastError().text()));
    const auto rollback = [&](const QString &reason) {
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        return fail(reason);
    };
    // This runs inside the transaction, so a table made for a first write disappears again if the
    // change fails.
    if (!query.exec(kCreate))
        return rollback(query.lastError().text());

    // A take matches grade, diameter and length, whatever the source.
    for (const Offcut &t : change.take) {
        query.prepare(QStringLiteral("select ID, Count from Offcut where Grade = ? and Diameter = ? "
                                     "and Length = ? order by Added, ID"));
        query.addBindValue(t.grade);
        query.addBindValue(t.diameter);
        query.addBindValue(t.length);
        if (!query.exec())
            return rollback(query.lastError().text());
        QList<std::pair<qint64, long long>> rows;
        long long held = 0;
        while (query.next()) {
            rows.append({query.value(0).toLongLong(), query.value(1).toLongLong()});
            held += rows.back().second;
        }
        query.finish();
        // If there is too little stock, the whole change is refused, including takes already done
        // for earlier entries.
        if (held < t.count)
            return rollback(QStringLiteral("%1 直径 %2 长 %3 毫米的余料只有 %4 根，不够取 %5 根")
                                .arg(gradeName(t.grade))
                                .arg(t.diameter)
                                .arg(t.length)
                                .arg(held)
                                .arg(t.count));
        // For example, with rows holding 3 and then 5 and a take of 4, the first row is deleted
        // (all 3 are taken) and the second drops by 1 to 4.
        long long left = t.count;
        for (const auto &[id, count] : rows) {
            if (left == 0)
                break;
            const long long taken = std::min(left, count);
            left -= taken;
            query.prepare(taken == count ? QStringLiteral("delete from Offcut where ID = ?")
                                         : QStringLiteral("update Offcut set Count = Count - ? where ID = ?"));
            if (taken != count)
                query.addBindValue(taken);
            query.addBindValue(id);
            if (!query.exec())
                return rollback(query.lastError().text());
        }
    }
    // When testHookBetween is set and returns false, the work stops between takes and puts and the
    // takes are rolled back.
    if (testHookBetween && !testHookBetween())
        return rollback(QStringLiteral("中途失败"));

    // One UTC timestamp serves every row inserted by this change.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const Offcut &p : change.put) {
        // The same offcuts from the same source add up; others get a row of their own.
        const QVariantList row {p.grade, p.diameter, p.length, text(p.source), text(p.sourceDate)};
        query.prepare(QStringLiteral("update Offcut set Count = Count + ? where Grade = ? and "
                                     "Diameter = ? and Length = ? and Source = ? and SourceDate = ?"));
        query.addBindValue(p.count);
        for (const QVariant &value : row)
            query.addBindValue(value);
        if (!query.exec())
            return rollback(query.lastError().text());
        if (query.numRowsAffected() > 0)
            continue;
        // The values are bound in the listed column order: the five row values, then the count and
        // the time.
        query.prepare(QStringLiteral("insert into Offcut (Grade, Diameter, Length, Source, "
                                     "SourceDate, Count, Added) values (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &value : row)
            query.addBindValue(value);
        query.addBindValue(p.count);
        query.addBindValue(now);
        if (!query.exec())
            return rollback(query.lastError().text());
    }
    // A failed commit is rolled back too, leaving the yard as it was.
    if (!query.exec(QStringLiteral("commit")))
        return rollback(query.lastError().text());
    return true;
}

} // namespace yard
