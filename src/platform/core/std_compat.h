// What the standard library of the browser build's toolchain lacks, closed in one place: its
// libc++ has coroutines only under std::experimental, and no floating-point from_chars or
// to_chars. Code of the engine and the game names these as sb::coroutine_handle,
// sb::suspend_always and sb::compat::from_chars / to_chars; where the library has them, the
// names are the standard ones.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace sb {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sb
#else
#include <experimental/coroutine>
namespace sb {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sb
#endif

namespace sb::compat {

#if defined(__cpp_lib_to_chars)
using std::from_chars;
using std::to_chars;
#else
// Integers go to the library; floating-point numbers are read with strtod under the same
// rules as std::from_chars: no leading white space, no '+', no hexadecimal prefix.
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
    if constexpr (!std::is_floating_point_v<T>) {
        return std::from_chars(first, last, value);
    } else {
        const char* p = first;
        if (p != last && *p == '-') ++p;
        if (p == last ||
            !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
              *p == 'n' || *p == 'N') ||
            (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
            return {first, std::errc::invalid_argument};
        const std::string copy(first, last);
        char* end = nullptr;
        errno = 0;
        const long double parsed = std::strtold(copy.c_str(), &end);
        if (end == copy.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - copy.c_str());
        const T narrowed = static_cast<T>(parsed);
        if (errno == ERANGE || (std::isinf(narrowed) && !std::isinf(parsed)))
            return {stop, std::errc::result_out_of_range};
        value = narrowed;
        return {stop, std::errc()};
    }
}

template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
    if constexpr (!std::is_floating_point_v<T>) {
        return std::to_chars(first, last, value);
    } else {
        // The shortest form that reads back as the same number, as std::to_chars gives.
        char buffer[64];
        int n = 0;
        for (int precision = 1; precision <= 17; ++precision) {
            n = std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
            if (static_cast<T>(std::strtod(buffer, nullptr)) == value) break;
        }
        if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
        for (int i = 0; i < n; ++i) first[i] = buffer[i];
        return {first + n, std::errc()};
    }
}
#endif

}  // namespace sb::compat
