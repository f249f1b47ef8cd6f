// A SYSTEMTIME of the test's choosing; the day of the week is left 0.
#pragma once

#include <windows.h>

namespace kivo {
namespace test {

inline SYSTEMTIME systemTime(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                             WORD milliseconds = 0) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

} // namespace test
} // namespace kivo
