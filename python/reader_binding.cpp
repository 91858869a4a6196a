// The compiled half of the Python module: a reader that fills numpy arrays
// the Python half makes, with the interpreter released while it decodes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "convert_binding.h"
#include "option_values_binding.h"
#include "signal_watch.h"
#include "tavrine/reader.h"
#include "tavrine/selection.h"
#include "tavrine/version.h"

namespace py = pybind11;

namespace {

// numpy asks for huge pages for a large array. Where the kernel must first
// compact memory to find them, faulting the pages in costs several times
// more than the small pages of an array that a read writes once (366 MB:
// 1.2 s against 0.16 s here), so the pages the array has not touched yet
// are left small. Only a hint: a kernel that refuses it changes no value.
void use_small_pages(unsigned char* data, size_t bytes) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_NOHUGEPAGE);
}

const char* numpy_type(tavrine::ValueType type) {
    switch (type) {
        case tavrine::ValueType::int8: return "i1";
        case tavrine::ValueType::uint8: return "u1";
        case tavrine::ValueType::int16: return "<i2";
        case tavrine::ValueType::uint16: return "<u2";
        case tavrine::ValueType::int32: return "<i4";
        case tavrine::ValueType::uint32: return "<u4";
        case tavrine::ValueType::uint64: return "<u8";
        case tavrine::ValueType::float32: return "<f4";
        case tavrine::ValueType::float64: return "<f8";
    }
    return "u1";
}

// A file's text as Python shows it: bytes that are no UTF-8 replaced.
py::str text(const std::string& bytes) { return py::bytes(bytes).attr("decode")("utf-8", "replace"); }

py::dict header_dict(const tavrine::HeaderSummary& h) {
    py::dict d;
    d["version_major"] = h.version_major;
    d["version_minor"] = h.version_minor;
    d["global_encoding"] = h.global_encoding;
    d["system_identifier"] = py::bytes(h.system_identifier).attr("decode")("utf-8", "replace");
    d["generating_software"] = py::bytes(h.generating_software).attr("decode")("utf-8", "replace");
    d["file_creation_day"] = h.file_creation_day;
    d["file_creation_year"] = h.file_creation_year;
    d["point_data_format"] = h.point_data_format;
    d["point_data_record_length"] = h.point_data_record_length;
    d["number_of_point_records"] = h.number_of_point_records;
    d["x_scale_factor"] = h.x_scale_factor;
    d["y_scale_factor"] = h.y_scale_factor;
    d["z_scale_factor"] = h.z_scale_factor;
    d["x_offset"] = h.x_offset;
    d["y_offset"] = h.y_offset;
    d["z_offset"] = h.z_offset;
    d["min_x"] = h.min_x;
    d["min_y"] = h.min_y;
    d["min_z"] = h.min_z;
    d["max_x"] = h.max_x;
    d["max_y"] = h.max_y;
    d["max_z"] = h.max_z;
    d["file_source_id"] = h.file_source_id;
    d["guid"] = h.guid;
    d["offset_to_point_data"] = h.offset_to_point_data;
    d["number_of_points_by_return"] = py::tuple(py::cast(h.number_of_points_by_return));
    // As --info --json gives it: None, or what could be said of the system.
    if (h.crs) {
        py::dict crs;
        crs["name"] = h.crs->understood ? py::object(text(h.crs->name)) : py::none();
        crs["epsg"] = h.crs->epsg ? py::object(py::int_(*h.crs->epsg)) : py::none();
        crs["wkt"] = h.crs->understood ? py::object(text(h.crs->wkt)) : py::none();
        crs["source"] = h.crs->source;
        d["crs"] = crs;
    } else {
        d["crs"] = py::none();
    }
    return d;
}

// A reader as the Python half sees it: the fields as (name, numpy type,
// values per point) and a read into a dict of one-dimensional arrays.
class PyReader {
public:
    // `path` is the name's bytes; `shown` the path as the caller gave it,
    // which an OSError names.
    PyReader(const py::bytes& path, const py::object& shown, const py::int_& threads, std::optional<std::string> to_crs,
             std::optional<std::string> from_crs)
        : reader_(open_reader(std::string(path), shown,
                              tavrine::ReadOptions{.threads = thread_count(threads), .to_crs = std::move(to_crs),
                                                   .from_crs = std::move(from_crs)})) {}

