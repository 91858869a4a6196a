#include "header_summary_of.h"

#include "convert/file_summary.h"
#include "crs_summary_of.h"

namespace tavrine {

HeaderSummary header_summary_of(const LasHeader& h) {
    HeaderSummary summary;
    fill_header_values(summary, h);
    summary.compressed = h.compression && h.compression->compressor != 0;
    summary.crs = crs_summary_of(read_coordinate_system(h));
    return summary;
}

}  // namespace tavrine
