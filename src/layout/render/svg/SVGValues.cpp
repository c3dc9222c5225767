/*
 * Turns the text of SVG attributes into numbers, boxes, colours and matrices. Most readers share
 * one number pattern and pick out whatever matches it, so separators and units are skipped rather
 * than checked. ParseSVGTransform first splits the list into items and then runs the same number
 * search on each item's arguments. Colours go their own way: a "#" form, then an rgb form, then a
 * binary search of the name table.
 */
#include "layout/render/svg/SVGValues.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.1415927;

// Compiled once, on the first call. Digits before the point are optional and a sign starts a new
// number, so "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and .5.
const boost::regex& NumberPattern() {
    static const boost::regex pattern(R"([-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?)");
    return pattern;
}

bool IsHexDigit(char c) {
    // The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can be.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Trimmed(const std::string& value) {
    const auto begin = value.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    const auto end = value.find_last_not_of(" \t\r\n");
    return value.substr(begin, end - begin + 1);
}

igColor FromBytes(unsigned red, unsigned green, unsigned blue, double alpha) {
    return {float(red / 255.0), float(green / 255.0), float(blue / 255.0), float(alpha)};
}

} // namespace

std::vector<double> FindSVGNumbers(const std::string& value) {
    std::vector<double> numbers;
    for (boost::sregex_iterator it(value.begin(), value.end(), NumberPattern()), end; it != end; ++it)
        numbers.push_back(std::atof(it->str().c_str()));
    return numbers;
}

// Unlike ParseSVGNumber this does not search: text that does not start with a number gives 0, the
// same as a real zero.
double ReadSVGDecimal(const std::string& value) {
    return std::atof(value.c_str());
}

bool ParseSVGNumber(const std::string& value, double& number) {
    boost::smatch match;
    if (!boost::regex_search(value, match, NumberPattern())) return false;
    number = std::atof(match.str().c_str());
    if (value.find('%') != std::string::npos) number /= 100;
    return true;
}

