// The date that TodayString reports: the local date, or one fixed by --date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chirovista {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

// "YYYY-MM-DD" as a date that exists; nothing otherwise.
std::optional<CalendarDate> ParseIsoDate(std::string_view text);

// MM-DD-YYYY.
std::string FormatDateText(const CalendarDate& date);

CalendarDate LocalToday();

}  // namespace chirovista
