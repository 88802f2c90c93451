/*
 * Marks, filters and exports the posted history, held either as one row per register day (History)
 * or one row per employee and period (Summaries). showHistory parses the four bounds, sets Report
 * to 1 on the rows inside them and to 0 on every other row, then filters the cursor on Report = 1.
 * resetHistoryFilter turns that filter off and leaves the marks as they are. exportHistory writes
 * the cursor's rows to a chosen file as comma-separated lines under a fixed header, looking each
 * column up by name once.
 */
#include "closeout/history.h"

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/numparse.h"
#include "core/services.h"
#include "core/textfile.h"
#include "core/textform.h"
#include "store/cursor.h"
#include "store/sqlite.h"

namespace closeout {

// Called when the bounds cannot be parsed, and by deletePayPeriod before it deletes rows.
void resetHistoryFilter(store::Cursor& cursor)
{
    cursor.setFiltered(false);
    cursor.clearFilter();
}

void showHistory(store::Database& db, store::Cursor& view, HistoryView which, const HistoryBounds& b)
{
    // The detail view reads History, whose employee column is EmployeeNo; the summary view reads
    // Summaries, where it is Employee.
    const bool detail = which == HistoryView::Detail;
    const std::string table = detail ? "History" : "Summaries";
    const std::string employee = detail ? "EmployeeNo" : "Employee";
    bool any = false;
    {
        // On an empty table no UPDATE runs, but the filter below is still set.
        store::Statement st(db, "SELECT EXISTS (SELECT 1 FROM " + table + ")");
        any = st.step() && st.columnInt(0) != 0;
    }
    if (any) {
        std::int64_t fromEmployee = 0;
        std::int64_t toEmployee = 0;
        std::int64_t fromPeriod = 0;
        std::int64_t toPeriod = 0;
        // All four bounds are parsed before any row is touched, so a bad bound changes no mark;
        // the error still reaches the caller.
        try {
            fromEmployee = core::parseInt(b.fromEmployee);
            toEmployee = core::parseInt(b.toEmployee);
            fromPeriod = core::parseInt(b.fromPeriod);
            toPeriod = core::parseInt(b.toPeriod);
        } catch (...) {
            resetHistoryFilter(view); // no mark changed; the view shows every row
            throw;
        }
        // Only rows whose mark changes are written, and both statements go through the
        // indexes on Report and Period instead of reading every posted day.
        const std::string employeeIn = "ifnull(" + employee + ", 0) BETWEEN ?1 AND ?2";
        // Rows outside the bounds get Report 0 unless it is already 0; a NULL employee or period
        // counts as 0. Example: with employees 1 to 5 and periods 3 to 3, a row of employee 7 and
        // period 3 is cleared.
        store::Statement clear(db, "UPDATE " + table
                                       + " SET Report = 0 WHERE (Report IS NULL OR Report < 0 OR "
                                         "Report > 0) AND NOT ("
                                       + employeeIn + " AND ifnull(Period, 0) BETWEEN ?3 AND ?4)");
        // Rows inside the bounds get Report 1 unless it is already 1; a NULL period takes the
        // second branch and counts as period 0, matching the ifnull in the clearing statement.
        store::Statement mark(db, "UPDATE " + table
                                      + " SET Report = 1 WHERE (Period BETWEEN ?3 AND ?4 OR (Period IS "
                                        "NULL AND 0 BETWEEN ?3 AND ?4)) AND "
                                      + employeeIn + " AND Report IS NOT 1");
        // Both statements use the numbered parameters ?1 to ?4, so one set of four bindings serves
        // each, and the clearing runs before the marking.
        for (store::Statement* st : {&clear, &mark}) {
            st->bind(1, fromEmployee);
            st->bind(2, toEmployee);
            st->bind(3, fromPeriod);
            st->bind(4, toPeriod);
            st->run();
        }
    }
    // The view by the new filter; its rows are read once, when it is next looked at.
    view.invalidateCache();
    view.setFilter("Report", core::Value::integer(1));
    view.setFiltered(true);
}

void exportHistory(store::Cursor& view, HistoryView which, core::WindowServices& ui)
{
    // No file chosen means nothing is written and the cursor does not move.
    const auto file = ui.saveFile(core::WindowServices::SaveDialog::Summary);
    if (!file)
        return;
    // Table column names, in the header's order; some differ from the header text, such as
    // EmployeeNo written as No, HrsIN as HrsIn and Ht as HT.
    static const char* const detailColumns[] = {
        "EmployeeNo", "Name",    "MobileNo", "PayrollNo", "Period", "Date", "DOW",  "Holiday", "Shift",
        "INTime",     "OUTTime", "NHrs",     "HrsIN",     "NT",     "OT1",  "OT2",  "Ht",      "In1",
        "Out1",       "In2",     "Out2",     "In3",       "Out3",   "In4",  "Out4", "In5",     "Out5"};
    static const char* const summaryColumns[] = {
        "Period",    "StartDate", "EndDate", "Employee", "Name",      "MobileNo", "PayrollNo",
        "NT",        "OT1",       "OT2",     "HT",       "FullHours", "Lunch",    "HrsBeforeLunch",
        "EarlyWork", "LateWork",  "Play",    "Shift",    "FlexiTime"};
    const bool detail = which == HistoryView::Detail;
    core::TextFileWriter out(*file);
    out.writeLine(detail ? "No,Name,MobileNo,PayrollNo,Period,Date,DOW,Holiday,Shift,INTime,OUTTime,NHrs,HrsIn,NT,OT1,"
                           "OT2,HT,In1,Out1,In2,Out2,In3,Out3,In4,Out4,In5,Out5"
                         : "Period,StartDate,EndDate,EmployeeNo,Name,MobileNo,PayrollNo,NT,OT1,OT2,HT,FullHours,Lunch,"
                           "HrsBeforeLunch,EarlyWork,LateWork,Play,Shift,FlexiTime");
    // The columns found once; the people's texts are shown by the spreadsheet, never run as
    // formulas.
    struct Column {
        int index;
        bool person;
    };
    std::vector<Column> columns;
    {
        const store::Record& probe = view.record();
        for (const char* c :
             detail ? std::span<const char* const>(detailColumns) : std::span<const char* const>(summaryColumns)) {
            const std::string_view name(c);
            // Name, MobileNo and PayrollNo are the only columns flagged as a person's text.
            columns.push_back({probe.fieldIndex(name), name == "Name" || name == "MobileNo" || name == "PayrollNo"});
        }
    }
    // A month's register times and dates repeat: each is put in its regional form once.
    std::map<std::pair<int, double>, std::string> formed;
    // Values other than times and dates are formed on every call; a time or date is formed once
    // per distinct value.
    auto form = [&](const core::Value& v) -> std::string {
        const bool moment = v.kind() == core::Value::Kind::Time || v.kind() == core::Value::Kind::Date;
        if (!moment)
            return core::fileForm(v, view.regional());
        // The kind is part of the key, so a Date and a Time with the same real payload keep
        // separate texts.
        const std::pair<int, double> key{static_cast<int>(v.kind()), v.realPayload()};
        auto it = formed.find(key);
        if (it == formed.end())
            it = formed.emplace(key, core::fileForm(v, view.regional())).first;
        return it->second;
    };
    const int rows = view.recordCount();
    std::string line;
    for (int i = 0; i < rows; ++i) {
        const store::Record rec = view.rowAt(i);
        line.clear();
        for (std::size_t n = 0; n < columns.size(); ++n) {
            if (n > 0)
                line += ',';
            const std::string text = form(rec.value(columns[n].index));
            // Every field goes through csvField; a person's field is first passed through
            // asSpreadsheetText.
            line += core::csvField(columns[n].person ? core::asSpreadsheetText(text) : text);
        }
        out.writeLine(line);
    }
    out.close();
    // The cursor is left on its last row.
    view.last();
}

} // namespace closeout
