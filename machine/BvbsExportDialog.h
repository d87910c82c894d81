#pragma once

#include "machine/BvbsSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace machine {

// The header values of the machine data and where its lengths come from, before the list is
// written: project code, drawing number and revision (ASCII only, as machines read them)
// and the length as the cut length or the legs' sum. OK is refused, with the reason shown,
// while a value cannot stand in a record.
class BvbsExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BvbsExportDialog(const BvbsSettings &settings, QWidget *parent = nullptr);

    // The settings with the values given.
    BvbsSettings settings() const;

    void accept() override;

private:
    QString fault() const;
    void showFault();

    BvbsSettings m_settings;
    QLineEdit *m_project;
    QLineEdit *m_drawing;
    QLineEdit *m_index;
    QRadioButton *m_cut;
    QRadioButton *m_legs;
    QLabel *m_fault;
};

} // namespace machine
