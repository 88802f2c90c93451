#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include "core/services.h"
#include "register/overview.h"

class QTableView;

namespace core {
class Regional;
}

namespace store {
class Database;
}

namespace window {

/// The month overview as a table: an employee a row, a day of the period a column, each cell
/// coloured (and lettered) by the day's state, the day's pairs and hours in its tooltip.
class OverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OverviewModel(const core::Regional& regional, QObject* parent = nullptr);

    /// Takes a newly read overview.
    void show(registers::Overview overview);
    const registers::Overview& overview() const { return overview_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const core::Regional& regional_;
    registers::Overview overview_;
};

/// The "Month overview" page: the legend and the table. It reads the register and the hours
/// when it is shown and after each command while it is in front (refresh); a double-click
/// on a day asks for that day on the Attendance page.
class OverviewPage : public QWidget {
    Q_OBJECT
public:
    OverviewPage(store::Database& db, const core::Regional& regional, QWidget* parent = nullptr);

    /// Reads the register and the hours as they stand.
    void refresh();
    QTableView* table() const { return table_; }
    OverviewModel* model() const { return model_; }

signals:
    void dayActivated(const core::ResultPlace& place);

private:
    store::Database& db_;
    OverviewModel* model_;
    QTableView* table_;
};

} // namespace window
