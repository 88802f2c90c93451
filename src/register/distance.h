#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace core {
class Regional;
}

namespace store {
class Database;
}

namespace registers {

/// The great-circle distance in metres between two places given in signed decimal degrees,
/// on a sphere of the earth's mean radius (6,371 km): a tenth of a degree of latitude is
/// 11,119 m.
double metresBetween(double lat1, double lon1, double lat2, double lon2);

/// When a clocking counts as made far from its employee: farther than `maxMetres` from the
/// employee's Lat and Lon, or from the default clock location (`siteLat`, `siteLon`) for an
/// employee without them. A limit of 0 lists nothing.
struct DistanceRule {
    double maxMetres = 0;
    double siteLat = 0;
    double siteLon = 0;
    bool on() const { return maxMetres > 0; }
};

/// The rule from the setup texts MAX_DISTANCE, LATITUDE and LONGITUDE (regional separator or
/// a point; an empty MAX_DISTANCE is 0). Throws core::Error naming MAX_DISTANCE when it is no
/// number or is negative, or the default location when the rule is on and it is no number.
DistanceRule distanceRuleFrom(const std::string& maxDistance, const std::string& latitude, const std::string& longitude,
                              const core::Regional& regional);

/// The place an employee's clockings are measured from: the employee's own Lat and Lon, or
/// the default clock location when either is empty.
std::pair<double, double> employeePlace(const std::optional<double>& lat, const std::optional<double>& lon,
                                        const DistanceRule& rule);

/// The clockings' far marks as the Download page shows them: the places of the employees by
/// clock number (MobileNo and PayrollNo), read once. A number that no employee or more than
/// one employee has is measured from nowhere.
class FarClockings {
public:
    FarClockings(store::Database& db, const DistanceRule& rule);
    /// Whole metres from the place of the number's employee when farther than the rule allows.
    std::optional<std::int64_t> farBy(const std::string& number, double lat, double lon) const;

private:
    DistanceRule rule_;
    std::unordered_map<std::string, std::optional<std::pair<double, double>>> places_;
};

} // namespace registers
