// What a timesheet and the period report show, read from the register and the employees'
// totals, without painting a page.

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

#include "core/regional.h"
#include "printing/printdata.h"
#include "register/hours.h"
#include "store/connection.h"
#include "store/sqlite.h"

namespace {

using Rows = std::vector<std::string>;

core::Regional american() { return core::Regional::pinned(QLocale(QLocale::English, QLocale::UnitedStates)); }
core::Regional german() { return core::Regional::pinned(QLocale(QLocale::German, QLocale::Germany)); }

/// Hours as a sheet's days add them up.
registers::DayMs days(double nt, double ot1, double ot2, double ht)
{
    registers::DayMs d;
    d.NT = *registers::hoursToMs(nt);
    d.OT1 = *registers::hoursToMs(ot1);
    d.OT2 = *registers::hoursToMs(ot2);
    d.HT = *registers::hoursToMs(ht);
    return d;
}

struct TotalsCase {
    const char* name;
    std::array<std::optional<double>, 4> stored; ///< NT, OT1, OT2, HT as they go to payroll
    printing::TotalsAre are;
    Rows notes;
};

void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

class TotalsNotes : public ::testing::TestWithParam<TotalsCase> {};

/// The notes under totals that are not the days: the days' own sums, and what to do.
const Rows kNotTheDays{"These totals are the employee's totals as they stand, not the days above (NT 40.00, OT1 "
                       "4.00, OT2 2.00, HT 8.00):",
                       "run \"Summarise\" and print again before this sheet is signed."};

// The days add up to NT 40, OT1 4, OT2 2, HT 8; the stored totals say what payroll gets.
TEST_P(TotalsNotes, SayHowTheTotalsStandToTheDays)
{
    const TotalsCase& c = GetParam();
    printing::Sheet s;
    s.total = days(40, 4, 2, 8);
    s.stored = c.stored;
    EXPECT_EQ(printing::totalsOf(s), c.are);
    EXPECT_EQ(printing::totalsNotes(s, american()), c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TotalsNotes,
    ::testing::Values(
        TotalsCase{"summarised", {40.0, 4.0, 2.0, 8.0}, printing::TotalsAre::TheDays, {}},
        TotalsCase{"full hours moved 3 of OT1 into NT",
                   {43.0, 1.0, 2.0, 8.0},
                   printing::TotalsAre::FullHoursMoved,
                   {"FULL HOURS before OVERTIME applied: 3.00 hours of the days' OT1 are paid as NT (the days add up "
                    "to NT 40.00, OT1 4.00)."}},
        TotalsCase{
            "NT lowered (no rule does that)", {38.0, 6.0, 2.0, 8.0}, printing::TotalsAre::NotTheDays, kNotTheDays},
        TotalsCase{"OT2 changed after Summarise", {40.0, 4.0, 3.0, 8.0}, printing::TotalsAre::NotTheDays, kNotTheDays},
        TotalsCase{"never summarised", {}, printing::TotalsAre::NotTheDays, kNotTheDays}),
    [](const ::testing::TestParamInfo<TotalsCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

class PrintData : public ::testing::Test {
protected:
    std::unique_ptr<store::Database> db = store::openMemoryDatabase();

    void SetUp() override
    {
        db->exec("INSERT INTO Employee (No, Name, MobileNo, PayrollNo, NT, OT1, OT2, HT) VALUES "
                 "(7, 'Zoe', '0827', 'P7', 8.5, NULL, NULL, NULL), (3, 'Ann', '0823', 'P3', 1.25, 0, 0, 0);"
                 "INSERT INTO Period (Date) VALUES ('2026-03-01'), ('2026-03-31');"
                 "INSERT INTO Attendance (EmployeeNo, Date, DOW, Shift, INTime, OUTTime, Holiday, In1, Out1) VALUES "
                 "(7, '2026-03-02', 'Monday', 1, '08:00:00', '17:00:00', 0, '07:58:00', '17:05:00'), "
                 "(7, '2026-03-01', 'Sunday', 1, '08:00:00', '17:00:00', 1, NULL, NULL)");
    }
};

// Sheets in number order, days in date order, dates and times as the clerk's desk writes them.
TEST_F(PrintData, SheetsHoldTheRegisterDaysInTheClerksWords)
{
    const auto sheets = printing::readSheets(*db, american());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].e.no, 3);
    EXPECT_TRUE(sheets[0].days.empty());
    const printing::Sheet& zoe = sheets[1];
    ASSERT_EQ(zoe.days.size(), 2u);
    const Rows first = printing::cellsOf(zoe.days[0], american());
    EXPECT_EQ(first[0], "3/1/2026");
    EXPECT_EQ(first[1], "Sunday");
    EXPECT_EQ(first.back(), "H");
    const Rows second = printing::cellsOf(zoe.days[1], american());
    EXPECT_EQ(second[3], "8:00:00 AM");
    EXPECT_EQ(second[5], "7:58:00 AM");
    EXPECT_EQ(second[6], "5:05:00 PM");
    EXPECT_EQ(second.back(), "");
    // The totals row: the stored NT and three empty ones as payroll gets them.
    const Rows totals = printing::totalsCells(zoe, american());
    ASSERT_EQ(totals.size(), 21u);
    EXPECT_EQ(totals[0], "Totals");
    EXPECT_EQ((Rows{totals[17], totals[18], totals[19], totals[20]}), (Rows{"8.50", "", "", ""}));
    EXPECT_EQ(printing::totalsCells(zoe, german())[17], "8,50");
}

TEST_F(PrintData, TheReportHasALinePerEmployeeAndThePeriodItsDays)
{
    const auto lines = printing::readReport(*db);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "Ann");
    EXPECT_EQ(lines[0].totals[0], 1.25);
    EXPECT_EQ(lines[1].payroll, "P7");
    EXPECT_FALSE(lines[1].totals[1].has_value());
    const printing::Period p = printing::periodOf(*db, german());
    EXPECT_EQ(p.from, "01.03.2026");
    EXPECT_EQ(p.to, "31.03.2026");
}

} // namespace
