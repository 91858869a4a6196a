#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "las/byte_stream_in.h"
#include "las/message_sink.h"
#include "lasread/las_reader.h"
#include "lasread/requantizer.h"

namespace tavrine {

class PointItemReader;

// Opens a LAS or KVR file and delivers its points one at a time. Owns the
// stream over the file and the point item reader. Its own messages and those
// of the parsers it drives go to `messages`, which must outlive it.
class LasFileReader : public LasReader {
public:
    explicit LasFileReader(MessageSink& messages = standard_error_sink());
    ~LasFileReader() override;

    // Opens the named file, read in blocks of the given size, then reads and
    // checks its header (open on a stream).
    bool open(const char* file_name, size_t block_size = size_t{1} << 20);
    // Opens an input of a batch as ByteStreamInFile::open_input does, never
    // waiting on a named pipe, then reads its header. A file the system will
    // not open is reported as open() reports it; a name holding a NUL byte
    // or, with `regular_only`, anything but a regular file with the reason
    // after the name. `reason` (if given) gets the reason why it did not open.
    bool open_input(std::string_view path, bool regular_only, size_t block_size = size_t{1} << 20,
                    std::string* reason = nullptr);
    // Reads and checks the header and prepares point reading. The reader
    // takes the stream; a null stream fails with its message.
    virtual bool open(std::unique_ptr<ByteStreamIn> stream);

    // The count the header claims, whole: point_count stops at the largest
    // that an int64_t holds.
    uint64_t announced_point_count() const;

    int format() const override;
    bool seek(int64_t index) override;
    ByteStreamIn* get_stream() const override { return stream_.get(); }
    void close(bool close_stream = true) override;

    // What a reader of the same file on another thread needs to deliver the
    // same points: the item reader that init set up (null before open), and
    // the re-quantization applied to each point (null for none).
    const PointItemReader* item_reader() const { return item_reader_.get(); }
    // The size of the open file in bytes, -1 when its stream cannot tell:
    // what bounds every count the header claims.
    int64_t file_size() const { return file_size_; }
    virtual const Requantizer* requantizer() const { return nullptr; }
    // Where this reader's messages go.
    MessageSink& messages() const { return *messages_; }

protected:
    bool read_next_point() override;

private:
    MessageSink* messages_;  // never null
    std::unique_ptr<ByteStreamIn> stream_;
    std::unique_ptr<PointItemReader> item_reader_;
    int64_t file_size_ = -1;
};

}  // namespace tavrine
