/*
 * Keeps and draws a log of result lines that can grow very long. LineStore stores each distinct
 * line's text once: a hash index finds it, large char chunks hold it, and each appended line costs
 * one 32-bit id in fixed-size id chunks. ResultLog is a hand-painted scroll area. It appends to
 * the store at once, but it only counts, paints and selects lines up to shown_, which showNewLines
 * moves forward in batches. Lines appended with a ResultPlace act as links that Enter or a
 * double-click turns into placeActivated. A copy gives the clipboard a CopiedLines object that
 * shares the store and builds its text only when asked, which is why clear replaces a shared store
 * instead of emptying it.
 */
#include "app/window/resultlog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace window {

// ---- the lines --------------------------------------------------------------------------

void LineStore::append(std::string_view line)
{
    const std::uint32_t id = intern(line);
    const std::size_t chunk = count_ / kIdsPerChunk;
    if (chunk == ids_.size())
        ids_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kIdsPerChunk));
    ids_[chunk][count_ % kIdsPerChunk] = id;
    ++count_;
}

// There is no bounds check, so index must be below size(); ResultLog's callers check it against
// shown_ first.
std::string_view LineStore::line(std::size_t index) const
{
    const Text& t = texts_[ids_[index / kIdsPerChunk][index % kIdsPerChunk]];
    return {t.data, t.size};
}

// Fresh containers are assigned so that their memory is given back, not just emptied. Setting
// chunkUsed_ to kTextChunk makes the next short text open a new chunk, since chunks_ is empty now.
void LineStore::clear()
{
    ids_ = decltype(ids_)();
    count_ = 0;
    texts_ = decltype(texts_)();
    chunks_ = decltype(chunks_)();
    chunkUsed_ = kTextChunk;
    index_ = decltype(index_)();
    longest_ = 0;
}

// longest_ holds the id plus one, so 0 means the store has no text and an empty view comes back.
std::string_view LineStore::longest() const
{
    if (longest_ == 0)
        return {};
    const Text& t = texts_[longest_ - 1];
    return {t.data, t.size};
}

QByteArray LineStore::joined(std::size_t first, std::size_t last) const
{
    last = std::min(last, count_);
    if (first >= last)
        return {};
    qsizetype total = static_cast<qsizetype>(last - first - 1);
    for (std::size_t i = first; i < last; ++i)
        total += static_cast<qsizetype>(line(i).size());
    QByteArray out(total, Qt::Uninitialized);
    char* p = out.data();
    for (std::size_t i = first; i < last; ++i) {
        const std::string_view s = line(i);
        if (i != first)
            *p++ = '\n';
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    }
    return out;
}

std::uint32_t LineStore::intern(std::string_view line)
{
    // A text's size is kept in 32 bits, so a longer line is cut to fit.
    if (line.size() > UINT32_MAX)
        line = line.substr(0, UINT32_MAX);
    // The 32-bit hash is stored with each text so that growIndex can place texts again without
    // reading them.
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(line));
    // The index is kept under half full, so probes stay short and an empty slot always ends the
    // loop below. On the first call both sizes are 0, so 0 >= 0 grows the index to 1024 slots.
    if (texts_.size() * 2 >= index_.size())
        growIndex();
    // The mask works only because growIndex keeps the size a power of two: 1024, then doubling.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = index_[slot];
        // Slots hold the id plus one, so 0 marks an empty slot; a taken slot that does not match
        // moves the probe to the next slot (linear probing).
        if (entry == 0) {
            const auto id = static_cast<std::uint32_t>(texts_.size());
            texts_.push_back({keep(line), static_cast<std::uint32_t>(line.size()), hash});
            index_[slot] = id + 1;
            // The longest text is tracked only when a new text is added; on a tie the earlier text
            // stays longest.
            if (longest_ == 0 || line.size() > texts_[longest_ - 1].size)
                longest_ = id + 1;
            return id;
        }
        const Text& t = texts_[entry - 1];
        // Hash and size are compared before memcmp, so most slots that do not match are passed
        // over without reading their text.
        if (t.hash == hash && t.size == line.size() && std::memcmp(t.data, line.data(), line.size()) == 0)
            return entry - 1;
    }
}

