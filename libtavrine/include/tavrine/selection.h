#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "tavrine/export.h"

namespace tavrine {

// Which points of each file a conversion keeps, as the command line's
// selection options say it: every test that is set must pass, and of the
// points that pass, the first and every `every`th after it are kept,
// counted per file. Empty: every point.
class TAVRINE_API Selection {
public:
    Selection();
    Selection(const Selection& other);
    Selection(Selection&&) noexcept;
    Selection& operator=(const Selection& other);
    Selection& operator=(Selection&&) noexcept;
    ~Selection();

    // The options a selection takes, as the command line names them
    // without its dashes: "class", "drop-class", "return", "drop-flag",
    // "area", "z-range", "time-range", "every".
    static std::span<const std::string_view> options();
    // The words an option's text is made of, where it has any: the flags of
    // "drop-flag", "first", "last" and "single" of "return", "rect:",
    // "tile:" and "circle:" of "area". Empty for the others.
    static std::span<const std::string_view> words(std::string_view option);

    // Sets the test `option` names from the command line's text for it
    // ("1,3-5,9", "rect:0,0,10,10"); an area adds to the areas before.
    // Throws std::invalid_argument in the command line's words ("--class:
    // '256' is not a class (0 to 255)"), the selection left as it was.
    Selection& set(std::string_view option, std::string_view text);

    bool empty() const;

    struct Tests;  // what the engine reads; defined by the library
    const Tests& tests() const;

private:
    std::unique_ptr<Tests> tests_;
};

}  // namespace tavrine
