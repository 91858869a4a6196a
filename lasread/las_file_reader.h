#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "las/byte_stream_in.h"
#include "lasread/las_reader.h"

namespace tavrine {

class PointItemReader;

// Opens a LAS or KVR file and delivers its points one at a time. Owns the
// file handle, the stream over it and the point item reader.
class LasFileReader : public LasReader {
public:
    LasFileReader();
    ~LasFileReader() override;

    // Opens the named file with a buffer of the given size, then reads and
    // checks its header (open on a stream).
    bool open(const char* file_name, uint32_t io_buffer_size = 65536);
    // Reads and checks the header and prepares point reading. The reader
    // takes the stream; a null stream fails with its message.
    virtual bool open(std::unique_ptr<ByteStreamIn> stream);

    int format() const override;
    bool seek(int64_t index) override;
    ByteStreamIn* get_stream() const override { return stream_.get(); }
    void close(bool close_stream = true) override;

protected:
    bool read_next_point() override;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> file_;  // null when opened on a caller's stream
    std::unique_ptr<ByteStreamIn> stream_;
    std::unique_ptr<PointItemReader> item_reader_;
};

}  // namespace tavrine
