// Clockings made far from the employee's place: the measure, the setup's rule, and the
// section a clock pass and "Check the Register" write for them.

#include "register/distance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QLocale>

#include "core/error.h"
#include "core/regional.h"
#include "register/process.h"
#include "support/fakeservices.h"
#include "support/testsupport.h"

namespace {

using testsupport::FakeServices;
using testsupport::MemoryStore;

TEST(Distance, GreatCircleMetres)
{
    const struct {
        double lat1, lon1, lat2, lon2;
        double metres;
    } cases[] = {
        {0, 0, 0.1, 0, 11'119},                     // a tenth of a degree of latitude
        {-33.866, 18.623, -33.866, 18.623, 0},      // the same place
        {0, 0, 0, 0.1, 11'119},                     // along the equator a degree of longitude is as long
        {60, 10, 60, 10.1, 5'560},                  // and half as long at 60 degrees
        {-33.866, 179.95, -33.866, -179.95, 9'233}, // across the date line, not around the world
        {0, 0, 0, 180, 20'015'087},                 // half the earth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lat1) + "," + std::to_string(c.lon1) + " to " + std::to_string(c.lat2) + ","
                     + std::to_string(c.lon2));
        EXPECT_EQ(std::llround(registers::metresBetween(c.lat1, c.lon1, c.lat2, c.lon2)), std::llround(c.metres));
    }
}

TEST(Distance, RuleFromTheSetupTexts)
{
    const core::Regional de = core::Regional::pinned(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(registers::distanceRuleFrom("0", "x", "y", de).on()) << "0 lists none, whatever the location";
    EXPECT_FALSE(registers::distanceRuleFrom("", "-33.866", "18.623", de).on());
    const auto rule = registers::distanceRuleFrom("500,5", "-33,866", "18.623", de);
    EXPECT_DOUBLE_EQ(rule.maxMetres, 500.5);
    EXPECT_DOUBLE_EQ(rule.siteLat, -33.866);
    EXPECT_DOUBLE_EQ(rule.siteLon, 18.623);
    EXPECT_THROW(registers::distanceRuleFrom("far", "-33.866", "18.623", de), core::Error);
    EXPECT_THROW(registers::distanceRuleFrom("-5", "-33.866", "18.623", de), core::Error);
    EXPECT_THROW(registers::distanceRuleFrom("500", "south", "18.623", de), core::Error);

    // The Result section names the limit as the clerk set it, in the desk's form.
    EXPECT_EQ(registers::farClockingsHeading(rule, de),
              "Clockings made farther than 500,5 m from the employee's place:");
    const core::Regional us = core::Regional::pinned(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(registers::farClockingsHeading(registers::distanceRuleFrom("500", "0", "0", us), us),
              "Clockings made farther than 500 m from the employee's place:");
}

/// Ann has her own place; Ben has none and is measured from the default clock location.
/// Only clockings that a pass placed and that carry a position are measured.
class FarSection : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.tables->openAll();
        s.db->exec(R"(
            INSERT INTO Employee (No, Name, MobileNo, PayrollNo, ShiftNo, Lat, Lon) VALUES
                (1, 'Ann', '0821', 'P1', 1, -33.9, 18.6), (2, 'Ben', '0822', 'P2', 1, NULL, NULL);
            INSERT INTO Shifts (No, Wed_TI, Wed_TO) VALUES (1, '08:00:00', '17:00:00');
            INSERT INTO Period (Date, ShiftNo, Shift2, Shift3) VALUES ('2024-04-10', 1, 2, 4);
            INSERT INTO ClkData (Date, Time, MobileNo, Status, Used, Lat, Lon, Distance) VALUES
                ('2024-04-10', '08:00:00', '0821', 'IN', 0, -33.9, 18.6, '0'),
                ('2024-04-10', '17:00:00', '0821', 'OUT', 0, -33.8, 18.6, '0.1'),
                ('2024-04-10', '08:01:00', '0822', 'IN', 0, -33.01, 18.0, '0.01'),
                ('2024-04-10', '17:01:00', '0822', 'OUT', 0, 0, 0, 'Unknown'),
                ('2024-04-09', '08:00:00', '0821', 'IN', 0, 10, 10, '50');
            INSERT INTO ClkData (Date, Time, MobileNo, Status, Used) VALUES ('2024-04-10', '12:00:00', '0822', 'OUT', 0);
        )");
    }

    std::vector<std::string> run(registers::ProcessMode mode, const std::string& maxDistance)
    {
        FakeServices ui;
        ui.answerAllYes = true;
        const auto rule = registers::distanceRuleFrom(maxDistance, "-33.0", "18.0", s.regional);
        registers::processClockData(*s.db, ui, s.regional, mode, {}, rule);
        return ui.result;
    }

    MemoryStore s;
};

TEST_F(FarSection, ListsThePlacedClockingsBeyondTheLimitInWholeMetres)
{
    const std::vector<std::string> log = run(registers::ProcessMode::Reset, "500");
    const std::vector<std::string> expected{
        "0821 - 4/9/24 8:00:00 AM - IN",
        registers::kIncompletePairsHeading,
        "2 - Ben - 4/10/24 - pair 2",
        "Clockings made farther than 500 m from the employee's place:",
        "1 - Ann - 4/10/24 5:00:00 PM - OUT - 11119 m",
        "2 - Ben - 4/10/24 8:01:00 AM - IN - 1112 m",
        "Reset and Process Clock Data: 5 clockings placed, 1 not placed",
    };
    EXPECT_EQ(log, expected);

    // "Check the Register" measures the clockings marked used, in the same words.
    std::vector<std::string> checked = run(registers::ProcessMode::Check, "500");
    ASSERT_FALSE(checked.empty());
    checked.pop_back();
    EXPECT_EQ(checked, std::vector<std::string>(expected.begin(), expected.end() - 1));

    // A limit beyond both lists only Ann's; 0 keeps the pass as it was, without the section.
    const auto wide = run(registers::ProcessMode::Reset, "2000");
    EXPECT_EQ(std::count(wide.begin(), wide.end(), "2 - Ben - 4/10/24 8:01:00 AM - IN - 1112 m"), 0);
    EXPECT_EQ(std::count(wide.begin(), wide.end(), "1 - Ann - 4/10/24 5:00:00 PM - OUT - 11119 m"), 1);
    const auto off = run(registers::ProcessMode::Reset, "0");
    EXPECT_EQ(off, (std::vector<std::string>{"0821 - 4/9/24 8:00:00 AM - IN", registers::kIncompletePairsHeading,
                                             "2 - Ben - 4/10/24 - pair 2",
                                             "Reset and Process Clock Data: 5 clockings placed, 1 not placed"}));
}

TEST_F(FarSection, TheDownloadPagesMarksFollowTheSameMeasure)
{
    const registers::FarClockings far(*s.db, registers::distanceRuleFrom("500", "-33.0", "18.0", s.regional));
    EXPECT_EQ(far.farBy("0821", -33.8, 18.6), 11'119);
    EXPECT_EQ(far.farBy("P1", -33.8, 18.6), 11'119) << "by PayrollNo as well";
    EXPECT_EQ(far.farBy("0822", -33.01, 18.0), 1'112) << "from the default location";
    EXPECT_FALSE(far.farBy("0821", -33.9, 18.6)) << "at the place";
    EXPECT_FALSE(far.farBy("0799", 10, 10)) << "no employee";
    const registers::FarClockings none(*s.db, registers::distanceRuleFrom("0", "-33.0", "18.0", s.regional));
    EXPECT_FALSE(none.farBy("0821", 10, 10));
}

} // namespace
