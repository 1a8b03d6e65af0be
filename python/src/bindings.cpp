// _morvanel: what the Python package calls. Every call checks its options
// with the tool's command-line stage (reading_request), lets go of the
// interpreter's lock while the fields are read, and hands back plain
// values: the package (morvanel/__init__.py) makes the arrays, Series and
// frames of them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <system_error>

#include "common/tool_error.hpp"
#include "csv_frame.hpp"
#include "field_batch.hpp"
#include "host_pool.hpp"
#include "hostsim/host.hpp"
#include "hostsim/module_loader.hpp"
#include "pipeline/worker_factory.hpp"
#include "python_texts.hpp"
#include "reading_request.hpp"

namespace py = pybind11;

namespace morvanel_python {
namespace {

py::object status_or_none(const std::optional<std::uint32_t>& status) {
  return status ? py::object(py::int_(*status)) : py::object(py::none());
}

py::str surrogate_escaped(std::string_view text) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (decoded == nullptr) {
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::str>(decoded);
}

host_pool& pool_for(const eurox::read_request& request) {
  const py::gil_scoped_release unlocked;
  return host_pool::for_module(request.module_path, request.host);
}

// (values, [(position, status or None, reason)], why the threads shared a host).
py::tuple read_texts(py::handle values, const py::dict& options, int wanted) {
  const eurox::read_request request = request_from(options, false);
  if (request.input_utf16 != eurox::utf16_naming::none) {
    throw eurox::usage_error(
        "--input-encoding: to_numeric reads bytes in an encoding that keeps a character's "
        "bytes apart; decode UTF-16 into str first");
  }
  const batch_settings settings{request.field, std::string(request.input_encoding->name),
                                std::string(request.host_encoding->name), request.jobs};
  python_texts texts(values, settings.input_encoding != "UTF-8");
  host_pool& pool = pool_for(request);
  batch_settings with_facts = settings;
  with_facts.field.module = pool.facts();
  py::array_t<double> out(static_cast<py::ssize_t>(texts.size()));
  PyThreadState* released = nullptr;
  const interpreter_lock lock{[&released] { released = PyEval_SaveThread(); },
                              [&released] { PyEval_RestoreThread(released); }};
  const batch_result result = read_fields(texts, out.mutable_data(), with_facts, pool,
                                          static_cast<refusals_wanted>(wanted), lock);
  py::list refusals;
  for (const refusal& r : result.refusals) {
    refusals.append(py::make_tuple(r.position, status_or_none(r.status), r.reason));
  }
  return py::make_tuple(out, refusals, result.why_no_own_hosts);
}

py::dict read_csv(int fd, const std::string& label, const py::dict& options) {
  const eurox::read_request request = request_from(options, true);
  host_pool& pool = pool_for(request);
  csv_frame frame;
  {
    const py::gil_scoped_release unlocked;
    frame = read_csv_frame(fd, label, request, pool);
  }
  py::list columns;
  std::vector<PyObject*> texts(frame.width, nullptr);
  for (std::size_t c = 0; c < frame.width; ++c) {
    if (frame.chosen[c]) {
      py::array_t<double> values(static_cast<py::ssize_t>(frame.rows));
      std::memcpy(values.mutable_data(), frame.values[c].data(), frame.rows * sizeof(double));
      columns.append(values);
    } else {
      py::list cells(frame.rows);
      texts[c] = cells.ptr();
      columns.append(cells);
    }
  }
  // A new list holds no item yet: each cell's text is set once, and a
  // record without the cell has None there.
  for (const text_cell& cell : frame.cells) {
    const std::string_view text =
        std::string_view(frame.texts[cell.stretch]).substr(cell.at, cell.size);
    PyList_SET_ITEM(texts[cell.column], static_cast<Py_ssize_t>(cell.row),
                    surrogate_escaped(text).release().ptr());
  }
  for (PyObject* cells : texts) {
    for (std::size_t row = 0; cells != nullptr && row < frame.rows; ++row) {
      if (PyList_GET_ITEM(cells, static_cast<Py_ssize_t>(row)) == nullptr) {
        Py_INCREF(Py_None);
        PyList_SET_ITEM(cells, static_cast<Py_ssize_t>(row), Py_None);
      }
    }
  }
  py::list names;
  for (const std::string& name : frame.names) {
    names.append(surrogate_escaped(name));
  }
  py::list refusals;
  for (const frame_refusal& r : frame.refusals) {
    refusals.append(py::make_tuple(r.row, r.column, r.line, status_or_none(r.status), r.reason,
                                   surrogate_escaped(r.text)));
  }
  py::dict result;
  result["names"] = names;
  result["columns"] = columns;
  result["rows"] = frame.rows;
  result["refusals"] = refusals;
  result["unclosed_quote_line"] = frame.unclosed_quote_line
                                      ? py::object(py::int_(*frame.unclosed_quote_line))
                                      : py::object(py::none());
  result["why_no_own_hosts"] = frame.why_no_own_hosts;
  return result;
}

}  // namespace
}  // namespace morvanel_python

PYBIND11_MODULE(_morvanel, m) {
  m.doc() = "The reader of morvanel's eurox tool: its field and CSV stages over the module";
  static py::exception<eurox::usage_error> option_error(m, "OptionError", PyExc_ValueError);
  static py::exception<eurox::input_error> input_error(m, "InputError", PyExc_ValueError);
  static py::exception<hostsim::load_error> load_error(m, "ModuleError", PyExc_OSError);
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) {
        std::rethrow_exception(failure);
      }
    } catch (const eurox::usage_error& error) {
      option_error(error.what());
    } catch (const eurox::input_error& error) {
      input_error(error.what());
    } catch (const hostsim::load_error& error) {
      load_error(error.what());
    } catch (const hostsim::host_error& error) {
      load_error(error.what());
    } catch (const std::system_error& error) {
      PyErr_SetString(PyExc_OSError, error.what());
    }
  });
  m.attr("MOST_JOBS") = eurox::worker_factory::kMostOwnHosts;
  m.def("read_texts", &morvanel_python::read_texts, py::arg("values"), py::arg("options"),
        py::arg("wanted"));
  m.def("read_csv", &morvanel_python::read_csv, py::arg("fd"), py::arg("label"),
        py::arg("options"));
}
