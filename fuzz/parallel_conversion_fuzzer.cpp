// Converts a file made of arbitrary bytes on two threads, as a run converts
// it: the unit plan, the units read on the workers' own streams and the
// ordered writer, then the one reader from where the units stopped. Small
// units make small inputs plan many. Run under a malloc limit, an allocation
// sized by a count the file claims but cannot hold is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "convert/parallel_conversion.h"
#include "fuzz/fuzz_limits.h"
#include "lasread/las_file_reader.h"
#include "textwrite/text_point_writer.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The workers open the input by name, so the bytes go to a file first.
class InputFile {
public:
    InputFile(const uint8_t* data, size_t size) {
        const int fd = ::mkstemp(name_);
        if (fd < 0) return;
        ok_ = ::write(fd, data, size) == static_cast<ssize_t>(size);
        ::close(fd);
    }
    ~InputFile() { ::unlink(name_); }
    bool ok() const { return ok_; }
    const char* name() const { return name_; }

private:
    char name_[32] = "/tmp/tavrine_fuzz_XXXXXX";
    bool ok_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputFile input(data, size);
    if (!input.ok()) return 0;
    tavrine::LasFileReader reader;
    if (!reader.open(input.name(), 65536)) return 0;
    std::unique_ptr<std::FILE, FileCloser> sink(std::fopen("/dev/null", "wb"));
    if (!sink) return 0;
    tavrine::TextPointWriter writer;
    if (writer.open(sink.get(), &reader.header, "xyzit", std::nullopt)) {
        tavrine::ParallelWorkspace workspace;
        const tavrine::ParallelOutcome outcome = tavrine::convert_in_parallel(
            reader, writer, 2, {.run_points = 64, .max_unit_points = 1000, .min_parallel_points = 0},
            workspace, [](int64_t) {});
        if (!outcome.write_failed && !outcome.reader_lost) {
            for (int64_t n = 0; n < tavrine::fuzz::kMaxPoints && reader.read_point(); ++n) {
                if (!writer.write_point(reader.point)) break;
            }
        }
    }
    writer.close();
    reader.close();
    return 0;
}