bool ParseSVGViewBox(const std::string& value, Quarn::CoordRect& box) {
    const std::vector<double> numbers = FindSVGNumbers(value);
    if (numbers.size() < 4) return false;
    box = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

// The list is replaced even on failure, so the caller's old numbers are gone when this returns
// false.
bool ParseSVGNumberList(const std::string& value, std::vector<double>& numbers) {
    numbers = FindSVGNumbers(value);
    return !numbers.empty();
}

bool ParseSVGColor(const std::string& original, igColor& color) {
    std::string value = original;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // A value with a "#" is settled here and never reaches the later forms; url(#id) fails on its
    // length or its first character.
    if (value.find('#') != std::string::npos) {
        // Only the two hexadecimal forms are colours.
        std::string hex = Trimmed(value);
        if (hex.size() != 4 && hex.size() != 7) return false;
        if (hex[0] != '#' || !std::all_of(hex.begin() + 1, hex.end(), IsHexDigit)) return false;
        // Doubles each digit: "#f80" becomes "#ff8800". The braces copy the characters before the
        // assignment, so hex can be read while it is replaced.
        if (hex.size() == 4) hex = {'#', hex[1], hex[1], hex[2], hex[2], hex[3], hex[3]};
        const unsigned long rgb = std::strtoul(hex.c_str() + 1, nullptr, 16);
        color = FromBytes((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 1);
        return true;
    }
    if (value.find("rgb") != std::string::npos) {
        static const boost::regex pattern(R"([0-9]+\.?[0-9]*)");
        std::vector<double> numbers;
        for (boost::sregex_iterator it(value.begin(), value.end(), pattern), end; it != end; ++it)
            numbers.push_back(std::atof(it->str().c_str()));
        // An rgba() value with four numbers fails here.
        if (numbers.size() != 3) return false;
        const bool percent = value.find('%') != std::string::npos;
        unsigned channels[3];
        for (int i = 0; i < 3; ++i) {
            // One "%" makes all three numbers percentages. 50% is 127.5, which the conversion
            // below cuts to 127.
            const double n = percent ? numbers[i] * 255 / 100 : numbers[i];
            // Kept in range before the conversion: a channel of a thousand digits is 255.
            channels[i] = unsigned(std::clamp(n, 0.0, 255.0));
        }
        color = FromBytes(channels[0], channels[1], channels[2], 1);
        return true;
    }
    // A name of exactly 22 characters fills the key and leaves no terminating zero, so the
    // comparisons below use memcmp over the full width, not strcmp.
    if (value.size() > 22) return false;
    char key[22] = {};
    std::memcpy(key, value.data(), value.size());
    const SVGNamedColor* begin = kSVGColorTable;
    const SVGNamedColor* end = kSVGColorTable + kSVGColorTableSize;
    // Needs the table sorted by the bytes of the padded names; a row out of order could be missed.
    const SVGNamedColor* row = std::lower_bound(begin, end, key, [](const SVGNamedColor& r, const char* k) {
        return std::memcmp(r.name, k, sizeof r.name) < 0;
    });
    // The search gives the first row not below the key, which may be the end or another name.
    if (row == end || std::memcmp(row->name, key, sizeof key) != 0) return false;
    color = FromBytes(row->red, row->green, row->blue, row->alpha / 255.0);
    return true;
}

std::optional<Quarn::Coord3x3Matrix> ParseSVGTransform(const std::string& value) {
    using Quarn::Coord3x3Matrix;
    // The arguments may be blank, hence the empty tests below. Text that fits none of the six
    // forms is passed over without failing the list.
    static const boost::regex pattern(
        R"((translate\([0-9\.,\s\-+Ee]*\))|(scale\([0-9\.,\s\-+Ee]*\))|(rotate\([0-9\.,\s\-+Ee]*\))|)"
        R"((skewX\([0-9\.,\s\-+Ee]*\))|(skewY\([0-9\.,\s\-+Ee]*\))|(matrix\([0-9\.,\s\-+Ee]*\)))");
    Coord3x3Matrix matrix;
    for (boost::sregex_iterator it(value.begin(), value.end(), pattern), end; it != end; ++it) {
        const std::string item = it->str();
        const std::vector<double> n = FindSVGNumbers(item.substr(item.find('(')));
        Coord3x3Matrix step;
        if (item.starts_with("translate")) {
            if (n.empty()) return std::nullopt;
            step = Coord3x3Matrix::Translation(n[0], n.size() > 1 ? n[1] : 0);
        } else if (item.starts_with("scale")) {
            if (n.empty()) return std::nullopt;
            // A single number scales both axes, while a single translate number leaves y unmoved.
            step = Coord3x3Matrix::Scaling(n[0], n.size() > 1 ? n[1] : n[0]);
        } else if (item.starts_with("rotate")) {
            if (n.empty()) return std::nullopt;
            step = Coord3x3Matrix::Rotation(float(n[0] * kPi / 180));
            // Turns about a given point: move it to the origin, rotate, move back. rotate(90 10
            // 10) leaves (10,10) where it is.
            if (n.size() >= 3)
                step = Coord3x3Matrix::Translation(n[1], n[2]) * step * Coord3x3Matrix::Translation(-n[1], -n[2]);
        } else if (item.starts_with("skewX")) {
            if (n.empty()) return std::nullopt;
            step.c = std::tan(float(n[0] * kPi / 180));
        } else if (item.starts_with("skewY")) {
            if (n.empty()) return std::nullopt;
            step.b = std::tan(float(n[0] * kPi / 180));
        } else {
            // The other forms ignore surplus numbers; this one needs exactly six.
            if (n.size() != 6) return std::nullopt;
            step = {n[0], n[1], n[2], n[3], n[4], n[5]};
        }
        // Multiplying on the right makes the last item act on a point first: "translate(10)
        // scale(2)" takes x = 3 to 6, then to 16.
        matrix = matrix * step;
    }
    return matrix;
}
