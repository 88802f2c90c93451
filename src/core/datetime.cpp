/*
 * Converts day-number doubles to and from calendar dates, times of day, milliseconds and ISO
 * storage text. Dates go through std::chrono sys_days counted from kEpoch. dayNumber clamps any
 * value into years 1 to 9999 first, so decoding never leaves that range. The time of day is the
 * fraction, rounded to whole milliseconds by timeToMs, which decodeTime, toMs and the ISO writers
 * build on. Encoding throws ConvertError on bad input, while parsing returns nullopt. All text
 * comes from appendPadded and the fixed-width writer at the end.
 */
#include "core/datetime.h"

#include <QDate>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/error.h"

namespace core {

namespace {

namespace chr = std::chrono;

// Day numbers count from the epoch day, 30 December 1899, on the proleptic Gregorian calendar.
constexpr chr::sys_days kEpoch{chr::year{1899} / chr::December / 30};

// No range check is made: callers pass only dates isValidDate accepted, or constants. Dates before
// the epoch give negative numbers, and 1900-01-01 gives 2.
constexpr std::int64_t dayNumberOf(int year, int month, int day)
{
    const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(day)}};
    return (chr::sys_days{ymd} - kEpoch).count();
}

// This is the inverse of dayNumberOf. Given a number between kFirstDay and kLastDay, it yields a
// year from 1 to 9999.
constexpr Ymd ymdOf(std::int64_t dayNumber)
{
    const chr::year_month_day ymd{kEpoch + chr::days{dayNumber}};
    return Ymd{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// These are the bounds dayNumber clamps to; the asserts below check them at compile time.
constexpr std::int64_t kFirstDay = dayNumberOf(1, 1, 1);
constexpr std::int64_t kLastDay = dayNumberOf(9999, 12, 31);

static_assert(ymdOf(0) == Ymd{1899, 12, 30});
static_assert(dayNumberOf(1900, 1, 1) == 2);
static_assert(kFirstDay == -693593 && ymdOf(kFirstDay) == Ymd{1, 1, 1});
static_assert(kLastDay == 2958465 && ymdOf(kLastDay) == Ymd{9999, 12, 31});

/// The day number of a value, kept inside years 1 ... 9999 (NaN counts as day 0).
std::int64_t dayNumber(DateTime value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // trunc rounds towards zero: -1.25 gives day -1, and timeOf gives it the time 0.25.
    const double whole = std::trunc(value);
    if (whole < static_cast<double>(kFirstDay)) {
        return kFirstDay;
    }
    if (whole > static_cast<double>(kLastDay)) {
        return kLastDay;
    }
    return static_cast<std::int64_t>(whole);
}

void appendPadded(std::string& out, std::int64_t v, int width)
{
    // Digits written from the right into a buffer of its own: the register's and the
    // history's times are written by the million.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    // The magnitude is taken in unsigned arithmetic, so even the most negative int64 is negated
    // without overflow.
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) {
        out += '-';
    }
    // Zeros pad up to width, and longer numbers are kept whole: month 123 is written "123".
    for (auto i = end - p; i < width; ++i) {
        out += '0';
    }
    out.append(p, end);
}

std::string dateText(int year, int month, int day)
{
    std::string s;
    appendPadded(s, year, 4);
    s += '-';
    appendPadded(s, month, 2);
    s += '-';
    appendPadded(s, day, 2);
    return s;
}

std::string timeText(int hour, int minute, int second, int msec)
{
    std::string s;
    s.reserve(12);
    appendPadded(s, hour, 2);
    s += ':';
    appendPadded(s, minute, 2);
    s += ':';
    appendPadded(s, second, 2);
    // Milliseconds are appended only when nonzero, giving the two storage forms.
    if (msec != 0) {
        s += '.';
        appendPadded(s, msec, 3);
    }
    return s;
}

/// Reads `count` decimal digits at `pos`; -1 when any of them is not a digit.
int digitsAt(std::string_view text, std::size_t pos, std::size_t count)
{
    // Callers check the text's length first, so every index read here lies inside it.
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

bool isValidDate(int year, int month, int day)
{
    // chrono's month and day keep only a byte: the ranges are checked before they are made.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    // year_month_day_last gives the month's last day with leap years counted, for example 29 for
    // February 2024.
    const chr::year_month_day_last last{chr::year{year}, chr::month_day_last{chr::month{static_cast<unsigned>(month)}}};
    return static_cast<unsigned>(day) <= static_cast<unsigned>(last.day());
}

DateTime encodeDate(int year, int month, int day)
{
    if (!isValidDate(year, month, day)) {
        // The message shows the parts as given, for example '2023-02-30'.
        throw ConvertError("'" + dateText(year, month, day) + "' is not a valid date");
    }
    return static_cast<DateTime>(dayNumberOf(year, month, day));
}

Ymd decodeDate(DateTime value) { return ymdOf(dayNumber(value)); }

DateTime encodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999) {
        throw ConvertError("'" + timeText(hour, minute, second, msec) + "' is not a valid time");
    }
    // Whole milliseconds are counted in int64 and then divided by the day's length: 12:00 gives
    // 0.5.
    const std::int64_t ms = ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + msec;
    return static_cast<DateTime>(ms) / static_cast<DateTime>(kMsPerDay);
}

