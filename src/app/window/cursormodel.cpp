/*
 * Presents a store::Cursor as a Qt table model for a grid, with one column for each GridColumn and
 * an extra last row while the cursor inserts. Reads fetch cursor rows on demand and format them by
 * the regional settings. Edits move the cursor to the row, put it in edit and set the field's
 * value, and report failures through the failed signal. The model observes the cursor and turns
 * its Reset, Moved and RowChanged events into model resets, cursorMoved and dataChanged, so the
 * cursor must outlive it. ClearingDelegate and clearCellOnKey let Delete and Backspace empty a
 * cell by writing an invalid value, which setData stores as an empty value.
 */
#include "app/window/cursormodel.h"

#include <QAbstractItemView>
#include <QColor>
#include <QDate>
#include <QDateTimeEdit>
#include <QFont>
#include <QKeyEvent>
#include <QTime>

#include "core/regional.h"
#include "core/textform.h"

namespace window {

using core::Value;
using Kind = core::Value::Kind;

CursorModel::CursorModel(store::Cursor& cursor, std::vector<GridColumn> columns, bool readOnly, QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor), columns_(std::move(columns)), readOnly_(readOnly)
{
    // A record of the cursor's table is used only to look up each column's index and type and
    // whether it is calculated, once, before any row is read.
    const store::Record probe(cursor_.table(), cursor_.calcFields(), cursor_.regional());
    for (const GridColumn& col : columns_) {
        const int i = probe.fieldIndex(col.field); // an unknown column is a programming error: throws
        const store::ColType type = probe.fieldType(i);
        numeric_.push_back(type == store::ColType::Integer || type == store::ColType::Real
                           || type == store::ColType::AutoInc);
        // A cell is editable only when both the grid and the column allow it and the field is
        // neither calculated nor auto-incremented.
        editable_.push_back(!readOnly_ && !col.readOnly && !probe.isCalculated(i) && type != store::ColType::AutoInc);
        // The cursor's messages name the column as this grid titles it.
        if (col.title != nullptr)
            cursor_.setCaption(col.field, col.title);
    }
    // Registered here and removed in the destructor; the model holds only a reference to the
    // cursor.
    cursor_.addObserver(this);
}

CursorModel::~CursorModel() { cursor_.removeObserver(this); }

int CursorModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !cursor_.isOpen())
        return 0;
    // While inserting, the new record shows as one extra row at index recordCount, after every
    // stored row; a closed cursor has no rows.
    return cursor_.recordCount() + (cursor_.state() == store::Cursor::State::Insert ? 1 : 0);
}

int CursorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString CursorModel::displayText(int row, int column) const
{
    const GridColumn& col = columns_.at(static_cast<std::size_t>(column));
    // rowAt is reached through const_cast because this method is const; the row is fetched again
    // for each cell asked for.
    const store::Record rec = const_cast<store::Cursor&>(cursor_).rowAt(row);
    const Value& v = rec.value(col.field);
    // Rounded columns format numeric values with the locale's separator: 7.456 shows as "7.46"
    // with two decimals or "7.5" with one. Other kinds get the plain text form.
    if ((col.oneDecimal || col.twoDecimals) && (v.kind() == Kind::Real || v.kind() == Kind::Integer))
        return cursor_.regional().locale().toString(rec.asReal(col.field), 'f', col.twoDecimals ? 2 : 1);
    return QString::fromStdString(core::textForm(v, cursor_.regional()));
}

