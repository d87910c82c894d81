// Merged ranges, named cells, the picture collection and blocks of cells.
#include "grid/GridClass.h"

#include "fileio/SafeFile.h"
#include "grid/GridData.h"
#include "grid/SvgCheck.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <limits>

namespace grid {

namespace {
constexpr qint64 kMaxPictureFile = 64 << 20;
} // namespace

// ---- merges and names -----------------------------------------------------------------

int MergeIndex::bandHeight(int level)
{
    int height = kBand;
    for (int l = 0; l < level; ++l)
        height *= kLevelStep;
    return height;
}

int MergeIndex::levelOf(const QRect &r)
{
    for (int level = 0; level < kLevels - 1; ++level) {
        const int h = bandHeight(level);
        if (r.bottom() / h - r.top() / h < MaxSpan)
            return level;
    }
    return kLevels - 1;
}

int MergeIndex::widthClass(int width)
{
    int k = 0;
    while (k < kWidthClasses - 1 && (width >> (k + 1)) > 0)
        ++k;
    return k;
}

void MergeIndex::build(const QList<QRect> &merges)
{
    if (m_valid)
        return;
    m_valid = true;
    for (qsizetype i = 0; i < merges.size(); ++i)
        add(merges, i, false);
    for (auto &[band, entries] : m_bands)
        std::sort(entries.begin(), entries.end());
}

void MergeIndex::add(const QList<QRect> &merges, qsizetype i, bool keepSorted)
{
    const QRect &r = merges[i];
    const int level = levelOf(r);
    const int h = bandHeight(level);
    const Entry entry {widthClass(r.width()), r.left(), i};
    for (int band = r.top() / h; band <= r.bottom() / h; ++band) {
        std::vector<Entry> &entries = m_bands[key(level, band)];
        if (keepSorted)
            entries.insert(std::upper_bound(entries.begin(), entries.end(), entry), entry);
        else
            entries.push_back(entry);
    }
}

template<typename Found>
void MergeIndex::visit(const QList<QRect> &merges, const QRect &area, Found found)
{
    if (area.isEmpty() || merges.isEmpty())
        return;
    build(merges);
    for (int level = 0; level < kLevels; ++level) {
        const int h = bandHeight(level);
        for (int band = area.top() / h; band <= area.bottom() / h; ++band) {
            const auto it = m_bands.find(key(level, band));
            if (it == m_bands.end())
                continue;
            const std::vector<Entry> &entries = it->second;
            for (int k = 0; k < kWidthClasses; ++k) {
                // A range of this class starts at most 2^(k+1) - 1 columns left of the area.
                const int from = int(std::max<qint64>(
                    std::numeric_limits<int>::min(), qint64(area.left()) - (qint64(2) << k) + 1));
                auto e = std::lower_bound(entries.begin(), entries.end(), Entry {k, from, 0});
                for (; e != entries.end() && e->widthClass == k && e->left <= area.right(); ++e) {
                    if (merges[e->index].intersects(area) && found(e->index))
                        return;
                }
            }
        }
    }
}

qsizetype MergeIndex::find(const QList<QRect> &merges, const QRect &area)
{
    qsizetype first = -1;
    visit(merges, area, [&first](qsizetype i) {
        first = i;
        return true;
    });
    return first;
}

std::vector<qsizetype> MergeIndex::findAll(const QList<QRect> &merges, const QRect &area)
{
    std::vector<qsizetype> all;
    visit(merges, area, [&all](qsizetype i) {
        all.push_back(i);
        return false;
    });
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

QList<QRect> GridClass::mergedRanges() const
{
    return d->merges;
}

QList<QRect> GridClass::mergedRangesIn(const QRect &area) const
{
    QList<QRect> meeting;
    for (const qsizetype i : d->mergeIndex.findAll(d->merges, area.normalized()))
        meeting.append(d->merges[i]);
    return meeting;
}

QRect GridClass::mergedRangeAt(int column, int row) const
{
    const qsizetype i = d->mergeIndex.find(d->merges, QRect(column, row, 1, 1));
    return i < 0 ? QRect() : d->merges[i];
}

bool GridClass::merge(const QRect &area)
{
    const QRect a = area.normalized();
    if (a.width() * a.height() < 2 || !QRect(0, 0, columnCount(), d->rowCount).contains(a))
        return false;
    if (d->mergeIndex.find(d->merges, a) >= 0)
        return false;
    d->merges.append(a);
    d->mergeIndex.appended(d->merges);
    if (!quiet())
        emit cellsChanged(a);
    return true;
}

void GridClass::unmerge(const QRect &area)
{
    const qsizetype removed
        = d->merges.removeIf([&area](const QRect &r) { return area.contains(r); });
    if (removed)
        d->mergeIndex.invalidate();
    if (removed && !quiet())
        emit cellsChanged(area);
}

QPoint GridClass::cellByName(const QString &name) const
{
    return d->names.value(name, QPoint(-1, -1));
}

QString GridClass::cellName(int column, int row) const
{
    for (auto it = d->names.cbegin(); it != d->names.cend(); ++it) {
        if (*it == QPoint(column, row))
            return it.key();
    }
    return {};
}

QStringList GridClass::cellNames() const
{
    return d->names.keys();
}

void GridClass::setCellName(const QString &name, int column, int row)
{
    if (!name.isEmpty() && contains(column, row))
        d->names.insert(name, QPoint(column, row));
}

void GridClass::removeCellName(const QString &name)
{
    d->names.remove(name);
}

// ---- pictures -------------------------------------------------------------------------

int GridClass::pictureCount() const
{
    return int(d->pictures.size());
}

int GridClass::addPicture(const QByteArray &bytes)
{
    // Pictures come in from files, pastes and drawings made here: all through the gate.
    const QByteArray admitted = admitPicture(bytes);
    if (admitted.isNull())
        return -1;
    d->pictures.push_back(admitted);
    return pictureCount() - 1;
}

int GridClass::addPicture(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return addPicture(bytes);
}

int GridClass::addPictureFromFile(const QString &path)
{
    QByteArray bytes;
    if (fileio::readFile(path, kMaxPictureFile, bytes) != fileio::ReadFault::None)
        return -1;
    return addPicture(bytes);
}

QByteArray GridClass::pictureBytes(int index) const
{
    return index >= 0 && index < pictureCount() ? d->pictures[size_t(index)] : QByteArray();
}

bool GridClass::isSvg(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

bool GridClass::pictureIsSvg(int index) const
{
    return index >= 0 && index < pictureCount() && isSvg(d->pictures[size_t(index)]);
}

QImage GridClass::picture(int index) const
{
    const QByteArray bytes = pictureBytes(index);
    return renderPicture(bytes);
}

bool GridClass::savePicture(int index, const QString &path) const
{
    if (index < 0 || index >= pictureCount())
        return false;
    return fileio::writeFile(path, d->pictures[size_t(index)]);
}

// ---- blocks ---------------------------------------------------------------------------

CellBlock GridClass::copyBlock(const QRect &area, int options) const
{
    CellBlock block;
    const QRect a = area.normalized().intersected(QRect(0, 0, columnCount(), d->rowCount));
    if (a.isEmpty())
        return block;
    block.columns = a.width();
    block.rows = a.height();
    block.cells.resize(size_t(block.columns) * size_t(block.rows));
    QHash<std::uint32_t, std::uint32_t> local;
    for (int r = 0; r < block.rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            const GridColumn &column = d->columns[size_t(a.left() + c)];
            CellBlock::Cell &cell = block.at(c, r);
            cell.text = column.text(a.top() + r).toString();
            cell.value = column.value(a.top() + r);
            std::uint32_t s = column.ownStyle(a.top() + r);
            if (!s && (options & ResolveStyles))
                s = column.style;
            if (!s)
                continue;
            auto it = local.constFind(s);
            if (it == local.constEnd()) {
                it = local.insert(s, std::uint32_t(block.styles.size()));
                block.styles.push_back(d->styles.at(s));
            }
            cell.style = *it;
        }
    }
    if (options & WithRowHeights) {
        for (int r = a.top(); r <= a.bottom(); ++r)
            block.rowHeights.push_back(hasOwnRowHeight(r) ? rowHeight(r) : -1);
    }
    if (options & WithMerges) {
        for (const QRect &m : std::as_const(d->merges)) {
            if (a.contains(m))
                block.merges.append(m.translated(-a.topLeft()));
        }
    }
    return block;
}

void GridClass::pasteBlock(const QPoint &topLeft, const CellBlock &block)
{
    std::vector<std::uint32_t> styles(block.styles.size(), 0);
    for (size_t i = 1; i < block.styles.size(); ++i)
        styles[i] = intern(block.styles[i]);
    const QRect area = QRect(topLeft, QSize(block.columns, block.rows))
                           .intersected(QRect(0, 0, columnCount(), d->rowCount));
    for (int r = area.top(); r <= area.bottom(); ++r) {
        for (int c = area.left(); c <= area.right(); ++c) {
            const CellBlock::Cell &cell = block.at(c - topLeft.x(), r - topLeft.y());
            const std::uint32_t s = cell.style < styles.size() ? styles[cell.style] : 0;
            d->columns[size_t(c)].setOwnStyle(r, s);
            setText(c, r, cell.text);
            setValue(c, r, cell.value);
        }
        const size_t k = size_t(r - topLeft.y());
        if (k < block.rowHeights.size())
            setRowHeight(r, block.rowHeights[k]);
    }
    for (const QRect &m : block.merges)
        merge(m.translated(topLeft));
    if (!quiet() && !area.isEmpty())
        emit cellsChanged(area);
}

} // namespace grid