const char* LineStore::keep(std::string_view line)
{
    // An empty line needs no storage and points to a static empty literal.
    if (line.empty())
        return "";
    // A text longer than a quarter chunk gets its own allocation. It is inserted before the last
    // chunk, so the partly filled chunk stays last and keeps taking short texts.
    if (line.size() > kTextChunk / 4) {
        // A long text gets a chunk of its own, before the one being filled.
        auto own = std::make_unique_for_overwrite<char[]>(line.size());
        std::memcpy(own.get(), line.data(), line.size());
        const char* p = own.get();
        chunks_.insert(chunks_.end() - (chunks_.empty() ? 0 : 1), std::move(own));
        return p;
    }
    // When a text does not fit, the rest of the current chunk is left unused. Since such texts are
    // at most a quarter chunk, less than a quarter of each chunk is lost this way.
    if (chunkUsed_ + line.size() > kTextChunk) {
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(kTextChunk));
        chunkUsed_ = 0;
    }
    char* p = chunks_.back().get() + chunkUsed_;
    std::memcpy(p, line.data(), line.size());
    chunkUsed_ += line.size();
    return p;
}

void LineStore::growIndex()
{
    // The new size is double the old, or at least 1024. Texts are placed again in id order from
    // their stored hashes, and no comparisons are needed because every text is already distinct.
    std::vector<std::uint32_t> bigger(std::max<std::size_t>(1024, index_.size() * 2), 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::size_t id = 0; id < texts_.size(); ++id) {
        std::size_t slot = texts_[id].hash & mask;
        while (bigger[slot] != 0)
            slot = (slot + 1) & mask;
        bigger[slot] = static_cast<std::uint32_t>(id + 1);
    }
    index_ = std::move(bigger);
}

// ---- the clipboard's copy ---------------------------------------------------------------

namespace {

/// Lines of a log as the clipboard holds them: the text is made when it is asked for. The
/// store is shared, and a store is only appended to while shared, so the lines stay as they
/// were copied.
class CopiedLines : public QMimeData {
public:
    CopiedLines(std::shared_ptr<const LineStore> store, std::size_t first, std::size_t last)
        : store_(std::move(store)), first_(first), last_(last)
    {}

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == QLatin1String("text/plain"); }

protected:
    // The lines are joined only when the clipboard asks for them: as a QString when that type is
    // requested, otherwise as the UTF-8 bytes.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType != QLatin1String("text/plain"))
            return {};
        QByteArray text = store_->joined(first_, last_);
        if (type.id() == QMetaType::QString)
            return QString::fromUtf8(text);
        return text;
    }

private:
    std::shared_ptr<const LineStore> store_;
    std::size_t first_;
    std::size_t last_;
};

// The margin in pixels: the full amount left of the text and beside the scroll range, half of it
// above the first line.
constexpr int kMargin = 4;

} // namespace

// ---- the view ---------------------------------------------------------------------------

ResultLog::ResultLog(QWidget* parent) : QAbstractScrollArea(parent), store_(std::make_shared<LineStore>())
{
    // StrongFocus lets the log take the keys for moving, Copy and Select All.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true); // the pointing hand over a line that leads somewhere
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The vertical scroll bar counts lines, not pixels, so one step is one line and its value is
    // the first visible line.
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

void ResultLog::appendLine(std::string_view line) { store_->append(line); }

void ResultLog::appendLine(std::string_view line, const core::ResultPlace& place)
{
    // The place's line number is the store size before the append, so places_ stays sorted by
    // line, which placeOf's lower_bound relies on.
    places_.emplace_back(store_->size(), place);
    store_->append(line);
}

const core::ResultPlace* ResultLog::placeOf(int index) const
{
    // Lines not yet shown, and -1 from lineUnder, have no place.
    if (index < 0 || index >= shown_)
        return nullptr;
    const auto at = static_cast<std::size_t>(index);
    const auto it = std::lower_bound(places_.begin(), places_.end(), at,
                                     [](const auto& p, std::size_t line) { return p.first < line; });
    return it != places_.end() && it->first == at ? &it->second : nullptr;
}

void ResultLog::showNewLines()
{
    // shown_ is an int, so the shown count stops at INT_MAX even if the store holds more.
    const int now = static_cast<int>(std::min<std::size_t>(store_->size(), INT_MAX));
    if (now == shown_)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Whether the view is at the bottom is read before the range grows. A view at the end follows
    // the new lines; one scrolled up stays where it is.
    const bool atEnd = bar->value() >= bar->maximum();
    shown_ = now;
    // The longest text in the whole store sets the horizontal scroll range.
    textWidth_ = fontMetrics().horizontalAdvance(QString::fromUtf8(store_->longest()));
    updateScrollBars();
    if (atEnd)
        bar->setValue(bar->maximum());
    viewport()->update();
}

QString ResultLog::line(int index) const
{
    if (index < 0 || index >= shown_)
        return {};
    const std::string_view s = store_->line(static_cast<std::size_t>(index));
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The result is half-open. For example, anchor 7 and cursor 3 give {3, 8}; no anchor gives {0, 0},
// which joined turns into empty text.
std::pair<std::size_t, std::size_t> ResultLog::selection() const
{
    if (anchor_ < 0)
        return {0, 0};
    const int lo = std::min(anchor_, cursor_);
    const int hi = std::max(anchor_, cursor_);
    return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi) + 1};
}

