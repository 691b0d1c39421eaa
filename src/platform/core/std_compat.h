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
#include <cstddef>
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

// The forms for floating-point numbers where the library has none, kept apart so that the
// suite can hold them against the library's own where it has them.
namespace fallback {

// Read with strtod and strtof under std::from_chars's rules: no leading white space, no
// '+', no hexadecimal (of "0x10" only the 0 is read); out of range leaves the value as it
// was.
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) last = p + 1;
    const std::string copy(first, last);
    char* end = nullptr;
    errno = 0;
    T parsed;
    if constexpr (std::is_same_v<T, float>)
        parsed = std::strtof(copy.c_str(), &end);
    else
        parsed = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - copy.c_str());
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
        return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

// The shortest characters that read back as the same number, fixed or scientific,
// whichever is shorter (fixed on a tie), as std::to_chars writes it.
template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    auto readsBack = [value](const char* text) {
        if constexpr (std::is_same_v<T, float>)
            return std::strtof(text, nullptr) == value;
        else
            return std::strtod(text, nullptr) == value;
    };
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        char buffer[400];
        std::string scientific, fixed;
        for (int digits = 0; digits <= 17; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*e", digits, static_cast<double>(value));
            if (readsBack(buffer)) {
                scientific = buffer;
                break;
            }
        }
        for (int digits = 0; digits <= 330; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*f", digits, static_cast<double>(value));
            if (readsBack(buffer)) {
                fixed = buffer;
                break;
            }
        }
        text = !fixed.empty() && fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (static_cast<std::ptrdiff_t>(text.size()) > last - first)
        return {last, std::errc::value_too_large};
    for (char c : text) *first++ = c;
    return {first, std::errc()};
}

}  // namespace fallback

#if defined(__cpp_lib_to_chars)
using std::from_chars;
using std::to_chars;
#else
template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return fallback::from_chars(first, last, value);
    else
        return std::from_chars(first, last, value);
}

template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
    if constexpr (std::is_floating_point_v<T>)
        return fallback::to_chars(first, last, value);
    else
        return std::to_chars(first, last, value);
}
#endif

}  // namespace sb::compat
