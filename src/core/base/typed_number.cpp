#include "core/base/typed_number.h"

#include <algorithm>
#include <cstdint>

namespace pos {
namespace {

// How a kind of value is typed: its decimals, the whole digits it may have
// and the example every refusal gives.
struct Scale {
    std::size_t decimals;
    std::size_t whole_digits;
    std::string_view example;
};

// "1234567.5" as the program writes numbers: "1,234,567.5".
std::string grouped(std::string plain) {
    const std::size_t start = plain.front() == '-' ? 1 : 0;
    std::size_t end = std::min(plain.find('.'), plain.size());
    while (end > start + 3) {
        end -= 3;
        plain.insert(end, 1, ',');
    }
    return plain;
}

template <class T>
struct Kind;

template <>
struct Kind<Money> {
    static constexpr Scale SCALE{2, 15, "12,50 o 12.50"};
    static Money make(std::int64_t units) { return Money::from_cents(units); }
    static std::int64_t units(Money m) { return m.cents(); }
    static std::string text(Money m) { return m.to_string(); }
};

template <>
struct Kind<Quantity> {
    static constexpr Scale SCALE{3, 15, "0,750 o 0.750"};
    static Quantity make(std::int64_t units) { return Quantity::from_thousandths(units); }
    static std::int64_t units(Quantity q) { return q.thousandths(); }
    static std::string text(Quantity q) { return q.to_plain_string(); }
};

template <>
struct Kind<Rate> {
    // DECIMAL(18,8) holds ten whole digits.
    static constexpr Scale SCALE{8, 10, "36,50 o 36.50"};
    static Rate make(std::int64_t units) { return Rate::from_units(units); }
    static std::int64_t units(Rate r) { return r.units(); }
    static std::string text(Rate r) { return r.to_short_string(); }
};

struct Reading {
    std::optional<std::int64_t> units;
    std::string refusal;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string without(std::string_view s, char c) {
    std::string out(s);
    std::erase(out, c);
    return out;
}

// "1.234.567": a head of one to three digits, then groups of exactly three.
bool well_grouped(std::string_view whole, char group) {
    std::size_t start = 0;
    for (bool head = true;; head = false) {
        const std::size_t end = std::min(whole.find(group, start), whole.size());
        const std::size_t size = end - start;
        if (head ? size < 1 || size > 3 : size != 3) return false;
        if (end == whole.size()) return true;
        start = end + 1;
    }
}

// One separator before three digits reads as thousands or as decimals
// alike, unless the head is 0 ("0,750"), which no grouping has.
bool reads_both_ways(std::string_view whole, std::string_view frac) {
    return frac.size() == 3 && !whole.empty() && whole.size() <= 3 && whole.front() != '0';
}

// The decimals as few as say the same value: "500" -> "5", "000" -> "".
std::string_view significant(std::string_view frac) {
    const auto last = frac.find_last_not_of('0');
    return last == std::string_view::npos ? std::string_view() : frac.substr(0, last + 1);
}

// "1,250" as the number without a thousands separator and as the decimal the
// same text would be ("1250", "1,25"): which one was meant is not said. A
// decimal of three digits is offered with a fourth, a zero ("1,2340"), which
// leaves no doubt.
std::string undecided(const std::string& field, std::string_view typed, std::string_view whole,
                      std::string_view frac, char separator, const Scale& scale) {
    const std::string as_whole = std::string(whole) + std::string(frac);
    const std::string_view decimals = significant(frac);
    if (decimals.size() > scale.decimals) {
        return field + " no deja claro si \"" + std::string(typed) + "\" es " + as_whole +
               ": escriba " + as_whole + ", sin separador de miles.";
    }
    std::string as_decimal(whole);
    if (!decimals.empty()) as_decimal += separator + std::string(decimals);
    if (decimals.size() == frac.size()) as_decimal += '0';
    return field + " no deja claro si \"" + std::string(typed) + "\" es " + as_whole + " o " +
           as_decimal + ": escriba " + as_whole + " o " + as_decimal + ".";
}

struct Separators {
    char decimal = 0;  // 0: none
    char group = 0;    // 0: none
    bool placed = true;
};

// Both kinds: the last one is the decimal separator, and only once. One
// kind once: the decimal separator; more than once: thousands.
Separators separators_of(std::string_view text) {
    const auto dots = std::count(text.begin(), text.end(), '.');
    const auto commas = std::count(text.begin(), text.end(), ',');
    if (dots > 0 && commas > 0) {
        const char decimal = text[text.find_last_of(".,")];
        return {decimal, decimal == '.' ? ',' : '.', (decimal == '.' ? dots : commas) == 1};
    }
    if (dots + commas == 1) return {dots > 0 ? '.' : ',', 0};
    if (dots + commas > 1) return {0, dots > 0 ? '.' : ','};
    return {};
}

Reading read_units(std::string_view text, const std::string& field, const Scale& scale) {
    const std::string example(scale.example);
    text = trimmed(text);
    const std::string_view typed = text;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.find_first_of("0123456789") == std::string_view::npos ||
        text.find_first_not_of("0123456789.,") != std::string_view::npos) {
        return {std::nullopt, field + " pide un número, como " + example + "."};
    }
    const std::string bad_grouping = field +
                                     " tiene los separadores de miles mal puestos: escriba el "
                                     "número sin ellos, como " +
                                     example + ".";
    const auto [decimal, group, placed] = separators_of(text);
    if (!placed) return {std::nullopt, bad_grouping};
    const std::size_t point = decimal != 0 ? text.find(decimal) : std::string_view::npos;
    const std::string_view whole = text.substr(0, point);
    const std::string_view frac =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (group == 0 && decimal != 0 && reads_both_ways(whole, frac)) {
        return {std::nullopt, undecided(field, typed, whole, frac, decimal, scale)};
    }
    if (group != 0 && !well_grouped(whole, group)) return {std::nullopt, bad_grouping};
    std::string digits = without(whole, group);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > scale.whole_digits) {
        return {std::nullopt, field + " admite como máximo " + std::to_string(scale.whole_digits) +
                                  " cifras antes de los decimales."};
    }
    std::int64_t units = 0;
    for (char c : digits) units = units * 10 + (c - '0');
    for (std::size_t i = 0; i < scale.decimals; ++i)
        units = units * 10 + (i < frac.size() ? frac[i] - '0' : 0);
    // Further decimals round half away from zero, as the store rounds.
    if (frac.size() > scale.decimals && frac[scale.decimals] >= '5') ++units;
    return {negative ? -units : units, {}};
}

// The program's plain form ("1.234"), with a fourth decimal zero where
// three would leave the reading undecided.
template <class T>
std::string entry_kind(T value) {
    std::string text = Kind<T>::text(value);
    const std::string_view digits = std::string_view(text).substr(text.front() == '-' ? 1 : 0);
    const std::size_t point = digits.find('.');
    if (point != std::string_view::npos &&
        reads_both_ways(digits.substr(0, point), digits.substr(point + 1)))
        text += '0';
    return text;
}

template <class T>
TypedNumber<T> read_kind(std::string_view text, const NumberField<T>& field) {
    const std::string named = "El campo \"" + std::string(field.label) + "\"";
    const Reading r = read_units(text, named, Kind<T>::SCALE);
    if (!r.units) return {std::nullopt, r.refusal};
    const T value = Kind<T>::make(*r.units);
    if (field.floor == NumberFloor::zero && value < T{})
        return {std::nullopt, named + " no admite números negativos."};
    if (field.floor == NumberFloor::above_zero && value <= T{})
        return {std::nullopt, named + " debe ser mayor que 0."};
    const std::int64_t size = *r.units < 0 ? -*r.units : *r.units;
    if (field.most && size > Kind<T>::units(*field.most))
        return {std::nullopt,
                named + " admite como máximo " + grouped(Kind<T>::text(*field.most)) + "."};
    return {value, {}};
}

}  // namespace

TypedNumber<Money> read_typed(std::string_view text, const NumberField<Money>& field) {
    return read_kind(text, field);
}

TypedNumber<Quantity> read_typed(std::string_view text, const NumberField<Quantity>& field) {
    return read_kind(text, field);
}

TypedNumber<Rate> read_typed(std::string_view text, const NumberField<Rate>& field) {
    return read_kind(text, field);
}

std::string entry_text(Money value) { return entry_kind(value); }
std::string entry_text(Quantity value) { return entry_kind(value); }
std::string entry_text(Rate value) { return entry_kind(value); }

}  // namespace pos
