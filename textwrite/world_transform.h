#pragma once

#include <memory>

namespace tavrine {

// A change of the points' world coordinates before they are printed (a
// reprojection). One object serves one writer: a writer on another thread
// takes a clone.
class WorldTransform {
public:
    virtual ~WorldTransform() = default;
    // z is the file's height on the way in; it changes only where
    // transforms_height() says so.
    virtual void apply(double& x, double& y, double& z) = 0;
    virtual std::unique_ptr<WorldTransform> clone() const = 0;
    // Decimals that x and y gain (or lose, if negative) in the new units.
    virtual int horizontal_decimal_shift() const = 0;
    virtual bool transforms_height() const = 0;
    // x and y come out in degrees (at most three digits before the point),
    // which a text's size is estimated by.
    virtual bool horizontal_in_degrees() const { return false; }
};

}  // namespace tavrine
