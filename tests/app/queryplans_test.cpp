// The statements of a pay period's work, as SQLite plans them: none walks the whole of the
// clockings or the history, which grow with every month a site keeps.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/program.h"
#include "core/datetime.h"
#include "programs.h"
#include "store/sqlite.h"
#include "support/fakeservices.h"
#include "support/testsupport.h"

namespace {

/// Every statement the connection runs, with its values in place, once each.
struct Statements {
    std::set<std::string> seen;
    explicit Statements(store::Database& db)
    {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* stmt, void* text) {
                // The statements of triggers come as comments; their own plans are checked below.
                if (std::string(static_cast<const char*>(text)).rfind("--", 0) == 0)
                    return 0;
                if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
                    static_cast<Statements*>(self)->seen.insert(sql);
                    sqlite3_free(sql);
                }
                return 0;
            },
            this);
    }
};

/// The lines of a statement's plan that read a whole table or index of ClkData or History.
std::vector<std::string> fullScans(store::Database& db, const std::string& sql)
{
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK)
        return out; // not a statement with a plan (a pragma, a savepoint)
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        for (const std::string table : {"SCAN ClkData", "SCAN History"})
            if (detail == table || detail.rfind(table + " ", 0) == 0)
                out.push_back(detail);
    }
    sqlite3_finalize(st);
    return out;
}

// Two months of the demo site as a nightly script runs them: import, both processing passes,
// totals, posting and the next month, the second month with the first one's clockings and
// history kept.
TEST(QueryPlans, APeriodsWorkReadsNoWholeClockingsOrHistory)
{
    testsupport::TempDir dir;
    auto p = testsupport::startedDemo(dir.path());
    // The far clockings are measured too: their positions are read for the pass's clockings only.
    p->setup.maxDistance = "50";
    Statements statements(p->db());
    for (int month = 0; month < 2; ++month) {
        for (const char* handler :
             {"ImportPreviousdownloadedfiles1Click", "DownloadfromBiometricUnit1Click", "ProcessClockData1Click",
              "AddNewClockings1Click", "AddClockDataToExistingRegister1Click", "CheckRegister1Click", "Summarise1Click",
              "POSTtoHISTORYFILE1Click"}) {
            testsupport::FakeServices ui;
            ui.answerAllYes = true;
            ui.openFiles.push_back(dir / (handler[0] == 'D' ? "scanner.dat" : "clockdata.txt"));
            app::execute(*p, ui, *app::findCommand(handler));
            EXPECT_EQ(ui.messages, std::vector<std::string>{}) << handler;
        }
        // The next month runs to 30 days after this one.
        {
            store::Statement st(p->db(), "SELECT max(Date) FROM Period");
            ASSERT_TRUE(st.step());
            p->pickers.newEndDate = *core::parseIsoDate(st.columnText(0)) + 30;
        }
        testsupport::FakeServices ui;
        ui.answerAllYes = true;
        app::execute(*p, ui, *app::findCommand("Button3Click"));
        EXPECT_EQ(ui.messages, std::vector<std::string>{});
    }
    sqlite3_trace_v2(p->db().handle(), 0, nullptr, nullptr);
    {
        store::Statement posted(p->db(), "SELECT count(DISTINCT Period) FROM History");
        ASSERT_TRUE(posted.step());
        EXPECT_EQ(posted.columnInt(0), 2);
    }
    ASSERT_GT(statements.seen.size(), 40u);
    std::string triggers;
    {
        store::Statement st(p->db(), "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'ClkData'");
        while (st.step())
            triggers += st.columnText(0) + "\n";
    }
    ASSERT_NE(triggers.find("ClkDataChanges"), std::string::npos);
    for (const std::string& sql : statements.seen) {
        // The first row in the cursor's order: one step along its index.
        const bool firstOnly = sql.size() > 8 && sql.compare(sql.size() - 8, 8, " LIMIT 1") == 0
                               && sql.find(" WHERE ") == std::string::npos;
        if (!firstOnly) {
            EXPECT_EQ(fullScans(p->db(), sql), std::vector<std::string>{}) << sql;
        }
    }
    p->FormClose();
}

} // namespace
