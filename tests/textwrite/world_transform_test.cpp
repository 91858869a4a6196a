// Coordinates changed before they are printed: decimals shifted with the
// units, heights kept unless the transform moves them, the same text from a
// writer that formats like the first one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temporary_stream.h"
#include "textwrite/text_buffer.h"
#include "textwrite/world_transform.h"
#include "writer_test_support.h"

namespace tavrine {
namespace {

// Moves each point by a fixed amount; counts the clones made of it.
class Shift final : public WorldTransform {
public:
    Shift(double dx, double dz, int decimal_shift, bool height, int* clones)
        : dx_(dx), dz_(dz), decimal_shift_(decimal_shift), height_(height), clones_(clones) {}
    void apply(double& x, double& y, double& z) override {
        x += dx_;
        y -= dx_;
        if (height_) z += dz_;
    }
    std::unique_ptr<WorldTransform> clone() const override {
        ++*clones_;
        return std::make_unique<Shift>(dx_, dz_, decimal_shift_, height_, clones_);
    }
    int horizontal_decimal_shift() const override { return decimal_shift_; }
    bool transforms_height() const override { return height_; }

private:
    double dx_, dz_;
    int decimal_shift_;
    bool height_;
    int* clones_;
};

struct TransformCase {
    const char* name;
    double scale;
    int decimal_shift;
    bool height;
    std::optional<int> decimals;
    const char* line;  // the point (1234, -56, 789) raw, offsets 100, 200, 300
};

class WriterWorldTransform : public testing::TestWithParam<TransformCase> {};

TEST_P(WriterWorldTransform, PrintsTheMovedPointWithTheShiftedDecimals) {
    const TransformCase& c = GetParam();
    LasHeader header;
    header.x_scale_factor = header.y_scale_factor = header.z_scale_factor = c.scale;
    header.x_offset = 100;
    header.y_offset = 200;
    header.z_offset = 300;
    LasPoint point;
    point.x = 1234;
    point.y = -56;
    point.z = 789;
    int clones = 0;
    std::FILE* stream = test::temporary_stream();
    ASSERT_NE(stream, nullptr);
    TextPointWriter writer;
    writer.set_world_transform(std::make_unique<Shift>(0.25, 1.5, c.decimal_shift, c.height, &clones), c.decimals);
    ASSERT_TRUE(writer.open(stream, &header, "xyzi", std::nullopt));
    ASSERT_TRUE(writer.write_point(point));
    // A writer on another thread formats the same line with a clone of its own.
    TextPointWriter worker;
    worker.format_like(writer);
    TextBuffer text;
    worker.format_into(text, 0);
    worker.write_point(point);
    worker.finish_formatting();
    EXPECT_EQ(clones, 1);
    ASSERT_GE(writer.close(), 0);
    const std::string file = test::read_all(stream);
    std::fclose(stream);
    EXPECT_EQ(file, std::string(c.line) + "\r\n");
    EXPECT_EQ(std::string(text.text().data(), text.text().size()), file);
}

INSTANTIATE_TEST_SUITE_P(
    Units, WriterWorldTransform,
    testing::Values(
        TransformCase{"metres_to_degrees", 0.01, 5, false, {}, "112.5900000 199.1900000 307.89 0"},
        TransformCase{"degrees_to_metres", 0.0000001, -5, false, {}, "100.25 199.75 300.0000789 0"},
        TransformCase{"never_below_no_decimals", 0.001, -5, false, {}, "101 200 300.789 0"},
        TransformCase{"same_units", 0.001, 0, false, {}, "101.484 199.694 300.789 0"},
        TransformCase{"height_moved", 0.01, 0, true, {}, "112.59 199.19 309.39 0"},
        TransformCase{"precision_sets_every_axis", 0.01, 5, false, 3, "112.59000000 199.19000000 307.890 0"},
        TransformCase{"trimmed_scale_stays_trimmed", 0.5, 5, false, {}, "717.25 171.75 694.5 0"}),
    [](const testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
