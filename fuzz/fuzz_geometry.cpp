// Arbitrary text as a shape's machine geometry from a library file: read, evaluated with
// the shipped shapes' parameter names, and written into a record that must stay within its bounds.
#include "machine/Bvbs.h"
#include "machine/ShapeGeometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0; // a library text is bounded; the reader is linear
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto geometry = machine::parseShapeGeometry(text);
    if (!geometry || !geometry->describable())
        return 0;
    // Every parameter name the shipped shapes use.
    const QStringList names = QStringLiteral("A B C E F G H J L N P R S T W").split(u' ');
    std::vector<long double> values;
    for (qsizetype i = 0; i < names.size(); ++i)
        values.push_back(100 + 50 * i);
    const auto evaluated = machine::evaluateShapeGeometry(*geometry, names, values, 12);
    if (!evaluated)
        return 0;
    machine::BvbsRecord record;
    record.group = evaluated->group;
    record.geometry = evaluated->fields;
    const QByteArray bytes = machine::encodeRecord(record);
    if (!bytes.endsWith('@') || !machine::isFieldText(bytes.left(bytes.size() - 1).replace('@', ' ')))
        std::abort();
    machine::geometryLength(evaluated->group, evaluated->fields);
    return 0;
}