QVariant CursorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    try {
        if (role == Qt::DisplayRole)
            return displayText(index.row(), index.column());
        if (role == Qt::EditRole) {
            const GridColumn& col = columns_.at(static_cast<std::size_t>(index.column()));
            const store::Record rec = const_cast<store::Cursor&>(cursor_).rowAt(index.row());
            const Value& v = rec.value(col.field);
            // Dates and times are handed over as QDate and QTime so the view's default delegate
            // opens date or time editors, whose results setData turns back into values.
            if (v.kind() == Kind::Date)
                return core::toQDate(v.realPayload());
            if (v.kind() == Kind::Time) {
                const core::Hms t = core::decodeTime(v.realPayload());
                return QTime(t.hour, t.minute, t.second, t.msec);
            }
            return QString::fromStdString(core::textForm(v, cursor_.regional()));
        }
        // Colours come only from the marked callback, when it is set; a field without a mark keeps
        // the default colours.
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && marked) {
            const GridColumn& col = columns_.at(static_cast<std::size_t>(index.column()));
            const store::Record rec = const_cast<store::Cursor&>(cursor_).rowAt(index.row());
            if (const auto mark = marked(rec, col.field))
                return role == Qt::BackgroundRole ? QVariant(mark->background) : QVariant(mark->foreground);
            return {};
        }
        if (role == Qt::ToolTipRole) {
            // A rounded cell tells its stored value when the mouse rests on it.
            const GridColumn& col = columns_.at(static_cast<std::size_t>(index.column()));
            // An unrounded cell shows its mark's note, if any, as the tooltip; a rounded cell
            // shows its stored value unrounded.
            if (!col.twoDecimals && !col.oneDecimal) {
                if (marked)
                    if (const auto mark = marked(const_cast<store::Cursor&>(cursor_).rowAt(index.row()), col.field))
                        return mark->note;
                return {};
            }
            const store::Record rec = const_cast<store::Cursor&>(cursor_).rowAt(index.row());
            return QString::fromStdString(core::textForm(rec.value(col.field), cursor_.regional()));
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(numeric_.at(static_cast<std::size_t>(index.column()))
                                           ? Qt::AlignRight | Qt::AlignVCenter
                                           : Qt::AlignLeft | Qt::AlignVCenter);
    } catch (const std::exception&) {
        // A row that cannot be read shows as an empty cell, so no exception escapes into Qt's
        // painting.
        return {};
    }
    return {};
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& col = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(col.title != nullptr ? col.title : col.field);
    if (role == Qt::FontRole && col.boldTitle) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && editable_.at(static_cast<std::size_t>(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const GridColumn& col = columns_.at(static_cast<std::size_t>(index.column()));
    try {
        // The insert row has no record number to move to, so it is edited in place; any other row
        // first becomes the cursor's current row.
        const bool insertRow = cursor_.state() == store::Cursor::State::Insert && index.row() == cursor_.recordCount();
        if (!insertRow && index.row() != cursor_.recNo())
            cursor_.moveTo(index.row());
        cursor_.edit();
        Value v;
        // An invalid variant comes from the clearing paths below and empties the field, and so
        // does an invalid date or time. Any other value goes in as trimmed text.
        if (!value.isValid()) {
            v = Value(); // the cell emptied
        } else if (value.typeId() == QMetaType::QDate) {
            const QDate d = value.toDate();
            v = d.isValid() ? Value::date(core::fromQDate(d)) : Value();
        } else if (value.typeId() == QMetaType::QTime) {
            const QTime t = value.toTime();
            v = t.isValid() ? Value::time(core::encodeTime(t.hour(), t.minute(), t.second(), t.msec())) : Value();
        } else {
            v = Value::text(value.toString().trimmed().toStdString());
        }
        cursor_.setValue(col.field, v);
        return true;
    } catch (const std::exception& e) {
        // The cursor's message goes to whoever listens on failed, and returning false tells the
        // view the edit did not take.
        emit failed(QString::fromUtf8(e.what()));
        return false;
    }
}

void CursorModel::cursorChanged(store::Cursor&, store::CursorEvent event)
{
    switch (event) {
    case store::CursorEvent::Reset:
        // The reset drops every cached row; the row then reported is the insert row while
        // inserting.
        beginResetModel();
        endResetModel();
        emit cursorMoved(cursor_.state() == store::Cursor::State::Insert ? cursor_.recordCount() : cursor_.recNo());
        break;
    case store::CursorEvent::Moved: emit cursorMoved(cursor_.recNo()); break;
    case store::CursorEvent::RowChanged: {
        const int row = cursor_.state() == store::Cursor::State::Insert ? cursor_.recordCount() : cursor_.recNo();
        // A changed row outside the shown range emits nothing.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        break;
    }
    }
}

namespace {

bool isClearingKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only a plain Delete or Backspace counts; with a modifier the key goes its usual way.
    return (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && key->modifiers() == Qt::NoModifier;
}

} // namespace

bool ClearingDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Date and time editors cannot be emptied by typing, so these keys first mark the editor as
    // clearing and then commit and close it. The commit reaches setModelData, which writes an
    // invalid value.
    auto* editor = qobject_cast<QDateTimeEdit*>(object);
    if (editor != nullptr && isClearingKey(event)) {
        clearing_ = editor;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ClearingDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The mark is used once and reset, so a later commit from the same editor stores its date as
    // usual.
    if (editor == clearing_) {
        clearing_ = nullptr;
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool clearCellOnKey(QAbstractItemView& view, QEvent* event)
{
    // A cell in edit has its editor, which gets the keys itself: this is the view's own key.
    if (!isClearingKey(event))
        return false;
    const QModelIndex index = view.currentIndex();
    // Only an editable current cell is emptied; a true result tells the caller to consume the key.
    if (!index.isValid() || !(view.model()->flags(index) & Qt::ItemIsEditable))
        return false;
    view.model()->setData(index, QVariant(), Qt::EditRole);
    return true;
}

} // namespace window
