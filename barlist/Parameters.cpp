/*
 * Converts document parameters to and from the list of texts a file stores. fromItems reads each
 * item at its ParameterItem position and treats only "1" as a switched-on flag. items() writes the
 * list back, then drops trailing blank items the read list did not have, so the stored length
 * changes only when a value needs the room.
 */
#include "barlist/Parameters.h"

#include <algorithm>

namespace barlist {

namespace {

QString flagItem(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

DocumentParameters DocumentParameters::forNewDocument()
{
    DocumentParameters parameters;
    parameters.title = QStringLiteral("钢筋断料明细表");
    parameters.numberFormat = QString::fromUtf16(NewDocumentNumberFormat);
    return parameters;
}

// An item past the end of a short list comes back from QStringList::value as empty text, which
// leaves its field empty or its flag false.
DocumentParameters DocumentParameters::fromItems(const QStringList &items)
{
    DocumentParameters parameters;
    parameters.project = items.value(ParamProject);
    parameters.contractor = items.value(ParamContractor);
    parameters.preparedBy = items.value(ParamPreparedBy);
    parameters.title = items.value(ParamTitle);
    parameters.printContractor = items.value(ParamPrintContractor) == u"1";
    parameters.printPreparer = items.value(ParamPrintPreparer) == u"1";
    parameters.printDate = items.value(ParamPrintDate) == u"1";
    parameters.numberFormat = items.value(ParamNumberFormat);
    parameters.client = items.value(ParamClient);
    if (items.size() > ParamItemCount)
        parameters.laterItems = items.mid(ParamItemCount);
    // The length as read sets the least length items() writes back. A new document keeps the
    // default, RequiredParameterItems.
    parameters.storedItems = int(items.size());
    return parameters;
}

QStringList DocumentParameters::items() const
{
    QStringList list {project, contractor, preparedBy, title, flagItem(printContractor),
        flagItem(printPreparer), flagItem(printDate), numberFormat, client};
    list += laterItems;
    // A short list grows only as far as an item given a value since it was read.
    qsizetype used = laterItems.isEmpty() ? qsizetype(storedItems) : list.size();
    const QStringList blankItems {QString(), QString(), QString(), QString(), flagItem(false),
        flagItem(false), flagItem(false), QString(), QString()};
    for (qsizetype i = used; i < blankItems.size(); ++i) {
        // A non-blank item raises used past itself, which also keeps every earlier item, blank or
        // not.
        if (list[i] != blankItems[i])
            used = i + 1;
    }
    list.resize(std::min(used, list.size()));
    return list;
}

} // namespace barlist