QString ResultLog::selectedText() const
{
    const auto [first, last] = selection();
    return QString::fromUtf8(store_->joined(first, last));
}

int ResultLog::firstVisibleLine() const { return verticalScrollBar()->value(); }

void ResultLog::clear()
{
    // A copy on the clipboard keeps the old lines; this log starts a store of its own.
    if (store_.use_count() > 1)
        store_ = std::make_shared<LineStore>();
    else
        store_->clear();
    places_.clear();
    // shrink_to_fit gives back the memory of a long list of places.
    places_.shrink_to_fit();
    shown_ = 0;
    anchor_ = cursor_ = -1;
    textWidth_ = 0;
    updateScrollBars();
    viewport()->update();
}

void ResultLog::selectAll()
{
    if (shown_ == 0)
        return;
    anchor_ = 0;
    cursor_ = shown_ - 1;
    viewport()->update();
}

void ResultLog::copy()
{
    if (!hasSelection())
        return;
    const auto [first, last] = selection();
    QGuiApplication::clipboard()->setMimeData(new CopiedLines(store_, first, last));
}

// At least 1, because linesInSight and lineAt divide by it.
int ResultLog::lineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

// For example, a 204-pixel viewport with 20-pixel lines gives (204 − 4) / 20 = 10 lines; it is
// never less than 1.
int ResultLog::linesInSight() const { return std::max(1, (viewport()->height() - kMargin) / lineHeight()); }

int ResultLog::lineUnder(int y) const
{
    // Unlike lineAt, this gives -1 for the empty space below the last line, so hovering or
    // double-clicking there hits nothing.
    if (shown_ == 0 || y >= kMargin / 2 + (shown_ - firstVisibleLine()) * lineHeight())
        return -1;
    return lineAt(y);
}

int ResultLog::lineAt(int y) const
{
    // Integer division truncates toward zero, so y just above the top margin would give row 0. The
    // explicit check maps it to the line before the first visible one instead. The result is then
    // clamped to the shown lines.
    const int row = (y - kMargin / 2) / lineHeight();
    return std::clamp(firstVisibleLine() + (y < kMargin / 2 ? -1 : row), 0, std::max(0, shown_ - 1));
}

void ResultLog::updateScrollBars()
{
    const int sight = linesInSight();
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(sight);
    // For example, 100 shown lines with 10 in sight give a range of 0 to 90, so the last page is
    // full.
    v->setRange(0, std::max(0, shown_ - sight));
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 4));
    // The horizontal range is in pixels and covers the longest text plus the margin on both sides.
    h->setRange(0, std::max(0, textWidth_ + 2 * kMargin - viewport()->width()));
}

void ResultLog::ensureVisible(int line)
{
    QScrollBar* v = verticalScrollBar();
    // The view scrolls only as far as needed: the line goes to the top when above the view, to the
    // bottom when below it.
    if (line < v->value())
        v->setValue(line);
    else if (line >= v->value() + linesInSight())
        v->setValue(line - linesInSight() + 1);
}

void ResultLog::moveCursorTo(int line, bool extend)
{
    if (shown_ == 0)
        return;
    // The anchor moves with the cursor unless the selection is being extended and an anchor
    // already exists.
    cursor_ = std::clamp(line, 0, shown_ - 1);
    if (!extend || anchor_ < 0)
        anchor_ = cursor_;
    ensureVisible(cursor_);
    viewport()->update();
}

