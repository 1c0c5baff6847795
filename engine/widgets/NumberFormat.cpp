/*
 * Builds label text by appending to a string the caller owns. AppendFormatted walks the pattern,
 * copies literal text and hands each placeholder to AppendPlain or, for the n form, to
 * AppendNumeric, which calls AppendGrouped. Only grouped numbers use the separators of the shared
 * NumberLocale; plain ones ignore them. FormatText and FormatN0 run the same code on a new string.
 */
#include "engine/widgets/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

NumberLocale& NumberLocale::Current() {
  // The settings are read once, on the first call, so later changes to them are not seen. The
  // returned object can be modified and is shared by all callers.
  static NumberLocale locale = [] {
    NumberLocale l;
    l.group = Settings::Get().String("ui.numberGroupSeparator", l.group);
    l.decimal = Settings::Get().String("ui.numberDecimalSeparator", l.decimal);
    return l;
  }();
  return locale;
}

namespace {

// Digits of a non-negative integer given as text, grouped by threes.
void AppendDigitsGrouped(std::string& out, std::string_view digits, const std::string& group) {
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes where the digits left are a multiple of three: in "1234567" before index 1
    // (six left) and index 4 (three left). The test on i keeps "123" from starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += group;
    out += digits[i];
  }
}

}  // namespace

void AppendGrouped(std::string& out, std::int64_t value, const NumberLocale& locale) {
  char buf[24];
  // Negated as unsigned, because the lowest int64 has no positive signed counterpart. Its
  // magnitude, 2 to the 63rd, fits here, and the 20 digits of the largest uint64 fit in buf.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
  // Written apart from the digits, so the sign does not count in the grouping.
  if (value < 0) out += '-';
  AppendDigitsGrouped(out, std::string_view(buf, static_cast<size_t>(res.ptr - buf)), locale.group);
}

void AppendGrouped(std::string& out, double value, int decimals, const NumberLocale& locale) {
  if (!std::isfinite(value)) {
    out += std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    return;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // Fixed notation, rounded half away from zero on the decimal digits.
  double scale = std::pow(10.0, decimals);
  // Scaling moves the last wanted decimal to the units place: 1234.5 with 2 decimals becomes
  // 123450. Rounding the absolute value treats both signs alike, so 2.5 gives 3 and -2.5 gives -3.
  double rounded = std::round(std::fabs(value) * scale);
  // The largest double has 309 digits in fixed notation.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 0);
  std::string_view all(buf, static_cast<size_t>(res.ptr - buf));
  // The digits are split from the right: "123450" with 2 decimals gives "1234" and "50". With too
  // few digits the whole part is 0.
  std::string_view whole = all.size() > static_cast<size_t>(decimals) ? all.substr(0, all.size() - static_cast<size_t>(decimals)) : std::string_view("0");
  std::string frac;
  if (decimals > 0) {
    std::string_view f = all.size() > static_cast<size_t>(decimals) ? all.substr(all.size() - static_cast<size_t>(decimals)) : all;
    // Restores zeros lost in scaling: 0.05 with 2 decimals is the digit "5", padded to "05".
    frac.assign(static_cast<size_t>(decimals) - f.size(), '0');
    frac += f;
  }
  // Decided after rounding, so -0.001 with 2 decimals prints as 0.00 without a minus.
  if (std::signbit(value) && rounded != 0) out += '-';
  AppendDigitsGrouped(out, whole, locale.group);
  if (decimals > 0) {
    out += locale.decimal;
    out += frac;
  }
}

std::string FormatN0(std::int64_t value) {
  std::string s;
  AppendGrouped(s, value, NumberLocale::Current());
  return s;
}

namespace {

void AppendPlain(std::string& out, const FormatArg& arg) {
  if (auto* i = std::get_if<std::int64_t>(&arg)) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, *i);
    out.append(buf, res.ptr);
  } else if (auto* d = std::get_if<double>(&arg)) {
    if (!std::isfinite(*d)) {
      out += std::isnan(*d) ? "NaN" : (*d < 0 ? "-Infinity" : "Infinity");
      return;
    }
    char buf[64];
    // Without a precision, to_chars picks the shorter of fixed and exponent form, so 0.1 stays
    // "0.1" and 1e20 becomes "1e+20".
    auto res = std::to_chars(buf, buf + sizeof buf, *d);
    out.append(buf, res.ptr);
  } else {
    out += std::get<std::string_view>(arg);
  }
}

bool AppendNumeric(std::string& out, const FormatArg& arg, int decimals) {
  const NumberLocale& locale = NumberLocale::Current();
  if (auto* i = std::get_if<std::int64_t>(&arg)) {
    // Whole numbers stay integers here; as a double, 9007199254740993 would print as
    // 9007199254740992.
    if (decimals == 0) {
      AppendGrouped(out, *i, locale);
    } else {
      AppendGrouped(out, static_cast<double>(*i), decimals, locale);
    }
    return true;
  }
  if (auto* d = std::get_if<double>(&arg)) {
    AppendGrouped(out, *d, decimals, locale);
    return true;
  }
  // A text has no numeric form; false makes the caller keep the placeholder.
  return false;
}

}  // namespace

void AppendFormatted(std::string& out, std::string_view pattern, std::initializer_list<FormatArg> args) {
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    // Doubled braces are tested before placeholders, so "{{0}}" yields "{0}" and not an argument.
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out += '}';
      i += 2;
      continue;
    }
    // A single closing brace outside a placeholder is copied like other text.
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    size_t close = pattern.find('}', i);
    // With no closing brace the rest of the pattern is copied as it stands.
    if (close == std::string_view::npos) {
      out.append(pattern.substr(i));
      return;
    }
    std::string_view placeholder = pattern.substr(i + 1, close - i - 1);
    // For "0:n0" the index text is "0" and the format "n0". Without a colon find returns npos and
    // the whole placeholder is the index.
    std::string_view indexText = placeholder.substr(0, placeholder.find(':'));
    std::string_view format = indexText.size() < placeholder.size() ? placeholder.substr(indexText.size() + 1) : std::string_view{};
    unsigned index = 0;
    auto [end, ec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    // The number must use up the whole index text: "1x" parses as 1 but stops early and is
    // refused.
    bool ok = ec == std::errc{} && end == indexText.data() + indexText.size() && index < args.size();
    if (ok) {
      const FormatArg& arg = args.begin()[index];
      if (format.empty()) {
        AppendPlain(out, arg);
      } else if ((format[0] == 'n' || format[0] == 'N')) {
        int decimals = 2;  // "{0:n}" has two decimals
        if (format.size() > 1) {
          auto r = std::from_chars(format.data() + 1, format.data() + format.size(), decimals);
          ok = r.ec == std::errc{} && r.ptr == format.data() + format.size();
        }
        ok = ok && AppendNumeric(out, arg, decimals);
      } else {
        ok = false;
      }
    }
    if (!ok) {
      Log::DevWarning("format: cannot fill '{}' in '{}'", pattern.substr(i, close - i + 1), pattern);
      // A failed placeholder has appended nothing so far, so its original text goes in unbroken.
      out.append(pattern.substr(i, close - i + 1));
    }
    i = close + 1;
  }
}

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  AppendFormatted(out, pattern, args);
  return out;
}

}  // namespace engine
