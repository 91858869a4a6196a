// The conversion as the command line does it, for the Python half: paths go
// in and out as the bytes the system uses, so that any file name survives.
#include "convert_binding.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "option_values_binding.h"
#include "signal_watch.h"
#include "tavrine/convert.h"
#include "tavrine/input_list.h"

namespace py = pybind11;

namespace {

// Converts on a thread of its own while this one, released, looks at the
// signals every SignalWatch interval: Ctrl-C stops the conversion (which
// removes its unfinished output) and raises KeyboardInterrupt. A thread the
// system refuses leaves the conversion to this one, without the look.
std::vector<tavrine::ConvertResult> convert_watching_signals(const std::vector<std::filesystem::path>& inputs,
                                                             const tavrine::ConvertOptions& options) {
    SignalWatch watch;
    std::vector<tavrine::ConvertResult> results;
    std::exception_ptr failure;
    {
        py::gil_scoped_release unlocked;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        auto work = [&] {
            try {
                results = tavrine::convert(inputs, options, watch.token());
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            done = true;
            finished.notify_one();
        };
        std::jthread worker;
        try {
            worker = std::jthread(work);
        } catch (const std::system_error&) {
            work();
        }
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, SignalWatch::kInterval, [&] { return done; })) {
            lock.unlock();
            watch.poll();
            lock.lock();
        }
    }  // the worker is joined before the interpreter is taken back
    watch.raise_if_interrupted();
    if (failure) std::rethrow_exception(failure);
    return results;
}

// (input, output or None, ok, messages), the paths as bytes.
py::list convert(const std::vector<py::bytes>& paths, const std::string& parse, const std::string& precision,
                 std::optional<std::string> force, std::optional<py::bytes> output_dir, bool overwrite,
                 std::optional<std::string> separator, const py::int_& threads, bool recursive,
                 std::optional<std::string> line_end, bool stored_values, std::optional<py::bytes> output,
                 const std::vector<std::pair<std::string, std::string>>& selection,
                 std::optional<std::string> to_crs, std::optional<std::string> from_crs) {
    std::vector<std::filesystem::path> inputs;
    inputs.reserve(paths.size());
    for (const py::bytes& path : paths) inputs.emplace_back(std::string(path));
    tavrine::ConvertOptions options{.parse = parse,
                                    .precision = precision,
                                    .force = std::move(force),
                                    .overwrite = overwrite,
                                    .separator = std::move(separator),
                                    .line_end = std::move(line_end),
                                    .stored_values = stored_values,
                                    .threads = thread_count(threads),
                                    .recursive = recursive,
                                    .to_crs = std::move(to_crs),
                                    .from_crs = std::move(from_crs)};
    if (output_dir) options.output_dir = std::filesystem::path(std::string(*output_dir));
    if (output) options.output = std::filesystem::path(std::string(*output));
    for (const auto& [option, text] : selection) options.selection.set(option, text);

    std::vector<tavrine::ConvertResult> results;
    try {
        results = convert_watching_signals(inputs, options);
    } catch (const std::filesystem::filesystem_error& error) {
        // As Python's own os.makedirs says it: PermissionError, NotADirectoryError ...
        const std::string& folder = error.path1().native();
        const auto shown = py::reinterpret_steal<py::object>(
            PyUnicode_DecodeFSDefaultAndSize(folder.data(), static_cast<py::ssize_t>(folder.size())));
        if (!shown) throw py::error_already_set();
        const py::object raised = py::reinterpret_borrow<py::object>(PyExc_OSError)(
            error.code().value(), error.code().message(), shown);
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
        throw py::error_already_set();
    }

    py::list list;
    for (const tavrine::ConvertResult& result : results) {
        py::object output = py::none();
        if (result.output) output = py::bytes(result.output->string());
        list.append(py::make_tuple(py::bytes(result.input.string()), output, result.ok,
                                   py::bytes(result.messages).attr("decode")("utf-8", "replace")));
    }
    return list;
}

// The files a folder stands for, as the command line lists them (its .las
// and .kvr files, any letter case, in byte order, with `recursive` those of
// its sub-folders); a path that is no folder as it is. None when a folder
// could not be read whole: what went wrong is said on standard error.
std::optional<std::vector<py::bytes>> input_files(const std::string& path, bool recursive) {
    tavrine::InputList list;
    bool whole = false;
    {
        py::gil_scoped_release unlocked;
        tavrine::InputFinder finder(list, recursive);
        whole = finder.add(path);
    }
    if (!whole) return std::nullopt;
    std::vector<py::bytes> files;
    for (size_t i = 0; i < list.size(); ++i) files.emplace_back(std::string(list.path(i)));
    return files;
}

}  // namespace

void bind_convert(py::module_& module) {
    module.def("input_files", &input_files, py::arg("path"), py::arg("recursive"));
    module.def("convert", &convert, py::arg("paths"), py::arg("parse"), py::arg("precision"), py::arg("force"),
               py::arg("output_dir"), py::arg("overwrite"), py::arg("separator"), py::arg("threads"),
               py::arg("recursive"), py::arg("line_end"), py::arg("stored_values"), py::arg("output"),
               py::arg("selection") = std::vector<std::pair<std::string, std::string>>(),
               py::arg("to_crs") = py::none(), py::arg("from_crs") = py::none());
}
