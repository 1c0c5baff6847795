#pragma once
// Text formatting for labels: "{0}", "{1}" … placeholders and the numeric form "{0:n0}"
// (thousands grouped with the locale's separator, N decimals for "nN"). Panels build their label
// texts with it ("SCORE\n{0}", "{0:n0}", "{0} ({1}/{2})").
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One argument of FormatText: an integer, a floating-point number or a text.
using FormatArg = std::variant<std::int64_t, double, std::string_view>;

// The group and decimal separators: the settings "ui.numberGroupSeparator" (",") and
// "ui.numberDecimalSeparator" (".") when set; tests may set them directly.
struct NumberLocale {
  std::string group = ",";
  std::string decimal = ".";
  static NumberLocale& Current();
};

// Appends `value` with its thousands grouped and `decimals` digits after the separator
// (rounded half away from zero): 1234567 → "1,234,567"; -1234.5 with 2 → "-1,234.50".
void AppendGrouped(std::string& out, double value, int decimals, const NumberLocale& locale);
void AppendGrouped(std::string& out, std::int64_t value, const NumberLocale& locale);
std::string FormatN0(std::int64_t value);

// Replaces "{i}" by argument i (integers in decimal, floating-point numbers in their shortest
// round-trip form, texts as they are) and "{i:nK}" / "{i:NK}" by the grouped form with K decimals.
// "{{" and "}}" are literal braces. A placeholder with no argument or an unknown format is kept
// as written (and noted in development builds).
void AppendFormatted(std::string& out, std::string_view pattern, std::initializer_list<FormatArg> args);
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace engine
