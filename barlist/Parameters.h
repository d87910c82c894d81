#pragma once

#include <QString>
#include <QStringList>

namespace barlist {

// Where each item stands in a document's stored parameter list.
enum ParameterItem {
    ParamProject = 0,
    ParamContractor,
    ParamPreparedBy,
    ParamTitle,
    ParamPrintContractor,
    ParamPrintPreparer,
    ParamPrintDate,
    ParamNumberFormat,
    ParamClient,
    ParamItemCount
};

// Files older than the client item stop after the number format; those items are required.
inline constexpr int RequiredParameterItems = ParamClient;

inline constexpr char16_t NewDocumentNumberFormat[] = u"0.000";

// The titles, print switches and number format of a document. Files store them as a list of
// texts; the list is made and taken apart only where a file is read or written.
struct DocumentParameters {
    // Declared so that a brace list of texts is not taken for the fields.
    DocumentParameters() = default;

    QString project;
    QString contractor;
    QString preparedBy;
    QString title;
    bool printContractor = false;
    bool printPreparer = false;
    bool printDate = false;
    QString numberFormat; // the pattern of 断料尺寸(m); empty: as many decimals as needed
    QString client;

    // What a file held past the items above, and how many items it held: a list read and
    // written again keeps every item it had and gains none it did not need.
    QStringList laterItems;
    int storedItems = RequiredParameterItems;

    static DocumentParameters forNewDocument();

    // Items a list does not have read as empty text and switched off.
    static DocumentParameters fromItems(const QStringList &items);
    QStringList items() const;

    bool operator==(const DocumentParameters &) const = default;
};

} // namespace barlist
