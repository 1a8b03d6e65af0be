#include "python_texts.hpp"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace py = pybind11;

namespace morvanel_python {
namespace {

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

[[noreturn]] void not_a_text(std::size_t position, PyObject* item) {
  const py::handle cell(item);
  throw py::type_error("position " + std::to_string(position) + ": " +
                       py::str(py::type::handle_of(cell).attr("__name__")).cast<std::string>() +
                       " " + py::repr(cell).cast<std::string>() +
                       " is no text: to_numeric reads str (or bytes), None and NaN as missing");
}

field_text text_of_object(std::size_t position, PyObject* item, python_texts& out) {
  if (PyUnicode_Check(item)) {
    out.any_str = true;
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(item, &size);
    if (data == nullptr) {
      throw py::error_already_set();
    }
    return {data, static_cast<std::size_t>(size), false};
  }
  if (item == Py_None) {
    return {nullptr, 0, true};
  }
  if (PyBytes_Check(item)) {
    out.any_bytes = true;
    return {PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item)), false};
  }
  if (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item))) {
    return {nullptr, 0, true};
  }
  not_a_text(position, item);
}

python_texts texts_of_objects(PyObject* const* items, std::size_t count) {
  python_texts out;
  out.texts.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    out.texts[i] = text_of_object(i, items[i], out);
  }
  return out;
}

// NumPy's fixed-width cells end at their first NUL of the padding.
python_texts texts_of_fixed_width(const py::array& array, bool ucs4) {
  python_texts out;
  const auto count = static_cast<std::size_t>(array.size());
  const auto width = static_cast<std::size_t>(array.itemsize());
  const auto* base = static_cast<const char*>(array.data());
  out.texts.resize(count);
  out.any_str = ucs4;
  out.any_bytes = !ucs4;
  if (!ucs4) {
    for (std::size_t i = 0; i < count; ++i) {
      const char* cell = base + i * width;
      std::size_t size = width;
      while (size > 0 && cell[size - 1] == '\0') {
        --size;
      }
      out.texts[i] = {cell, size, false};
    }
    return out;
  }
  std::vector<std::size_t> ends(count);
  out.converted.reserve(count * (width / 4));
  for (std::size_t i = 0; i < count; ++i) {
    const char* cell = base + i * width;
    std::size_t units = width / 4;
    std::uint32_t code = 0;
    while (units > 0 && (std::memcpy(&code, cell + (units - 1) * 4, 4), code == 0)) {
      --units;
    }
    for (std::size_t u = 0; u < units; ++u) {
      std::memcpy(&code, cell + u * 4, 4);
      append_utf8(out.converted, code);
    }
    ends[i] = out.converted.size();
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out.texts[i] = {out.converted.data() + start, ends[i] - start, false};
    start = ends[i];
  }
  return out;
}

}  // namespace

python_texts texts_of(py::handle values) {
  if (PyList_Check(values.ptr()) || PyTuple_Check(values.ptr())) {
    PyObject* sequence = values.ptr();
    const auto count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence));
    return texts_of_objects(PySequence_Fast_ITEMS(sequence), count);
  }
  if (!py::isinstance<py::array>(values)) {
    throw py::type_error("to_numeric reads a list, a tuple, a NumPy array or a pandas Series");
  }
  const auto array = py::reinterpret_borrow<py::array>(values);
  if (array.ndim() != 1 || !(array.flags() & py::array::c_style)) {
    throw py::type_error("to_numeric reads a one-dimensional array, laid out contiguously");
  }
  switch (array.dtype().kind()) {
    case 'O':
      return texts_of_objects(static_cast<PyObject* const*>(array.data()),
                              static_cast<std::size_t>(array.size()));
    case 'U':
      return texts_of_fixed_width(array, true);
    case 'S':
      return texts_of_fixed_width(array, false);
    default:
      throw py::type_error("to_numeric reads texts: an array of str, bytes or objects, not of " +
                           py::str(array.dtype()).cast<std::string>());
  }
}

}  // namespace morvanel_python