bool ResultLog::event(QEvent* e)
{
    // Copy and Select All belong to the log while it has the focus, not to a shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override delivers the key to keyPressEvent instead of letting a window
        // shortcut take it.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void ResultLog::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = lineHeight();
    const int first = firstVisibleLine();
    // One extra line is painted so that a partly visible line at the bottom is drawn too.
    const int last = std::min(shown_, first + linesInSight() + 1);
    const auto [selFirst, selLast] = selection();
    // The text moves left by the horizontal scroll position.
    const int x = kMargin - horizontalScrollBar()->value();
    const int ascent = fontMetrics().ascent();
    const QPalette& pal = palette();
    for (int i = first; i < last; ++i) {
        const int top = kMargin / 2 + (i - first) * h;
        const bool selected = static_cast<std::size_t>(i) >= selFirst && static_cast<std::size_t>(i) < selLast;
        if (selected) {
            p.fillRect(QRect(0, top, viewport()->width(), h), pal.brush(QPalette::Highlight));
            p.setPen(pal.color(QPalette::HighlightedText));
        } else {
            // Lines that have a place are drawn in the palette's link colour.
            p.setPen(pal.color(placeOf(i) != nullptr ? QPalette::Link : QPalette::Text));
        }
        p.drawText(x, top + ascent, line(i));
    }
}

void ResultLog::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void ResultLog::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // A new font changes the pixel width of the longest line, so the horizontal range is
        // measured again.
        textWidth_ = fontMetrics().horizontalAdvance(QString::fromUtf8(store_->longest()));
        updateScrollBars();
    }
}

void ResultLog::keyPressEvent(QKeyEvent* e)
{
    if (e == QKeySequence::Copy) {
        copy();
        return;
    }
    if (e == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    // With no cursor yet, the first Up or Down puts the cursor on the first visible line without
    // moving it.
    const int at = cursor_ < 0 ? firstVisibleLine() : cursor_;
    switch (e->key()) {
    case Qt::Key_Up: moveCursorTo(cursor_ < 0 ? at : at - 1, extend); return;
    case Qt::Key_Down: moveCursorTo(cursor_ < 0 ? at : at + 1, extend); return;
    case Qt::Key_PageUp: moveCursorTo(at - linesInSight(), extend); return;
    case Qt::Key_PageDown: moveCursorTo(at + linesInSight(), extend); return;
    case Qt::Key_Home: moveCursorTo(0, extend); return;
    case Qt::Key_End: moveCursorTo(shown_ - 1, extend); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const core::ResultPlace* place = placeOf(cursor_))
            emit placeActivated(*place);
        return;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
}

void ResultLog::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || shown_ == 0) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    // A left click moves the cursor; with Shift it extends the selection from the anchor.
    moveCursorTo(lineAt(e->position().toPoint().y()), e->modifiers() & Qt::ShiftModifier);
}

void ResultLog::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        // With no button held, only the pointer shape changes: a pointing hand over a line that
        // has a place.
        const bool overPlace = placeOf(lineUnder(e->position().toPoint().y())) != nullptr;
        viewport()->setCursor(overPlace ? Qt::PointingHandCursor : Qt::IBeamCursor);
        return;
    }
    // A drag selects only after a press has set an anchor.
    if (anchor_ < 0)
        return;
    const int y = e->position().toPoint().y();
    // Dragging past the top or the bottom scrolls a line at a time.
    const int line = y < 0                       ? firstVisibleLine() - 1
                     : y >= viewport()->height() ? firstVisibleLine() + linesInSight()
                                                 : lineAt(y);
    moveCursorTo(line, true);
}

void ResultLog::mouseReleaseEvent(QMouseEvent* e)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the system has a selection clipboard, releasing the button after selecting puts the
    // selected lines there, shared as with Copy.
    if (e->button() == Qt::LeftButton && hasSelection() && clipboard->supportsSelection()) {
        const auto [first, last] = selection();
        clipboard->setMimeData(new CopiedLines(store_, first, last), QClipboard::Selection);
    }
}

void ResultLog::mouseDoubleClickEvent(QMouseEvent* e)
{
    const int at = lineUnder(e->position().toPoint().y());
    // lineUnder keeps a double-click below the last line from selecting or opening anything.
    if (e->button() != Qt::LeftButton || at < 0)
        return;
    moveCursorTo(at, false);
    if (const core::ResultPlace* place = placeOf(at))
        emit placeActivated(*place);
}

void ResultLog::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("Copy"), this, &ResultLog::copy);
    // The shortcuts are shown in the menu only; the keys themselves go through keyPressEvent.
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction* all = menu.addAction(tr("Select All"), this, &ResultLog::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(shown_ > 0);
    menu.exec(e->globalPos());
}

} // namespace window