Hms decodeTime(DateTime value)
{
    // timeToMs never returns a full day, so the hour stays within 0 to 23.
    std::int64_t ms = timeToMs(value);
    Hms t;
    t.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    t.second = static_cast<int>(ms % 60);
    ms /= 60;
    t.minute = static_cast<int>(ms % 60);
    t.hour = static_cast<int>(ms / 60);
    return t;
}

DateTime dateOf(DateTime value)
{
    return std::trunc(value) + 0.0; // + 0.0 turns -0 into 0
}

DateTime timeOf(DateTime value)
{
    // NaN and infinities both fail isfinite and give time 0.
    if (!std::isfinite(value)) {
        return 0.0;
    }
    // fabs gives negative values a positive fraction: -1.25 has time 0.25.
    return std::fabs(value - std::trunc(value));
}

int dayOfWeek(DateTime value)
{
    // Because dayNumber clamps, every value, NaN included, has a weekday.
    const chr::weekday wd{kEpoch + chr::days{dayNumber(value)}};
    return static_cast<int>(wd.c_encoding()) + 1; // c_encoding: 0 = Sunday
}

std::string_view weekdayName(int dow)
{
    static constexpr std::string_view kNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
    if (dow < 1 || dow > 7) {
        return {};
    }
    return kNames[dow - 1];
}

std::int64_t timeToMs(DateTime value)
{
    // A fraction just below 1 can round to a full day: 0.9999999999 becomes 86'400'000, which is
    // held at 86'399'999.
    const std::int64_t ms = std::llround(timeOf(value) * static_cast<double>(kMsPerDay));
    return ms >= kMsPerDay ? kMsPerDay - 1 : ms;
}

std::int64_t toMs(DateTime value) { return dayNumber(value) * kMsPerDay + timeToMs(value); }

QDate toQDate(DateTime value)
{
    const Ymd d = decodeDate(value);
    return QDate(d.year, d.month, d.day);
}

DateTime fromQDate(const QDate& date)
{
    // An invalid QDate throws instead of being encoded.
    if (!date.isValid()) {
        throw ConvertError("An empty or invalid date cannot be converted");
    }
    return encodeDate(date.year(), date.month(), date.day());
}

std::string toIsoDate(DateTime value)
{
    const Ymd d = decodeDate(value);
    return dateText(d.year, d.month, d.day);
}

std::string toIsoTime(DateTime value)
{
    const Hms t = decodeTime(value);
    return timeText(t.hour, t.minute, t.second, t.msec);
}

std::optional<DateTime> parseIsoDate(std::string_view text)
{
    // The fixed layout is checked before any digit is read, so digitsAt stays inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // Validity is checked here, so the encodeDate below cannot throw.
    if (year < 0 || month < 0 || day < 0 || !isValidDate(year, month, day)) {
        return std::nullopt;
    }
    return encodeDate(year, month, day);
}

std::optional<DateTime> parseIsoTime(std::string_view text)
{
    const std::optional<std::int64_t> ms = parseIsoTimeMs(text);
    if (!ms) {
        return std::nullopt;
    }
    return static_cast<DateTime>(*ms) / static_cast<DateTime>(kMsPerDay);
}

std::optional<std::int64_t> parseIsoTimeMs(std::string_view text)
{
    // Only HH:MM, HH:MM:SS and HH:MM:SS.zzz are accepted; missing seconds and milliseconds count
    // as 0.
    if (text.size() != 5 && text.size() != 8 && text.size() != 12) {
        return std::nullopt;
    }
    if (text[2] != ':') {
        return std::nullopt;
    }
    const int hour = digitsAt(text, 0, 2);
    const int minute = digitsAt(text, 3, 2);
    int second = 0;
    int msec = 0;
    if (text.size() >= 8) {
        if (text[5] != ':') {
            return std::nullopt;
        }
        second = digitsAt(text, 6, 2);
    }
    if (text.size() == 12) {
        if (text[8] != '.') {
            return std::nullopt;
        }
        // Three digits limit msec to 0 to 999, so the check below tests only for -1.
        msec = digitsAt(text, 9, 3);
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0) {
        return std::nullopt;
    }
    return ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + msec;
}

std::size_t writeIsoTimeOfMs(std::int64_t ms, char* out)
{
    // After the clamp the hour is at most 23, so `two` always gets a value below 100.
    ms = std::clamp<std::int64_t>(ms, 0, kMsPerDay - 1);
    const auto two = [&](std::size_t at, std::int64_t v) {
        out[at] = static_cast<char>('0' + v / 10);
        out[at + 1] = static_cast<char>('0' + v % 10);
    };
    const std::int64_t msec = ms % 1000;
    const std::int64_t seconds = ms / 1000;
    two(0, seconds / 3600);
    out[2] = ':';
    two(3, seconds / 60 % 60);
    out[5] = ':';
    two(6, seconds % 60);
    // A whole second writes only HH:MM:SS, as timeText does.
    if (msec == 0)
        return 8;
    out[8] = '.';
    out[9] = static_cast<char>('0' + msec / 100);
    two(10, msec % 100);
    return kIsoTimeMaxLength;
}

std::string isoTimeOfMs(std::int64_t ms)
{
    // No terminator is written; the string is built from the returned length.
    char text[kIsoTimeMaxLength];
    return std::string(text, writeIsoTimeOfMs(ms, text));
}

} // namespace core
