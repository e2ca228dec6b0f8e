// SourcetableDialog: a caster's streams, nearest first; the one picked goes into the address.
#pragma once

#include <QDialog>
#include <QTableWidget>

#include <string>
#include <vector>

#include "core/ntrip/sourcetable.h"

namespace veltrano {

class SourcetableDialog : public QDialog {
    Q_OBJECT

public:
    SourcetableDialog(const std::vector<SourcetableRow>& rows, QWidget* parent = nullptr);

    // The selected row's mountpoint; empty when none is selected.
    std::string Chosen() const;

    QTableWidget* Table = nullptr;

private:
    std::vector<std::string> Mountpoints;
};

} // namespace veltrano