    py::dict header() const { return header_dict(reader_.header()); }
    uint64_t point_count() const { return reader_.point_count(); }
    size_t threads() const { return reader_.threads(); }
    bool compressed() const { return reader_.header().compressed; }
    size_t extra_bytes_per_point() const { return reader_.extra_bytes_per_point(); }

    // The attributes laid out in each point's extra bytes, in the record's
    // order, each a dict of ExtraAttribute's members.
    py::list extra_attributes() const {
        py::list list;
        for (const tavrine::ExtraAttribute& a : reader_.extra_attributes()) {
            py::dict d;
            d["name"] = text(a.name);
            d["description"] = text(a.description);
            d["data_type"] = a.data_type;
            d["offset"] = a.offset;
            d["size"] = a.size;
            d["values"] = a.values;
            d["scaled"] = a.scaled;
            d["has_scale"] = a.has_scale;
            d["has_offset"] = a.has_offset;
            d["scales"] = py::make_tuple(a.scales[0], a.scales[1], a.scales[2]);
            d["offsets"] = py::make_tuple(a.offsets[0], a.offsets[1], a.offsets[2]);
            list.append(d);
        }
        return list;
    }

    // The VLRs, then the EVLRs, as (user id, record id, description,
    // payload bytes, extended).
    py::list records() const {
        py::list list;
        for (const tavrine::HeaderRecord& r : reader_.records()) {
            const auto* bytes = reinterpret_cast<const char*>(r.payload.data());
            list.append(py::make_tuple(text(r.user_id), r.record_id, text(r.description),
                                       py::bytes(bytes, r.payload.size()), r.extended));
        }
        return list;
    }

    // The lines the reader said, from line `from` on. The reader's lock is
    // taken with the interpreter released, as for a read.
    py::list messages(size_t from) const {
        std::vector<std::string> lines;
        {
            py::gil_scoped_release unlocked;
            lines = reader_.messages();
        }
        py::list list;
        for (size_t i = from; i < lines.size(); ++i) list.append(text(lines[i]));
        return list;
    }

    std::vector<uint64_t> chunk_starts() const { return reader_.chunk_starts(); }

    py::list fields() const {
        py::list list;
        for (const tavrine::FieldInfo& info : reader_.fields()) {
            list.append(py::make_tuple(std::string(info.name), numpy_type(info.type), info.values_per_point));
        }
        return list;
    }

    // Fills the fields of `records` (a one-dimensional structured array of
    // at least `count` records) that `offsets` names (field name -> byte
    // offset in a record) with points [first, first + count), in place.
    std::pair<uint64_t, std::optional<std::string>> read_records(uint64_t first, uint64_t count, py::array records,
                                                                 const py::dict& offsets) {
        if (count == 0) return {0, std::nullopt};
        return read(first, count, buffers_of(count, records, offsets));
    }

    // The columns `offsets` names in `records`, room for `count` points each.
    tavrine::PointBuffers buffers_of(uint64_t count, py::array& records, const py::dict& offsets) {
        if (records.ndim() != 1 || !records.writeable() || records.size() < static_cast<py::ssize_t>(count) ||
            records.strides(0) != records.itemsize())
            throw py::value_error("the records do not fit the points");
        auto* base = static_cast<unsigned char*>(records.mutable_data());
        use_small_pages(base, static_cast<size_t>(records.nbytes()));
        tavrine::PointBuffers buffers{.record_stride = static_cast<size_t>(records.itemsize())};
        for (const tavrine::FieldInfo& info : reader_.fields()) {
            const py::str name(std::string(info.name));
            if (!offsets.contains(name)) continue;
            const auto offset = offsets[name].cast<size_t>();
            if (offset + tavrine::value_size(info.type) * info.values_per_point > buffers.record_stride)
                throw py::value_error("the field for " + std::string(info.name) + " lies outside the record");
            buffers.bind(info.field, base + offset, static_cast<size_t>(count));
        }
        return buffers;
    }

