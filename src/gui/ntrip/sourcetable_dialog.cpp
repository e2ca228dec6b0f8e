// SourcetableDialog: the list of a caster's streams.
#include "gui/ntrip/sourcetable_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrano {

// Builds a read-only, single-selection table with one row per SourcetableRow, in the given order.
// It keeps the mountpoints in a parallel vector, so Chosen reads them by row number and not from
// the cells.
SourcetableDialog::SourcetableDialog(const std::vector<SourcetableRow>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName("SourcetableDialog");
    setWindowTitle("Sourcetable");
    resize(640, 360);
    // The row count is set up front, so every setItem below fills a cell that already exists.
    Table = new QTableWidget(static_cast<int>(rows.size()), 6, this);
    Table->setObjectName("SourcetableTable");
    Table->setHorizontalHeaderLabels(
        {"Mountpoint", "Identifier", "Format", "Position", "NMEA", "Distance"});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SourcetableRow& row = rows[static_cast<size_t>(r)];
        Mountpoints.push_back(row.Mountpoint);
        int c = 0;
        // The order of these pointers must match the header labels; c runs from 0 to 5 across the
        // six columns.
        for (const std::string* text : {&row.Mountpoint, &row.Identifier, &row.Format,
                                        &row.Position, &row.Nmea, &row.Distance})
            Table->setItem(r, c++, new QTableWidgetItem(QString::fromStdString(*text)));
    }
    Table->resizeColumnsToContents();
    // Preselecting the first row lets "Use mountpoint" work without a click. An empty table has no
    // selection, so Chosen returns an empty string.
    if (!rows.empty()) Table->selectRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Use mountpoint");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The click of a double-click selects its row, so accepting this way gives Chosen that row.
    connect(Table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    layout->addWidget(buttons);
}

// With single selection there is at most one range, and its top row is the chosen one; a row past
// the stored mountpoints gives an empty string.
std::string SourcetableDialog::Chosen() const {
    const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
    if (ranges.isEmpty()) return {};
    const int row = ranges.front().topRow();
    return row < static_cast<int>(Mountpoints.size()) ? Mountpoints[static_cast<size_t>(row)]
                                                      : std::string();
}

} // namespace veltrano
