// Marking many rows in one statement: exactly the rows named are changed, whatever the order
// they are named in and however close together they lie.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace {

// The rows are checked through a separate SELECT, so a wrong rowid set shows even when the
// returned count is right.
TEST(UpdateRows, ChangesExactlyTheRowsNamedInAnyOrder)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> rowids;
    };
    const Case cases[] = {
        {"none", {}},
        {"close together, in order", {5, 6, 7, 9, 10}},
        {"close together, out of order and repeated", {10, 5, 9, 7, 6, 9, 5}},
        {"close together, the lowest and the highest in the middle", {6, 7, 5, 10, 9}},
        {"far apart, out of order and repeated", {900, 3, 450, 3, 77}},
        {"one", {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case, so marks from one case cannot leak into the next.
        store::Database db(":memory:", store::Database::Mode::ReadWriteCreate);
        db.exec("CREATE TABLE T (Inc INTEGER PRIMARY KEY, Used INTEGER)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                "INSERT INTO T (Inc, Used) SELECT i, 0 FROM n");
        // The expected change count is the number of distinct rowids: {10, 5, 9, 7, 6, 9, 5} must
        // report 5, not 7.
        const int changed = store::updateRows(db, "T", "Used = 1", c.rowids);
        const std::set<std::int64_t> want(c.rowids.begin(), c.rowids.end());
        EXPECT_EQ(changed, static_cast<int>(want.size()));
        std::set<std::int64_t> marked;
        store::Statement st(db, "SELECT Inc FROM T WHERE Used = 1");
        while (st.step())
            marked.insert(st.columnInt(0));
        EXPECT_EQ(marked, want);
    }
}

} // namespace
