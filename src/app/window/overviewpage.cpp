/*
 * Shows the month overview as a Qt table, with one row per employee and one column per date of the
 * period. OverviewModel holds one registers::Overview; each cell is an optional day drawn as a
 * state letter on the state's colour. OverviewPage builds a legend from the same letters and
 * colours, places a fixed-size table over the model, and turns a double-click on a cell that has a
 * day into dayActivated with the employee number and date. refresh reads the overview from the
 * database and passes it to show, which resets the whole model so the view asks for everything
 * again. The model keeps a reference to the Regional, which must outlive it.
 */
#include "app/window/overviewpage.h"

#include <array>

#include <QColor>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datetime.h"
#include "core/regional.h"

namespace window {

namespace {

QColor colourOf(registers::DayState state)
{
    // stateColour packs red, green and blue as 0xRRGGBB. For example, 0x336699 gives red 0x33,
    // green 0x66 and blue 0x99.
    const std::uint32_t rgb = registers::stateColour(state);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

OverviewModel::OverviewModel(const core::Regional& regional, QObject* parent)
    : QAbstractTableModel(parent), regional_(regional)
{}

void OverviewModel::show(registers::Overview overview)
{
    // The reset brackets the swap, so attached views drop their indexes into the old overview
    // before its vectors change.
    beginResetModel();
    overview_ = std::move(overview);
    endResetModel();
}

int OverviewModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no children, as a table model requires.
    return parent.isValid() ? 0 : static_cast<int>(overview_.rows.size());
}

int OverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(overview_.dates.size());
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Each row's days must be as long as dates, because columnCount counts dates while at() here
    // throws on a shorter row.
    const auto& row = overview_.rows.at(static_cast<std::size_t>(index.row()));
    const auto& day = row.days.at(static_cast<std::size_t>(index.column()));
    // A date on which the employee has no register day shows nothing, and only its tooltip says
    // so.
    if (!day)
        return role == Qt::ToolTipRole ? QVariant(QString("No register day")) : QVariant();
    switch (role) {
    case Qt::DisplayRole: return QString(QChar(registers::stateLetter(day->state)));
    case Qt::BackgroundRole: return colourOf(day->state);
    case Qt::ForegroundRole: return QColor(60, 60, 60);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignCenter);
    case Qt::ToolTipRole:
        // The tooltip gives the employee's name on the first line, then describeDay's text for the
        // column's date, formatted by the Regional.
        return QString::fromStdString(
            row.name + "\n"
            + registers::describeDay(*day, overview_.dates[static_cast<std::size_t>(index.column())], regional_));
    default: return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Roles other than display and tooltip fall back to the base class; vertical headers show the
    // employee number, a space, then the name.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) {
        if (section < 0 || static_cast<std::size_t>(section) >= overview_.rows.size())
            return {};
        const auto& r = overview_.rows[static_cast<std::size_t>(section)];
        return QString("%1 %2").arg(r.no).arg(QString::fromStdString(r.name));
    }
    // Sections outside the dates give an empty header instead of throwing.
    if (section < 0 || static_cast<std::size_t>(section) >= overview_.dates.size())
        return {};
    const QDate d = core::toQDate(overview_.dates[static_cast<std::size_t>(section)]);
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(regional_.formatFileDate(overview_.dates[static_cast<std::size_t>(section)]));
    // The day of the month over its weekday, in the register's English (the DOW column).
    static const std::array<const char*, 7> kWeekdays{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the −1. For example, a Wednesday the
    // 17th shows "17" over "We".
    return QString("%1\n%2").arg(d.day()).arg(kWeekdays.at(static_cast<std::size_t>(d.dayOfWeek() - 1)));
}

OverviewPage::OverviewPage(store::Database& db, const core::Regional& regional, QWidget* parent)
    : QWidget(parent), db_(db), model_(new OverviewModel(regional, this)), table_(new QTableView(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* legend = new QHBoxLayout;
    legend->addWidget(new QLabel("Each day of the period:", this));
    using S = registers::DayState;
    // The legend takes its letters and colours from the same stateLetter and colourOf as the
    // cells, so legend and table always match.
    for (S s : {S::Worked, S::Overtime, S::Incomplete, S::Absent, S::Holiday, S::Typed, S::Off}) {
        auto* key = new QLabel(QString(QChar(registers::stateLetter(s))), this);
        key->setAlignment(Qt::AlignCenter);
        key->setFixedSize(22, 18);
        // name() gives the colour as #rrggbb for the style sheet.
        key->setStyleSheet(QString("background: %1; border: 1px solid #999;").arg(colourOf(s).name()));
        legend->addWidget(key);
        legend->addWidget(new QLabel(registers::stateWords(s), this));
        legend->addSpacing(8);
    }
    legend->addStretch();
    layout->addLayout(legend);
    layout->addWidget(new QLabel("Rest the mouse on a day for its pairs and hours; double-click it to open it on the "
                                 "Attendance page.",
                                 this));
    table_->setModel(model_);
    table_->setObjectName("MonthOverview");
    // The table is read-only with one cell selectable. Fixed 26 by 20 pixel cells keep a whole
    // period of days narrow.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setDefaultSectionSize(26);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(20);
    // Stretch factor 1 gives the table all the spare height under the legend and hint.
    layout->addWidget(table_, 1);
    // The double-click checks the index and that the cell has a day, because an empty cell has no
    // day to open. It then emits the row's employee number with the column's date.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const registers::Overview& o = model_->overview();
        if (!index.isValid())
            return;
        const auto& row = o.rows.at(static_cast<std::size_t>(index.row()));
        if (!row.days.at(static_cast<std::size_t>(index.column())))
            return;
        emit dayActivated(core::ResultPlace::ofDay(row.no, o.dates.at(static_cast<std::size_t>(index.column()))));
    });
}

// Each refresh reads everything again and replaces the model's overview as a whole.
void OverviewPage::refresh() { model_->show(registers::readOverview(db_)); }

} // namespace window
