/*
 * Measures how far a clocking lies from the place it is checked against. metresBetween uses the
 * haversine formula, and distanceRuleFrom turns the setup texts into a DistanceRule. FarClockings
 * reads every employee's place once into a map keyed by clock number, so farBy only looks a number
 * up. While the rule's limit is 0, the constructor reads nothing and farBy always answers empty.
 */
#include "register/distance.h"

#include <cmath>
#include <numbers>

#include "core/error.h"
#include "core/numparse.h"
#include "core/regional.h"
#include "store/sqlite.h"

namespace registers {

double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kEarthRadius = 6'371'000.0;
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * kRadians;
    const double dLon = (lon2 - lon1) * kRadians;
    // a is the haversine of the central angle between the two points; the distance is 2R·asin(√a).
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push √a a hair above 1 for nearly opposite points; min keeps asin inside its
    // domain.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

DistanceRule distanceRuleFrom(const std::string& maxDistance, const std::string& latitude, const std::string& longitude,
                              const core::Regional& regional)
{
    DistanceRule rule;
    // An empty or all-blank MAX_DISTANCE leaves maxMetres at 0, so the rule is off and LATITUDE
    // and LONGITUDE are never parsed.
    if (maxDistance.find_first_not_of(' ') == std::string::npos)
        return rule;
    if (!core::tryParseRealOrPoint(maxDistance, regional, rule.maxMetres) || rule.maxMetres < 0
        || !std::isfinite(rule.maxMetres))
        throw core::Error("MAX_DISTANCE: '" + maxDistance + "' is not a number of metres from 0.");
    // A limit of exactly 0 parses but turns the rule off, so empty location texts do not throw
    // here.
    if (!rule.on())
        return rule;
    if (!core::tryParseRealOrPoint(latitude, regional, rule.siteLat)
        || !core::tryParseRealOrPoint(longitude, regional, rule.siteLon))
        throw core::Error("The default clock location '" + latitude + "', '" + longitude
                          + "' is not a latitude and a longitude: far clockings cannot be measured.");
    return rule;
}

std::pair<double, double> employeePlace(const std::optional<double>& lat, const std::optional<double>& lon,
                                        const DistanceRule& rule)
{
    if (!lat || !lon)
        return {rule.siteLat, rule.siteLon};
    return {*lat, *lon};
}

FarClockings::FarClockings(store::Database& db, const DistanceRule& rule) : rule_(rule)
{
    if (!rule_.on())
        return;
    store::Statement st(db, "SELECT ifnull(MobileNo, ''), ifnull(PayrollNo, ''), Lat, Lon FROM Employee");
    while (st.step()) {
        const auto lat = st.isNull(2) ? std::nullopt : std::optional<double>(st.columnReal(2));
        const auto lon = st.isNull(3) ? std::nullopt : std::optional<double>(st.columnReal(3));
        const auto place = employeePlace(lat, lon, rule_);
        const std::string mobile = st.columnText(0);
        const std::string payroll = st.columnText(1);
        const auto add = [&](const std::string& number) {
            if (number.empty())
                return;
            // The first employee with a number stores a place. A second one turns it to nullopt,
            // and try_emplace never overwrites, so a third cannot bring a place back.
            auto [it, fresh] = places_.try_emplace(number, place);
            if (!fresh)
                it->second.reset(); // a shared number: placed for none
        };
        add(mobile);
        // Skipped when equal, so an employee with the same MobileNo and PayrollNo is not taken as
        // sharing the number with themself.
        if (payroll != mobile)
            add(payroll);
    }
}

std::optional<std::int64_t> FarClockings::farBy(const std::string& number, double lat, double lon) const
{
    if (!rule_.on())
        return std::nullopt;
    const auto it = places_.find(number);
    if (it == places_.end() || !it->second)
        return std::nullopt;
    const double metres = metresBetween(it->second->first, it->second->second, lat, lon);
    // A clocking exactly at the limit is not far; beyond it the distance is rounded, e.g. 500.4 m
    // gives 500.
    if (metres <= rule_.maxMetres)
        return std::nullopt;
    return std::llround(metres);
}

} // namespace registers
