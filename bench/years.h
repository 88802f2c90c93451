#pragma once

// The site that grows: 200 employees, one month a period, every clocking kept, posted month
// after month by the program itself; a month's work in year three against the first month's.

#include <filesystem>

namespace bench {

/// Writes `home` as the site after 36 months posted (the 37th month's calendar in place and
/// its clock file beside the home), and the same site before its first month.
void generateYears(const std::filesystem::path& home);

/// Times a month's work as tallix-cli processes on copies of both sites; prints the table.
/// Returns 0 when the targets are met.
int runYears(const std::filesystem::path& home, int runs);

} // namespace bench
