#include "importing/ListImport.h"

#include "barlist/Columns.h"
#include "document/Document.h"
#include "document/SheetEdits.h"
#include "fileio/SafeFile.h"
#include "grid/GridClass.h"
#include "importing/CsvReader.h"
#include "importing/XlsReader.h"
#include "importing/XlsxReader.h"
#include "library/SpecTable.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;
using namespace barlist;

namespace importing {

FileType fileTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx" || suffix == u"xlsm")
        return FileType::Xlsx;
    if (suffix == u"xls")
        return FileType::Xls;
    if (suffix == u"csv")
        return FileType::Csv;
    if (suffix == u"tsv" || suffix == u"txt")
        return FileType::Tsv;
    return FileType::Unknown;
}

QString importFileFilter()
{
    return u"电子表格 (*.xlsx *.xlsm *.xls *.csv *.tsv *.txt);;Excel 工作簿 (*.xlsx *.xlsm);;"
           u"Excel 97-2003 工作簿 (*.xls);;逗号分隔文字 (*.csv);;制表符分隔文字 (*.tsv *.txt)"_s;
}

std::optional<SourceBook> readSourceFile(const QString &path, QString *error)
{
    const QString name = QFileInfo(path).fileName();
    QString why;
    std::optional<SourceBook> book;
    const FileType type = fileTypeOf(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        why = u"文件不存在"_s;
    } else if (!info.isFile()) {
        why = u"不是普通文件"_s;
    } else if (type == FileType::Xls) {
        book = readXls(path, &why);
    } else if (type == FileType::Unknown) {
        why = u"不是可以导入的文件类型（.xlsx、.xls、.csv、.tsv、.txt）"_s;
    } else {
        QByteArray bytes;
        switch (fileio::readFile(path, MaxUnpackedPart, bytes, &why)) {
        case fileio::ReadFault::None:
            book = type == FileType::Xlsx ? readXlsx(bytes, &why) : readCsv(bytes, &why);
            break;
        case fileio::ReadFault::TooLarge:
            why = fileio::tooLargeText(QFileInfo(path).size(), MaxUnpackedPart);
            break;
        default:
            break;
        }
    }
    if (!book && error)
        *error = u"文件 %1 无法导入：%2"_s.arg(name, why);
    return book;
}

void fillDocument(document::Document &doc, const ImportResult &result,
    const grid::GridClass &specTable, ImportReport &report)
{
    // Unit weights by grade symbol and diameter, as the table's rows give them.
    QHash<QString, QString> weights;
    for (int r = specTable.fixedRows(); r < specTable.rowCount(); ++r) {
        const QString grade = library::gradeSymbol(library::specType(specTable.text(library::SpecType, r)));
        const QString diameter = library::specDiameter(specTable.text(library::SpecName, r)).trimmed();
        const QString weight = specTable.text(library::SpecUnitWeight, r).trimmed();
        if (!grade.isEmpty() && !diameter.isEmpty() && !weight.isEmpty())
            weights.insert(grade + u'|' + diameter, weight);
    }

    grid::CellBlock block;
    block.columns = ColUnitWeight + 1;
    block.rows = int(result.rows.size());
    block.cells.resize(size_t(block.columns) * size_t(block.rows));
    QMap<QString, QList<int>> missing; // "Ⅲ 50" -> source rows
    for (int i = 0; i < block.rows; ++i) {
        const ImportedRow &row = result.rows[size_t(i)];
        auto set = [&](int column, const QString &text) { block.at(column, i).text = text; };
        set(ColMark, row.mark);
        set(ColMember, row.member);
        set(ColGrade, row.grade);
        set(ColDiameter, row.diameter);
        set(ColFormula, row.formula);
        set(ColMembers, row.members);
        set(ColBarsPerMember, row.barsPerMember);
        set(ColRemarks, row.remarks);
        // A diameter that is no number is already named among the cells not read.
        bool isDiameter = false;
        row.diameter.toDouble(&isDiameter);
        if (row.grade.isEmpty() || !isDiameter)
            continue;
        const auto weight = weights.constFind(row.grade + u'|' + row.diameter);
        if (weight != weights.constEnd())
            set(ColUnitWeight, *weight);
        else
            missing[gradeName(row.grade) + u" 直径 "_s + row.diameter] << row.sourceRow;
    }
    if (block.rows > 0)
        doc.edits().importRows(doc.sheet().fixedRows(), block);
    for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
        const QList<int> &rows = it.value();
        report.notes << u"钢筋规格表中没有 %1（第 %2 行%3），这些行没有重量。"_s.arg(it.key())
                            .arg(rows.first())
                            .arg(rows.size() > 1 ? u"等 %1 行"_s.arg(rows.size()) : QString());
    }
}

} // namespace importing
