// The month overview's states, from the register and the hours as they stand.

#include "register/overview.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "core/regional.h"
#include "store/sqlite.h"
#include "support/testsupport.h"

namespace {

using registers::DayState;

/// Ann's week with every state once; Bob has no register days.
TEST(Overview, EachDayShowsItsStateAndItsHours)
{
    // Each test gets its own in-memory database, so the Period and Employee rows here are the only
    // ones the overview can see.
    testsupport::MemoryStore s;
    s.db->exec(R"(
        INSERT INTO Employee (No, Name, MobileNo, ShiftNo) VALUES (1, 'Ann', '0821', 1), (2, 'Bob', '0822', 1);
        INSERT INTO Period (Date) VALUES ('2024-04-01'), ('2024-04-02'), ('2024-04-03'), ('2024-04-04'),
                                         ('2024-04-05'), ('2024-04-06'), ('2024-04-07');
        INSERT INTO Attendance (EmployeeNo, Date, DOW, Shift, INTime, OUTTime, Holiday, In1, Out1) VALUES
            (1, '2024-04-01', 'Monday', 1, '08:00:00', '17:00:00', 0, '08:00:00', '17:00:00'),
            (1, '2024-04-02', 'Tuesday', 1, '08:00:00', '17:00:00', 0, '07:00:00', '19:00:00'),
            (1, '2024-04-03', 'Wednesday', 1, '08:00:00', '17:00:00', 0, '08:00:00', NULL),
            (1, '2024-04-04', 'Thursday', 1, '08:00:00', '17:00:00', 0, NULL, NULL),
            (1, '2024-04-05', 'Friday', 1, '08:00:00', '17:00:00', 1, NULL, NULL),
            (1, '2024-04-06', 'Saturday', 1, '08:00:00', '13:00:00', 0, '08:00:00', '13:00:00'),
            (1, '2024-04-07', 'Sunday', 1, '00:00:00', '00:00:00', 0, NULL, NULL);
        INSERT INTO TypedTimes (EmployeeNo, Date, Field, OldValue, NewValue, ChangedAt)
            VALUES (1, '2024-04-06', 'Out1', '', '13:00:00', '2024-04-08 09:00:00');
    )");
    // The overview has one date per Period row (seven here) and one row per employee, even for an
    // employee with no register days.
    const registers::Overview o = registers::readOverview(*s.db);
    ASSERT_EQ(o.dates.size(), 7u);
    ASSERT_EQ(o.rows.size(), 2u);
    EXPECT_EQ(o.rows[0].name, "Ann");
    // The expected states run by date from 1 to 7 April. A clocked pair inside 08:00–17:00 is
    // Worked, and 07:00–19:00 is Overtime. A missing Out1 is Incomplete, and no clockings at all
    // is Absent. Holiday=1 gives Holiday. An Out1 equal to a TypedTimes NewValue gives Typed, and
    // a 00:00–00:00 shift gives Off.
    const DayState expected[] = {DayState::Worked,  DayState::Overtime, DayState::Incomplete, DayState::Absent,
                                 DayState::Holiday, DayState::Typed,    DayState::Off};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(o.rows[0].days[i].has_value());
        // Streaming stateWords puts the actual state into the failure message as words.
        EXPECT_EQ(o.rows[0].days[i]->state, expected[i]) << registers::stateWords(o.rows[0].days[i]->state);
        // Bob has no Attendance rows, so each of his seven days is an empty optional.
        EXPECT_FALSE(o.rows[1].days[i].has_value()) << "Bob has no register day";
    }
    // The letters of the printed overview differ, so black and white still tells them apart.
    std::string letters;
    for (DayState st : expected)
        letters += registers::stateLetter(st);
    // Off prints as '-'.
    EXPECT_EQ(letters, "WOIAHT-");

    // A pinned German locale makes the hours print with a decimal comma. "NHrs 9,00" is the nine
    // hours of the 08:00–17:00 shift.
    const core::Regional de = core::Regional::pinned(QLocale(QLocale::German, QLocale::Germany));
    const std::string tip = registers::describeDay(*o.rows[0].days[1], o.dates[1], de);
    EXPECT_NE(tip.find("07:00:00 - 19:00:00"), std::string::npos) << tip;
    EXPECT_NE(tip.find("overtime"), std::string::npos) << tip;
    EXPECT_NE(tip.find("NHrs 9,00"), std::string::npos) << tip;
    // A missing clock-out shows as "?" after the clock-in time.
    EXPECT_NE(registers::describeDay(*o.rows[0].days[2], o.dates[2], de).find("08:00:00 - ?"), std::string::npos);

    // A typed time that a clocking has replaced since no longer counts as typed.
    s.db->exec("UPDATE Attendance SET Out1 = '12:55:00' WHERE Date = '2024-04-06'");
    // Out1 (12:55:00) no longer equals the typed NewValue (13:00:00), so Saturday falls back to
    // Worked.
    EXPECT_EQ(registers::readOverview(*s.db).rows[0].days[5]->state, DayState::Worked);
}

TEST(Overview, AnEmptyPeriodHasNoDays)
{
    testsupport::MemoryStore s;
    s.db->exec("INSERT INTO Employee (No, Name) VALUES (1, 'Ann')");
    // With no Period rows there are no dates, yet Ann still gets a row, with no days.
    const registers::Overview o = registers::readOverview(*s.db);
    EXPECT_TRUE(o.dates.empty());
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_TRUE(o.rows[0].days.empty());
}

} // namespace
