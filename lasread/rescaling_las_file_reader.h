#pragma once

#include "lasread/las_file_reader.h"

namespace tavrine {

// A file reader that re-quantizes x, y and z to new scale factors (0 keeps
// that axis), so that the writer prints the chosen number of decimals.
// A coordinate that no longer fits in 32 bits at the new scale ends the
// reading with one "ERROR: " line; the points before it stay valid.
class RescalingLasFileReader : public LasFileReader {
public:
    RescalingLasFileReader(double x_scale_factor, double y_scale_factor, double z_scale_factor,
                           MessageSink& messages = standard_error_sink());
    ~RescalingLasFileReader() override;

    using LasFileReader::open;
    bool open(std::unique_ptr<ByteStreamIn> stream) override;

    const Requantizer* requantizer() const override { return &requantizer_; }

protected:
    bool read_next_point() override;

private:
    double target_x_scale_factor_, target_y_scale_factor_, target_z_scale_factor_;
    Requantizer requantizer_;
    bool out_of_range_ = false;  // set by the first coordinate that did not fit
};

}  // namespace tavrine
