/*
 * Checks the conversions between a DateTime and its parts. A DateTime is a double whose whole part
 * counts days from 30 December 1899 and whose fraction is the time of day. The parts are calendar
 * dates, weekdays, QDate and the ISO text forms used for storage. Known dates are checked both
 * ways, then every day from year 1 to 9999 is compared with QDate's Julian day count and with a
 * running weekday. Bad parts must raise ConvertError naming them as text, values past the years
 * held read as the nearest day held, and times round to whole milliseconds without spilling into
 * the next day.
 */
#include "core/datetime.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace core {
namespace {

// ---------------------------------------------------------------------------------------------
// Calendar dates

struct KnownDate {
    Ymd ymd;
    // Days from 30 December 1899, negative before it: 1899-12-29 is -1 and 1900-01-01 is 2.
    double serial;
    // Weekday numbered 1 for Sunday to 7 for Saturday, the numbering weekdayName takes.
    int dow;
    const char* weekday;
    const char* iso;
};

// Serial numbers and weekdays worked out independently of the code under test.
// clang-format off
const KnownDate kKnownDates[] = {
    {{1899, 12, 30}, 0, 7, "Saturday", "1899-12-30"},
    {{1899, 12, 29}, -1, 6, "Friday", "1899-12-29"},
    {{1900, 1, 1}, 2, 2, "Monday", "1900-01-01"},
    {{1970, 1, 1}, 25569, 5, "Thursday", "1970-01-01"},
    {{2000, 3, 1}, 36586, 4, "Wednesday", "2000-03-01"},
    {{2024, 2, 29}, 45351, 5, "Thursday", "2024-02-29"},
    {{2026, 12, 10}, 46366, 5, "Thursday", "2026-12-10"},
    {{2100, 3, 1}, 73110, 2, "Monday", "2100-03-01"},
    {{1752, 9, 14}, -53797, 5, "Thursday", "1752-09-14"},
    {{1, 1, 1}, -693593, 2, "Monday", "0001-01-01"},
    {{9999, 12, 31}, 2958465, 6, "Friday", "9999-12-31"},
};
// clang-format on

class KnownDateTest : public testing::TestWithParam<KnownDate> {};

TEST_P(KnownDateTest, EncodesAndDecodes)
{
    const KnownDate& k = GetParam();
    // Each row is checked four ways, and the parse must give exactly the same serial, not a near
    // one.
    EXPECT_EQ(encodeDate(k.ymd.year, k.ymd.month, k.ymd.day), k.serial);
    EXPECT_EQ(decodeDate(k.serial), k.ymd);
    EXPECT_EQ(toIsoDate(k.serial), k.iso);
    EXPECT_EQ(parseIsoDate(k.iso), std::optional<DateTime>(k.serial));
}

TEST_P(KnownDateTest, WeekdayIgnoresTheTimeOfDay)
{
    const KnownDate& k = GetParam();
    EXPECT_EQ(dayOfWeek(k.serial), k.dow);
    // A time of day must not move the weekday, also for negative values, whose date part is
    // the whole part towards zero.
    const double withTime = k.serial < 0 ? k.serial - 0.75 : k.serial + 0.75;
    // For row 0, 0.75 is 18:00 on 30 December; for -1, -1.75 still lies on 29 December because the
    // date part truncates towards zero.
    EXPECT_EQ(dayOfWeek(withTime), k.dow);
    EXPECT_EQ(decodeDate(withTime), k.ymd);
    EXPECT_EQ(weekdayName(k.dow), k.weekday);
}

// Runs both tests once for each row of kKnownDates.
INSTANTIATE_TEST_SUITE_P(Calendar, KnownDateTest, testing::ValuesIn(kKnownDates));

TEST(Calendar, EveryDayAgreesWithQDate)
{
    // Julian day of serial 0, so serial n is Julian day epochJulian + n.
    const qint64 epochJulian = QDate(1899, 12, 30).toJulianDay();
    // Serials of the first and last days held; the loop walks every one of them, about 3.65
    // million days.
    const auto first = static_cast<qint64>(encodeDate(1, 1, 1));
    const auto last = static_cast<qint64>(encodeDate(9999, 12, 31));
    int previousDow = 1; // 1 January 0001 was a Monday, so the day before counts as Sunday
    for (qint64 n = first; n <= last; ++n) {
        const QDate q = QDate::fromJulianDay(epochJulian + n);
        const Ymd d = decodeDate(static_cast<double>(n));
        // ASSERT stops at the first bad day instead of reporting millions of failures.
        ASSERT_EQ(d, (Ymd{q.year(), q.month(), q.day()})) << "day " << n;
        // Encoding the decoded parts must give back the exact whole serial.
        ASSERT_EQ(encodeDate(d.year, d.month, d.day), static_cast<double>(n)) << "day " << n;
        const int dow = dayOfWeek(static_cast<double>(n));
        // Each weekday follows the previous one and wraps: Saturday 7 % 7 + 1 gives Sunday 1.
        ASSERT_EQ(dow, previousDow % 7 + 1) << "day " << n;
        previousDow = dow;
    }
}

TEST(Calendar, WeekdayNamesAreEnglishAndBounded)
{
    EXPECT_EQ(weekdayName(1), "Sunday");
    EXPECT_EQ(weekdayName(7), "Saturday");
    // Numbers outside 1..7 give an empty name, not an error.
    EXPECT_EQ(weekdayName(0), "");
    EXPECT_EQ(weekdayName(8), "");
    EXPECT_EQ(weekdayName(-1), "");
}

// Parts encodeDate must refuse, and the text its ConvertError message has to contain.
struct BadDate {
    int year, month, day;
    const char* shown;
};

class BadDateTest : public testing::TestWithParam<BadDate> {};

TEST_P(BadDateTest, IsRejectedWithItsText)
{
    const BadDate& b = GetParam();
    // isValidDate and encodeDate must refuse the same parts.
    EXPECT_FALSE(isValidDate(b.year, b.month, b.day));
    try {
        encodeDate(b.year, b.month, b.day);
        FAIL() << "no error for " << b.shown;
    } catch (const ConvertError& e) {
        // The message holds the parts as given: month 257 shows as 2024-257-01, not as a month cut
        // down to a byte.
        EXPECT_NE(std::string(e.what()).find(b.shown), std::string::npos) << e.what();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calendar, BadDateTest,
                         testing::Values(BadDate{2023, 2, 30, "2023-02-30"},
                                         BadDate{2023, 2, 29, "2023-02-29"},
                                         BadDate{2100, 2, 29, "2100-02-29"},
                                         BadDate{1900, 2, 29, "1900-02-29"},
                                         BadDate{2024, 4, 31, "2024-04-31"},
                                         BadDate{2024, 13, 1, "2024-13-01"},
                                         BadDate{2024, 0, 10, "2024-00-10"},
                                         BadDate{2024, 1, 0, "2024-01-00"},
                                         BadDate{2024, 1, 32, "2024-01-32"},
                                         BadDate{0, 1, 1, "0000-01-01"},
                                         BadDate{10000, 1, 1, "10000-01-01"}));
// clang-format on

// Parts out of range that, cut to a byte (month, day) or to 16 bits (year), would make a real date.
// clang-format off
INSTANTIATE_TEST_SUITE_P(OutOfRangeParts, BadDateTest,
                         testing::Values(BadDate{2024, 257, 1, "2024-257-01"},
                                         BadDate{2024, 1, 257, "2024-01-257"},
                                         BadDate{2024, 2, 285, "2024-02-285"},
                                         BadDate{2024, -255, 1, "2024--255-01"},
                                         BadDate{2024, 1, -255, "2024-01--255"},
                                         BadDate{65537, 1, 1, "65537-01-01"},
                                         BadDate{-65535, 1, 1, "-65535-01-01"}));
// clang-format on

TEST(Calendar, LeapDaysThatExist)
{
    EXPECT_TRUE(isValidDate(2024, 2, 29));
    EXPECT_TRUE(isValidDate(2000, 2, 29));
    // 1600 is divisible by 400, so unlike 1900 and 2100 it has a 29 February.
    EXPECT_TRUE(isValidDate(1600, 2, 29));
    // Across a leap day, 28 February to 1 March is two serials; in 2100, divisible by 100 but not
    // 400, it is one.
    EXPECT_EQ(encodeDate(2024, 3, 1) - encodeDate(2024, 2, 28), 2);
    EXPECT_EQ(encodeDate(2100, 3, 1) - encodeDate(2100, 2, 28), 1);
}

TEST(Calendar, ValuesOutsideTheYearsHeldStayInRange)
{
    // Values far out of range clamp to the first or last day held, and NaN reads as serial 0, 30
    // December 1899.
    EXPECT_EQ(decodeDate(1e12), (Ymd{9999, 12, 31}));
    EXPECT_EQ(decodeDate(-1e12), (Ymd{1, 1, 1}));
    EXPECT_EQ(decodeDate(std::nan("")), (Ymd{1899, 12, 30}));
}

// A value before year 1 or after year 9999 reads as the first or the last day held.
struct ClampedDay {
    // Any double, infinities and NaN included; 2958466 is one day past the last held and -693594.5
    // lies before the first.
    double value;
    const char* iso;
    // Weekday of the day held: 9999-12-31 is a Friday (6) and 0001-01-01 a Monday (2).
    int dow;
};

class ClampedDayTest : public testing::TestWithParam<ClampedDay> {};

TEST_P(ClampedDayTest, DateAndWeekdayOfTheDayHeld)
{
    const ClampedDay& c = GetParam();
    EXPECT_EQ(toIsoDate(c.value), c.iso);
    // dayOfWeek clamps as toIsoDate does, so the weekday is that of the date shown.
    EXPECT_EQ(dayOfWeek(c.value), c.dow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calendar, ClampedDayTest,
                         testing::Values(ClampedDay{1e12, "9999-12-31", 6},
                                         ClampedDay{HUGE_VAL, "9999-12-31", 6},
                                         ClampedDay{2958466, "9999-12-31", 6},
                                         ClampedDay{-1e12, "0001-01-01", 2},
                                         ClampedDay{-HUGE_VAL, "0001-01-01", 2},
                                         ClampedDay{-693594.5, "0001-01-01", 2},
                                         ClampedDay{std::nan(""), "1899-12-30", 7}));
// clang-format on

TEST(Calendar, QDateConversion)
{
    // toQDate drops the time: 46366.5 is noon on 10 December 2026, and -1.25 stays on 29 December
    // 1899.
    EXPECT_EQ(toQDate(46366.5), QDate(2026, 12, 10));
    EXPECT_EQ(toQDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(fromQDate(QDate(2026, 12, 10)), 46366);
    EXPECT_EQ(fromQDate(QDate(1, 1, 1)), -693593);
    // An invalid QDate and dates outside years 1 to 9999 throw rather than clamp as decodeDate
    // does.
    EXPECT_THROW(fromQDate(QDate()), ConvertError);
    EXPECT_THROW(fromQDate(QDate(10000, 1, 1)), ConvertError);
    EXPECT_THROW(fromQDate(QDate(-5, 1, 1)), ConvertError);
}

// ---------------------------------------------------------------------------------------------
// Date and time parts

TEST(DateTimeParts, NegativeValuesSplitTowardsZero)
{
    // -1.25 is 29 December 1899, 06:00: the date towards zero, the fraction without its sign.
    EXPECT_EQ(dateOf(-1.25), -1.0);
    // The fraction loses its sign: 0.25 of a day is 06:00.
    EXPECT_EQ(timeOf(-1.25), 0.25);
    EXPECT_EQ(decodeTime(-1.25), (Hms{6, 0, 0, 0}));
    // toMs adds the time to the start of the day: -kMsPerDay plus 21,600,000 ms.
    EXPECT_EQ(toMs(-1.25), -kMsPerDay + 6 * 3'600'000);
    EXPECT_EQ(dayOfWeek(-1.25), 6);

    EXPECT_EQ(dateOf(-0.5), 0.0);
    // -0.5 truncates to zero, and the result must be +0.0, which == alone cannot tell from -0.0.
    EXPECT_FALSE(std::signbit(dateOf(-0.5)));
    EXPECT_EQ(timeOf(-0.5), 0.5);
    EXPECT_EQ(dateOf(46366.999), 46366.0);
}

TEST(DateTimeParts, ToMsJoinsDateAndTime)
{
    EXPECT_EQ(toMs(0), 0);
    EXPECT_EQ(toMs(1), kMsPerDay);
    // 46366 days plus 13:05:09.250, which is 47,109,250 ms after midnight.
    EXPECT_EQ(toMs(46366 + encodeTime(13, 5, 9, 250)), 46366 * kMsPerDay + ((13 * 60 + 5) * 60 + 9) * 1000 + 250);
    // The last day held plus noon still converts exactly.
    EXPECT_EQ(toMs(2958465.5), 2958465 * kMsPerDay + kMsPerDay / 2);
}

struct TimeCase {
    Hms hms;
    // Text toIsoTime writes: seconds always, milliseconds as three digits only when not zero.
    const char* iso;
};

class TimeOfDayTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDayTest, RoundTripsOnAnyDate)
{
    const TimeCase& c = GetParam();
    // The fraction must lie in [0, 1), as checked next.
    const DateTime t = encodeTime(c.hms.hour, c.hms.minute, c.hms.second, c.hms.msec);
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    // The same time on day 0, a mid-range day and the last day held must decode alike and leave
    // the date unmoved.
    for (const double date : {0.0, 46366.0, 2958465.0}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(decodeTime(date + t), c.hms);
        EXPECT_EQ(toIsoTime(date + t), c.iso);
        EXPECT_EQ(decodeDate(date + t), decodeDate(date));
    }
    // Parsing the written text gives back the same parts.
    const std::optional<DateTime> parsed = parseIsoTime(c.iso);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(decodeTime(*parsed), c.hms);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DateTimeParts, TimeOfDayTest,
                         testing::Values(TimeCase{{0, 0, 0, 0}, "00:00:00"},
                                         TimeCase{{0, 0, 0, 1}, "00:00:00.001"},
                                         TimeCase{{8, 0, 0, 0}, "08:00:00"},
                                         TimeCase{{12, 0, 0, 0}, "12:00:00"},
                                         TimeCase{{13, 5, 9, 0}, "13:05:09"},
                                         TimeCase{{13, 5, 9, 70}, "13:05:09.070"},
                                         TimeCase{{23, 59, 59, 0}, "23:59:59"},
                                         TimeCase{{23, 59, 59, 999}, "23:59:59.999"}));
// clang-format on

TEST(DateTimeParts, EverySecondOfTheDayRoundTripsOnALateDate)
{
    // Far from day 0 a double has fewer bits for the fraction; whole milliseconds must survive.
    for (int s = 0; s < 86400; ++s) {
        // Varied milliseconds: s = 3725 gives 01:02:05.075, since 3725 × 7 % 1000 is 75.
        const Hms hms{s / 3600, s / 60 % 60, s % 60, (s * 7) % 1000};
        const DateTime v = 2958465 + encodeTime(hms.hour, hms.minute, hms.second, hms.msec);
        ASSERT_EQ(decodeTime(v), hms) << "second " << s;
    }
}

TEST(DateTimeParts, FractionsRoundToTheNearestMillisecond)
{
    // 1/3 of a day is 8 hours but is not exact in binary; rounding to the nearest millisecond
    // gives 08:00:00.000, not 07:59:59.999.
    EXPECT_EQ(decodeTime(1.0 / 3), (Hms{8, 0, 0, 0}));
    EXPECT_EQ(decodeTime(2.0 / 3), (Hms{16, 0, 0, 0}));
    EXPECT_EQ(decodeTime(0.1), (Hms{2, 24, 0, 0}));
    // An offset of 0.4 ms rounds down and one of 0.6 ms rounds up, on either side of 08:00.
    EXPECT_EQ(decodeTime(8.0 / 24 + 0.4 / kMsPerDay), (Hms{8, 0, 0, 0}));
    EXPECT_EQ(decodeTime(8.0 / 24 + 0.6 / kMsPerDay), (Hms{8, 0, 0, 1}));
    EXPECT_EQ(decodeTime(8.0 / 24 - 0.4 / kMsPerDay), (Hms{8, 0, 0, 0}));
    // timeToMs gives the fraction as whole milliseconds: 1/24 of a day is 3,600,000.
    EXPECT_EQ(timeToMs(1.0 / 24), 3'600'000);
}

TEST(DateTimeParts, JustBeforeMidnightStaysOnTheSameDay)
{
    const double almost = 46366 + 86'399'999.6 / kMsPerDay; // 23:59:59.9996
    // Rounding would reach 86,400,000 ms, the next midnight; the time is held at the last
    // millisecond so the date stays 10 December.
    EXPECT_EQ(decodeTime(almost), (Hms{23, 59, 59, 999}));
    EXPECT_EQ(timeToMs(almost), kMsPerDay - 1);
    EXPECT_EQ(decodeDate(almost), (Ymd{2026, 12, 10}));
    // toMs agrees: one millisecond short of the start of day 46367.
    EXPECT_EQ(toMs(almost), 46367 * kMsPerDay - 1);
    EXPECT_EQ(toIsoTime(almost), "23:59:59.999");
    // The largest double below 1.0 is held the same way.
    EXPECT_EQ(timeToMs(std::nextafter(1.0, 0.0)), kMsPerDay - 1);
}

struct BadTime {
    // Each case puts one field outside its range: hour 0 to 23, minute and second 0 to 59, msec 0
    // to 999.
    int hour, minute, second, msec;
};

class BadTimeTest : public testing::TestWithParam<BadTime> {};

TEST_P(BadTimeTest, IsRejected)
{
    const BadTime& b = GetParam();
    EXPECT_THROW(encodeTime(b.hour, b.minute, b.second, b.msec), ConvertError);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DateTimeParts, BadTimeTest,
                         testing::Values(BadTime{24, 0, 0, 0}, BadTime{-1, 0, 0, 0},
                                         BadTime{0, 60, 0, 0}, BadTime{0, -1, 0, 0},
                                         BadTime{0, 0, 60, 0}, BadTime{0, 0, -1, 0},
                                         BadTime{0, 0, 0, 1000}, BadTime{0, 0, 0, -1}));
// clang-format on

TEST(DateTimeParts, BadTimeMessageNamesTheTime)
{
    try {
        // Seconds and milliseconds are left to their defaults.
        encodeTime(25, 0, 0);
        FAIL() << "25:00:00 accepted";
    } catch (const ConvertError& e) {
        // The message holds the refused time as written, 25:00:00.
        EXPECT_NE(std::string(e.what()).find("25:00:00"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------------------
// Storage forms

struct IsoText {
    const char* text;
    // Whether the parse must succeed.
    bool valid;
};

class IsoDateTest : public testing::TestWithParam<IsoText> {};

TEST_P(IsoDateTest, AcceptsOnlyTheStorageForm)
{
    const IsoText& c = GetParam();
    const std::optional<DateTime> v = parseIsoDate(c.text);
    // A valid text must write back unchanged, so only the zero-padded four-digit-year form is
    // taken.
    ASSERT_EQ(v.has_value(), c.valid);
    if (v) {
        EXPECT_EQ(toIsoDate(*v), c.text);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(StorageForms, IsoDateTest,
                         testing::Values(IsoText{"2026-12-10", true}, IsoText{"2024-02-29", true},
                                         IsoText{"0001-01-01", true}, IsoText{"9999-12-31", true},
                                         IsoText{"2100-02-29", false}, IsoText{"2023-02-30", false},
                                         IsoText{"0000-01-01", false}, IsoText{"2026-13-01", false},
                                         IsoText{"2026-00-10", false}, IsoText{"2026-12-00", false},
                                         IsoText{"2026-12-1", false}, IsoText{"26-12-10", false},
                                         IsoText{"2026/12/10", false}, IsoText{" 2026-12-10", false},
                                         IsoText{"2026-12-10 ", false}, IsoText{"2026-1a-10", false},
                                         IsoText{"+026-12-10", false}, IsoText{"2026-12-10T00", false},
                                         IsoText{"", false}));
// clang-format on

class IsoTimeTest : public testing::TestWithParam<IsoText> {};

TEST_P(IsoTimeTest, AcceptsOnlyTheStorageForms)
{
    // Times are taken as HH:MM, HH:MM:SS or HH:MM:SS.mmm, with two-digit parts and exactly three
    // fraction digits; 24:00 is refused.
    EXPECT_EQ(parseIsoTime(GetParam().text).has_value(), GetParam().valid);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(StorageForms, IsoTimeTest,
                         testing::Values(IsoText{"00:00", true}, IsoText{"23:59", true},
                                         IsoText{"13:05:09", true}, IsoText{"13:05:09.070", true},
                                         IsoText{"23:59:59.999", true}, IsoText{"24:00", false},
                                         IsoText{"24:00:00", false}, IsoText{"12:60", false},
                                         IsoText{"12:00:60", false}, IsoText{"1:05", false},
                                         IsoText{"13:05:9", false}, IsoText{"13:05:09.07", false},
                                         IsoText{"13:05:09.0700", false}, IsoText{"13.05.09", false},
                                         IsoText{"13:05:09,070", false}, IsoText{"13:05 ", false},
                                         IsoText{"-1:05", false}, IsoText{"ab:cd", false},
                                         IsoText{"", false}));
// clang-format on

TEST(StorageForms, ParsedTimesHaveTheirValue)
{
    // HH:MM reads as that time with zero seconds, equal to encodeTime exactly.
    EXPECT_EQ(parseIsoTime("13:05"), std::optional<DateTime>(encodeTime(13, 5)));
    EXPECT_EQ(parseIsoTime("13:05:09.070"), std::optional<DateTime>(encodeTime(13, 5, 9, 70)));
    EXPECT_EQ(toIsoTime(46366.5), "12:00:00");
    // 46366.99 is 23:45:36 on the same day; toIsoDate drops the time.
    EXPECT_EQ(toIsoDate(46366.99), "2026-12-10");
}

// The millisecond forms agree with the fraction forms: the same texts taken and refused with
// the same time, and every time of day written as toIsoTime writes it.
TEST(StorageForms, MillisecondFormsAgreeWithTheFractionForms)
{
    // Texts both parsers must take or refuse alike; where taken, the millisecond value must equal
    // timeToMs of the fraction.
    for (const char* text : {"00:00", "23:59", "13:05:09", "13:05:09.070", "23:59:59.999", "00:00:00.001", "24:00",
                             "12:60", "12:00:60", "13:05:9", "13:05:09.07", "13.05.09", "ab:cd", ""}) {
        const auto fraction = parseIsoTime(text);
        const auto ms = parseIsoTimeMs(text);
        ASSERT_EQ(ms.has_value(), fraction.has_value()) << text;
        if (ms) {
            EXPECT_EQ(*ms, timeToMs(*fraction)) << text;
        }
    }
    // Every 997th millisecond across the day, a step sharing no factor with 1000 so the
    // millisecond digits vary, plus the first and last 2000.
    std::vector<std::int64_t> times;
    for (std::int64_t ms = 0; ms < kMsPerDay; ms += 997)
        times.push_back(ms);
    for (std::int64_t ms = 0; ms < 2000; ++ms) {
        times.push_back(ms);
        times.push_back(kMsPerDay - 1 - ms);
    }
    for (const std::int64_t ms : times) {
        const std::string text = isoTimeOfMs(ms);
        // Written as a fraction of the day, the same milliseconds must give the same text from
        // toIsoTime.
        ASSERT_EQ(text, toIsoTime(static_cast<double>(ms) / static_cast<double>(kMsPerDay))) << ms;
        ASSERT_EQ(parseIsoTimeMs(text), std::optional<std::int64_t>(ms)) << text;
    }
    // isoTimeOfMs clamps: a negative time writes as midnight and a full day as the last
    // millisecond.
    EXPECT_EQ(isoTimeOfMs(-5), "00:00:00");
    EXPECT_EQ(isoTimeOfMs(kMsPerDay), "23:59:59.999");
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(toIsoDate(encodeDate(1, 2, 3)), "0001-02-03");
    EXPECT_EQ(toIsoDate(encodeDate(9999, 12, 31)), "9999-12-31");
}

} // namespace
} // namespace core
