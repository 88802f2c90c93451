#include "printing/printing.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include "core/counted.h"
#include "core/error.h"
#include "core/regional.h"
#include "core/services.h"
#include "core/textfile.h"
#include "printing/pdf.h"
#include "register/overview.h"

namespace printing {

namespace {

// Everything is laid out in points: the writer works at 72 dots per inch.
constexpr int kDpi = 72;
constexpr double kMargin = 28;
constexpr double kRow = 12;
constexpr double kFooter = 22;

QString q(const std::string& s) { return QString::fromStdString(s); }

/// The pages: A4 in the orientation, without margins.
QPageLayout a4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0));
}

/// The page's size in points, as the writer has it: the one measure of the layout's counting
/// pass (without a document) and of the document itself.
QSizeF pageSize(QPageLayout::Orientation orientation) { return a4(orientation).fullRectPoints().size(); }

/// The device the text is measured and laid out on: 72 dots per inch, so that a point is a
/// unit of the page.
QImage measuringDevice()
{
    QImage image(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(kDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

/// A font of the page: its own outlines' measures, not the screen's hinted ones.
QFont pageFont(double points, bool bold)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

/// A PDF file with pages of points, its fonts, and the common head and foot of every page.
class Document {
public:
    Document(const std::filesystem::path& file, QPageLayout::Orientation orientation)
        : out_(file),
          device_(measuringDevice()),
          size_(pageSize(orientation)),
          pdf_(out_, size_.width(), size_.height(),
               orientation == QPageLayout::Landscape ? "Timesheets" : "Period Report"),
          small_(pageFont(6.5, false)),
          normal_(pageFont(8, false)),
          bold_(pageFont(8, true)),
          title_(pageFont(13, true)),
          tableBold_(pageFont(7, true))
    {}

    /// Completes the PDF and puts it in the file's place; a document destroyed before (an
    /// error on the way) leaves the old file as it was and no temporary file.
    void end()
    {
        pdf_.finish();
        out_.commit();
    }

    void newPage()
    {
        pdf_.newPage();
        y_ = kMargin;
    }

    /// Text in a box, cut with "..." where it would not fit, centred in the row's height.
    /// Ten thousand sheets repeat the same few thousand texts (times, hours, weekdays, titles):
    /// each is shaped into glyphs and made into what the page writes once per font and width,
    /// and then only placed.
    void text(double x, double w, const std::string& s, const QFont& font, Qt::Alignment align = Qt::AlignLeft)
    {
        const Shaped& shaped = shape(font, w, s);
        double left = x;
        if (align & Qt::AlignRight)
            left = x + w - shaped.advance;
        else if (align & Qt::AlignHCenter)
            left = x + (w - shaped.advance) / 2;
        const QPointF at(left, y_ + (kRow - shaped.height) / 2);
        for (const PdfWriter::Run& run : shaped.runs)
            pdf_.draw(run, at);
    }
    void text(double x, double w, const QString& s, const QFont& font, Qt::Alignment align = Qt::AlignLeft)
    {
        text(x, w, s.toStdString(), font, align);
    }

    void rule(double x0, double x1, double at) { pdf_.line(QPointF(x0, at), QPointF(x1, at)); }
    /// A box filled with a colour (0xRRGGBB), from the row's top.
    void box(double x, double w, double h, std::uint32_t rgb) { pdf_.fill(x, y_, w, h, rgb); }

    /// Makes the table's type (cells and titles) smaller by the factor.
    void shrinkTable(double factor)
    {
        small_.setPointSizeF(small_.pointSizeF() * factor);
        tableBold_.setPointSizeF(tableBold_.pointSizeF() * factor);
        shaped_.clear();
    }
    const QFont& tableBold() const { return tableBold_; }

    double width() const { return size_.width(); }
    double height() const { return size_.height(); }
    double left() const { return kMargin; }
    double right() const { return size_.width() - kMargin; }
    /// The lowest y a row may start at above the foot.
    double bottom() const { return size_.height() - kMargin - kFooter; }
    double& y() { return y_; }
    const QFont& small() const { return small_; }
    const QFont& normal() const { return normal_; }
    const QFont& bold() const { return bold_; }
    const QFont& title() const { return title_; }
    /// What the text is measured on.
    QPaintDevice* device() { return &device_; }

private:
    /// A text as glyphs placed from its box's top left, its width and its line's height.
    struct Shaped {
        std::vector<PdfWriter::Run> runs;
        double advance = 0;
        double height = 0;
    };

    const Shaped& shape(const QFont& font, double w, const std::string& s)
    {
        std::unordered_map<std::string, Shaped>& texts = shaped_[{&font, w}];
        const auto it = texts.find(s);
        if (it != texts.end())
            return it->second;
        const QString shown = QFontMetricsF(font, &device_).elidedText(q(s), Qt::ElideRight, w);
        QTextLayout layout(shown, font, &device_);
        QTextOption option;
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        Shaped out;
        if (line.isValid()) {
            for (const QGlyphRun& run : layout.glyphRuns()) {
                pdf_.noteText(run.rawFont(), shown);
                out.runs.push_back(pdf_.prepare(run.rawFont(), run.glyphIndexes(), run.positions()));
            }
            out.advance = line.naturalTextWidth();
            out.height = line.height();
        }
        return texts.emplace(s, std::move(out)).first->second;
    }

    core::SaveFile out_; ///< before the writer: it outlives the writer's last words
    QImage device_;
    QSizeF size_;
    PdfWriter pdf_;
    double y_ = 0;
    QFont small_;
    QFont normal_;
    QFont bold_;
    QFont title_;
    QFont tableBold_;
    std::map<std::pair<const QFont*, double>, std::unordered_map<std::string, Shaped>> shaped_;
};

/// The foot of every page: "Printed DATE TIME" and "Page N of M". The pages are counted in a
/// first run of the layout that draws nothing, so the number of pages is known beforehand.
void foot(Document& d, int page, int pages, const std::string& printed)
{
    const double keep = d.y();
    d.y() = d.height() - kMargin - kRow;
    d.rule(d.left(), d.right(), d.y() - 2);
    d.text(d.left(), 300, q("Printed " + printed), d.small());
    d.text(d.right() - 200, 200, QString("Page %1 of %2").arg(page).arg(pages), d.small(), Qt::AlignRight);
    d.y() = keep;
}

// ---- timesheets ---------------------------------------------------------------------------

/// The columns of a timesheet's table: title and width in points (landscape A4 holds 786).
struct Column {
    const char* title;
    double width;
    Qt::Alignment align;
};

const std::vector<Column>& sheetColumns()
{
    static const std::vector<Column> cols = [] {
        std::vector<Column> c{{"Date", 50, Qt::AlignLeft},
                              {"Day", 44, Qt::AlignLeft},
                              {"Slot", 20, Qt::AlignRight},
                              {"From", 37, Qt::AlignRight},
                              {"To", 37, Qt::AlignRight}};
        static const std::array<const char*, 10> pairs{"In1",  "Out1", "In2",  "Out2", "In3",
                                                       "Out3", "In4",  "Out4", "In5",  "Out5"};
        for (const char* p : pairs)
            c.push_back({p, 37, Qt::AlignRight});
        for (const char* h : {"NHrs", "HrsIN", "NT", "OT1", "OT2", "HT"})
            c.push_back({h, 33, Qt::AlignRight});
        c.push_back({"Hol", 20, Qt::AlignCenter});
        return c;
    }();
    return cols;
}

/// The columns as wide as their widest text ("12:15:29 PM*" on an American desk, "12:15:29"
/// on a German one); where they would not fit the page, the table's type is made smaller.
std::vector<Column> fittedColumns(Document& d, const std::vector<Sheet>& sheets, const core::Regional& regional)
{
    std::vector<Column> cols = sheetColumns();
    const QFontMetricsF cell(d.small(), d.device());
    const QFontMetricsF head(d.tableBold(), d.device());
    std::vector<double> need(cols.size(), 0);
    for (std::size_t i = 0; i < cols.size(); ++i)
        need[i] = head.horizontalAdvance(cols[i].title) + 8;
    // The same texts come back on every sheet: each measured once per type.
    std::unordered_map<std::string, double> cellWidths;
    std::unordered_map<std::string, double> headWidths;
    auto widen = [&](const std::vector<std::string>& cells, const QFontMetricsF& m,
                     std::unordered_map<std::string, double>& measured) {
        for (std::size_t i = 0; i < cells.size() && i < need.size(); ++i) {
            auto [it, fresh] = measured.try_emplace(cells[i], 0.0);
            if (fresh)
                it->second = m.horizontalAdvance(q(cells[i]));
            need[i] = std::max(need[i], it->second + 8);
        }
    };
    for (const Sheet& s : sheets) {
        for (const Day& day : s.days)
            widen(cellsOf(day, regional), cell, cellWidths);
        widen(totalsCells(s, regional), head, headWidths);
    }
    need[1] = std::min(need[1], 60.0); // a weekday is never longer, but the register's text may be
    double total = 0;
    for (double w : need)
        total += w;
    const double room = d.right() - d.left();
    const double scale = total > room ? room / total : 1.0;
    if (scale < 1.0)
        d.shrinkTable(scale);
    for (std::size_t i = 0; i < cols.size(); ++i)
        cols[i].width = need[i] * scale;
    return cols;
}

/// Lays out (and with `draw`, paints) every timesheet; returns the pages used.
/// `done(n)` is told after the n-th sheet is drawn (a long run shows its progress).
int layoutSheets(Document* d, const std::vector<Sheet>& sheets, const Period& period, const PrintContext& c,
                 const core::Regional& regional, int totalPages, const std::function<void(int)>& done = {})
{
    // Without a document the layout only counts: every measure below is fixed in points.
    const double top = kMargin;
    const double bottom = pageSize(QPageLayout::Landscape).height() - kMargin - kFooter;
    int pages = 0;
    double y = top;
    const std::vector<Column> cols = d != nullptr ? fittedColumns(*d, sheets, regional) : sheetColumns();
    const std::string printed = printedText(c, regional);

    auto page = [&] {
        ++pages;
        y = top;
        if (d == nullptr)
            return;
        d->newPage();
        foot(*d, pages, totalPages, printed);
    };
    auto row = [&](const std::vector<std::string>& cells, const QFont* font) {
        if (d != nullptr) {
            d->y() = y;
            double x = d->left();
            for (std::size_t i = 0; i < cols.size() && i < cells.size(); ++i) {
                d->text(x + 1, cols[i].width - 2, cells[i], *font, cols[i].align);
                x += cols[i].width;
            }
        }
        y += kRow;
    };
    auto tableHead = [&] {
        std::vector<std::string> t;
        for (const Column& col : cols)
            t.push_back(col.title);
        row(t, d != nullptr ? &d->tableBold() : nullptr);
        if (d != nullptr)
            d->rule(d->left(), d->right(), y - 1);
    };
    auto line = [&](const QString& s, const QFont* font, double height = kRow) {
        if (d != nullptr) {
            d->y() = y;
            d->text(d->left(), d->right() - d->left(), s, *font);
        }
        y += height;
    };

    if (sheets.empty()) {
        page();
        line("TIMESHEETS", d != nullptr ? &d->title() : nullptr, 20);
        line("No employee is on the register.", d != nullptr ? &d->normal() : nullptr);
        return pages;
    }
    for (const Sheet& s : sheets) {
        page();
        auto heading = [&](bool continued) {
            line(QString("TIMESHEET%1").arg(continued ? " (continued)" : ""), d != nullptr ? &d->title() : nullptr, 20);
            line(q("No " + std::to_string(s.e.no) + "   " + s.e.name), d != nullptr ? &d->bold() : nullptr);
            if (continued)
                return;
            line(q("MobileNo " + s.e.mobile + "   PayrollNo " + s.e.payroll + "   "
                   + (s.e.rules.flexiTime ? "Flexitime" : "Fixed time")),
                 d != nullptr ? &d->normal() : nullptr);
            line(q("Pay period " + c.periodNumber + ": " + period.from + " to " + period.to),
                 d != nullptr ? &d->normal() : nullptr, kRow + 6);
        };
        heading(false);
        tableHead();
        // The totals, their notes, the footnote and the signatures stay together, and with
        // the sheet's last day: they never stand alone on a page of their own.
        const std::vector<std::string> notes = totalsNotes(s, regional);
        const double closing =
            kRow * 2 + static_cast<double>(notes.size()) * kRow + (s.anyTyped ? kRow : 0) + 3 * kRow + 8;
        if (s.days.empty())
            line("No register days in this period.", d != nullptr ? &d->normal() : nullptr);
        int daysOnPage = 0;
        for (std::size_t k = 0; k < s.days.size(); ++k) {
            const bool last = k + 1 == s.days.size();
            if (y + kRow > bottom || (last && daysOnPage > 0 && y + kRow + closing > bottom)) {
                page();
                heading(true);
                tableHead();
                daysOnPage = 0;
            }
            // The count of pages needs no words.
            row(d != nullptr ? cellsOf(s.days[k], regional) : std::vector<std::string>(),
                d != nullptr ? &d->small() : nullptr);
            ++daysOnPage;
        }
        if (y + closing > bottom) {
            page();
            heading(true);
        }
        if (d != nullptr)
            d->rule(d->left(), d->right(), y + 1);
        row(d != nullptr ? totalsCells(s, regional) : std::vector<std::string>(),
            d != nullptr ? &d->tableBold() : nullptr);
        for (const std::string& note : notes)
            line(q(note), d != nullptr ? &d->small() : nullptr);
        y += kRow;
        if (s.anyTyped)
            line("* typed into the register by hand, not clocked", d != nullptr ? &d->small() : nullptr);
        y += 8;
        line("Employee's signature: ______________________________      Date: ______________",
             d != nullptr ? &d->normal() : nullptr, kRow * 1.5);
        line("Supervisor's signature: ____________________________      Date: ______________",
             d != nullptr ? &d->normal() : nullptr, kRow * 1.5);
        if (d != nullptr && done)
            done(static_cast<int>(&s - sheets.data()) + 1);
    }
    return pages;
}

// ---- period report ------------------------------------------------------------------------

int layoutReport(Document* d, const std::vector<ReportLine>& lines, const registers::Overview& overview,
                 const Period& period, const PrintContext& c, const core::Regional& regional, int totalPages)
{
    const double top = kMargin;
    const double bottom = pageSize(QPageLayout::Portrait).height() - kMargin - kFooter;
    const std::array<Column, 7> cols{Column{"No", 40, Qt::AlignRight},       Column{"Name", 200, Qt::AlignLeft},
                                     Column{"PayrollNo", 90, Qt::AlignLeft}, Column{"NT", 50, Qt::AlignRight},
                                     Column{"OT1", 50, Qt::AlignRight},      Column{"OT2", 50, Qt::AlignRight},
                                     Column{"HT", 50, Qt::AlignRight}};
    const std::string printed = printedText(c, regional);
    int pages = 0;
    double y = top;
    auto row = [&](const std::array<std::string, 7>& cells, const QFont* font) {
        if (d != nullptr) {
            d->y() = y;
            double x = d->left();
            for (std::size_t i = 0; i < cols.size(); ++i) {
                d->text(x + 1, cols[i].width - 6, cells[i], *font, cols[i].align);
                x += cols[i].width;
            }
        }
        y += kRow;
    };
    // A new page with its foot, its title and the pay period under it.
    auto pageHead = [&](const std::string& title) {
        ++pages;
        y = top;
        if (d != nullptr) {
            d->newPage();
            foot(*d, pages, totalPages, printed);
            d->y() = y;
            d->text(d->left(), 500, title, d->title());
        }
        y += 20;
        if (d != nullptr) {
            d->y() = y;
            d->text(d->left(), 500, q("Pay period " + c.periodNumber + ": " + period.from + " to " + period.to),
                    d->normal());
        }
        y += kRow;
    };
    auto page = [&] {
        pageHead(pages == 0 ? "PERIOD REPORT" : "PERIOD REPORT (continued)");
        y += 6;
        std::array<std::string, 7> head;
        for (std::size_t i = 0; i < cols.size(); ++i)
            head[i] = cols[i].title;
        row(head, d != nullptr ? &d->bold() : nullptr);
        if (d != nullptr)
            d->rule(d->left(), d->right(), y - 1);
    };
    auto shown = [&](const std::optional<double>& v) { return storedText(v, regional); };
    page();
    std::array<std::int64_t, 4> grand{};
    for (const ReportLine& l : lines) {
        if (y + kRow > bottom)
            page();
        row({std::to_string(l.no), l.name, l.payroll, shown(l.totals[0]), shown(l.totals[1]), shown(l.totals[2]),
             shown(l.totals[3])},
            d != nullptr ? &d->normal() : nullptr);
        for (std::size_t i = 0; i < 4; ++i)
            if (l.totals[i])
                grand[i] += registers::hoursToMs(*l.totals[i]).value_or(0);
    }
    if (y + 2 * kRow > bottom)
        page();
    if (d != nullptr)
        d->rule(d->left(), d->right(), y + 1);
    row({"", "Grand totals (" + core::counted(static_cast<std::int64_t>(lines.size()), "employee", "employees") + ")",
         "", hoursText(grand[0], regional), hoursText(grand[1], regional), hoursText(grand[2], regional),
         hoursText(grand[3], regional)},
        d != nullptr ? &d->bold() : nullptr);
    // The month at a glance after the totals: an employee a row, a day a column, each day in
    // its state's colour and with its letter, so that a copy in black and white still reads.
    if (!overview.rows.empty() && !overview.dates.empty()) {
        const double nameWidth = 130;
        const double dayWidth = std::min(14.0, (pageSize(QPageLayout::Portrait).width() - 2 * kMargin - nameWidth)
                                                   / static_cast<double>(overview.dates.size()));
        const auto overviewPage = [&](bool continued) {
            pageHead(continued ? "MONTH OVERVIEW (continued)" : "MONTH OVERVIEW");
            // The legend: each state's colour, letter and words.
            if (d != nullptr) {
                d->y() = y;
                double x = d->left();
                using S = registers::DayState;
                for (S s : {S::Worked, S::Overtime, S::Incomplete, S::Absent, S::Holiday, S::Typed, S::Off}) {
                    d->box(x, 10, kRow - 2, registers::stateColour(s));
                    d->text(x, 10, std::string(1, registers::stateLetter(s)), d->small(), Qt::AlignHCenter);
                    const std::string words = registers::stateWords(s);
                    const double w = QFontMetricsF(d->small(), d->device()).horizontalAdvance(q(words)) + 2;
                    d->text(x + 12, w, words, d->small());
                    x += 12 + w + 8;
                }
            }
            y += kRow + 4;
            // The days of the month over their columns.
            if (d != nullptr) {
                d->y() = y;
                for (std::size_t i = 0; i < overview.dates.size(); ++i)
                    d->text(d->left() + nameWidth + static_cast<double>(i) * dayWidth, dayWidth,
                            std::to_string(core::toQDate(overview.dates[i]).day()), d->small(), Qt::AlignHCenter);
                d->rule(d->left(), d->left() + nameWidth + static_cast<double>(overview.dates.size()) * dayWidth,
                        y + kRow);
            }
            y += kRow + 2;
        };
        overviewPage(false);
        for (const registers::Overview::Row& r : overview.rows) {
            if (y + kRow > bottom)
                overviewPage(true);
            if (d != nullptr) {
                d->y() = y;
                d->text(d->left(), nameWidth - 4, std::to_string(r.no) + " " + r.name, d->small());
                for (std::size_t i = 0; i < r.days.size(); ++i) {
                    if (!r.days[i])
                        continue;
                    const double x = d->left() + nameWidth + static_cast<double>(i) * dayWidth;
                    d->box(x + 0.5, dayWidth - 1, kRow - 1, registers::stateColour(r.days[i]->state));
                    d->text(x, dayWidth, std::string(1, registers::stateLetter(r.days[i]->state)), d->small(),
                            Qt::AlignHCenter);
                }
            }
            y += kRow;
        }
    }
    return pages;
}

} // namespace

std::optional<Printed> printTimesheets(store::Database& db, core::WindowServices& ui, const core::Regional& regional,
                                       const PrintContext& context)
{
    const auto file = ui.saveFile(core::WindowServices::SaveDialog::Timesheets);
    if (!file)
        return std::nullopt;
    // Thousands of sheets take a while: the bar follows them and the window stays painted.
    core::startProgress(ui, "Printing timesheets...", 0);
    const std::vector<Sheet> sheets = readSheets(db, regional);
    const Period period = periodOf(db, regional);
    const int pages = layoutSheets(nullptr, sheets, period, context, regional, 0);
    ui.setProgressRange(0, static_cast<int>(sheets.size()), 1);
    {
        Document d(*file, QPageLayout::Landscape);
        layoutSheets(&d, sheets, period, context, regional, pages, [&ui](int drawn) {
            ui.setProgressPosition(drawn);
            ui.repaint();
        });
        d.end();
    }
    const int n = static_cast<int>(sheets.size());
    ui.appendResult(file->filename().string() + ": " + core::counted(n, "timesheet", "timesheets") + " on "
                    + core::counted(pages, "page", "pages") + " written");
    const auto stale = std::count_if(sheets.begin(), sheets.end(),
                                     [](const Sheet& s) { return totalsOf(s) == TotalsAre::NotTheDays; });
    if (stale > 0) {
        ui.appendResult(core::counted(stale, "timesheet shows", "timesheets show")
                        + " totals that are not the sum of the days: run \"Summarise\" and print again.");
        ui.showPage("Result");
    }
    return Printed{*file, n, pages};
}

std::optional<Printed> printPeriodReport(store::Database& db, core::WindowServices& ui, const core::Regional& regional,
                                         const PrintContext& context)
{
    const auto file = ui.saveFile(core::WindowServices::SaveDialog::PeriodReport);
    if (!file)
        return std::nullopt;
    const std::vector<ReportLine> lines = readReport(db);
    const registers::Overview overview = registers::readOverview(db);
    const Period period = periodOf(db, regional);
    const int pages = layoutReport(nullptr, lines, overview, period, context, regional, 0);
    {
        Document d(*file, QPageLayout::Portrait);
        layoutReport(&d, lines, overview, period, context, regional, pages);
        d.end();
    }
    const int n = static_cast<int>(lines.size());
    ui.appendResult(file->filename().string() + ": " + core::counted(n, "employee", "employees") + " on "
                    + core::counted(pages, "page", "pages") + " written");
    return Printed{*file, n, pages};
}

} // namespace printing