    // As read_records for the points of [first, first + count) that the
    // selection (the command line's (option, text) pairs) keeps, stored
    // from the first record on: (kept, passed, the message when the points
    // ended early). `passed_before` is the passed of the reads before.
    std::tuple<uint64_t, uint64_t, std::optional<std::string>> read_selected(
        uint64_t first, uint64_t count, py::array records, const py::dict& offsets,
        const std::vector<std::pair<std::string, std::string>>& options, uint64_t passed_before) {
        tavrine::Selection selection;
        for (const auto& [option, text] : options) selection.set(option, text);
        if (count == 0) return {0, 0, std::nullopt};
        const tavrine::PointBuffers buffers = buffers_of(count, records, offsets);
        SignalWatch watch;
        const tavrine::ReadControl control{.stop = watch.token(), .progress = [&watch](uint64_t) { watch.poll(); }};
        std::tuple<uint64_t, uint64_t, std::optional<std::string>> outcome;
        try {
            py::gil_scoped_release unlocked;
            const tavrine::Reader::Selected selected = reader_.read(first, count, buffers, selection, passed_before, control);
            outcome = {selected.kept, selected.passed, std::nullopt};
        } catch (const tavrine::IncompleteFileError& incomplete) {
            outcome = {incomplete.points_read(), 0, std::string(incomplete.what())};
        } catch (...) {
            watch.raise_if_interrupted();
            throw;
        }
        watch.raise_if_interrupted();
        return outcome;
    }

private:
    // Ctrl-C stops the read within a fraction of a second and raises
    // KeyboardInterrupt: the reading thread looks at the signals as the
    // read goes (see SignalWatch), with the reader's lock held, which is why
    // no thread may wait for that lock while it holds the interpreter's. A
    // signal handled in a read that ended anyway raises all the same.
    std::pair<uint64_t, std::optional<std::string>> read(uint64_t first, uint64_t count,
                                                         const tavrine::PointBuffers& buffers) {
        SignalWatch watch;
        const tavrine::ReadControl control{.stop = watch.token(), .progress = [&watch](uint64_t) { watch.poll(); }};
        std::pair<uint64_t, std::optional<std::string>> outcome{count, std::nullopt};
        try {
            py::gil_scoped_release unlocked;
            reader_.read(first, count, buffers, control);
        } catch (const tavrine::IncompleteFileError& incomplete) {
            outcome = {incomplete.points_read(), std::string(incomplete.what())};
        } catch (...) {
            watch.raise_if_interrupted();
            throw;
        }
        watch.raise_if_interrupted();
        return outcome;
    }

    // A file that cannot be opened raises OSError(errno, reason, path), which
    // Python makes FileNotFoundError, IsADirectoryError ... as its open() does.
    static tavrine::Reader open_reader(const std::string& path, const py::object& shown,
                                       const tavrine::ReadOptions& options) {
        try {
            // Opening reads the header and the records: the file may be a
            // pipe that another Python thread fills.
            py::gil_scoped_release unlocked;
            return tavrine::Reader::open(path, options);
        } catch (const tavrine::OpenError& e) {
            const py::object raised =
                py::reinterpret_borrow<py::object>(PyExc_OSError)(e.error_number(), e.reason(), shown);
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
            throw py::error_already_set();
        }
    }

    tavrine::Reader reader_;
};

}  // namespace

PYBIND11_MODULE(_tavrine, m) {
    m.doc() = "Reads LAS and KVR points into numpy arrays (the compiled half of tavrine).";
    py::register_exception<tavrine::Error>(m, "Error", PyExc_RuntimeError);

    py::class_<PyReader>(m, "Reader")
        .def(py::init<const py::bytes&, const py::object&, const py::int_&, std::optional<std::string>,
                      std::optional<std::string>>(),
             py::arg("path"), py::arg("shown"), py::arg("threads") = py::int_(0), py::arg("to_crs") = py::none(),
             py::arg("from_crs") = py::none())
        .def_property_readonly("header", &PyReader::header)
        .def_property_readonly("point_count", &PyReader::point_count)
        .def_property_readonly("threads", &PyReader::threads)
        .def_property_readonly("compressed", &PyReader::compressed)
        .def_property_readonly("extra_bytes_per_point", &PyReader::extra_bytes_per_point)
        .def("fields", &PyReader::fields)
        .def("extra_attributes", &PyReader::extra_attributes)
        .def("records", &PyReader::records)
        .def("messages", &PyReader::messages, py::arg("from") = 0)
        .def("chunk_starts", &PyReader::chunk_starts)
        .def("read_records", &PyReader::read_records, py::arg("first"), py::arg("count"), py::arg("records"),
             py::arg("offsets"))
        .def("read_selected", &PyReader::read_selected, py::arg("first"), py::arg("count"), py::arg("records"),
             py::arg("offsets"), py::arg("selection"), py::arg("passed_before"));
    bind_convert(m);
    bind_option_values(m);
    m.def("version", [] { return std::string(tavrine::version()); });
}
