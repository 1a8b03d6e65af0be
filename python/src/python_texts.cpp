/*
 * Serves the cells of a Python sequence as byte ranges for a reader. The constructor settles on
 * object pointers or a block of fixed-width cells and records the choice in layout_, which text
 * follows. When text returns false for an index, text_with_lock must be called for it with the
 * interpreter's lock held; it returns the text or throws. Fixed-width cells never take that second
 * step, so text_with_lock goes straight to objects_. The ranges handed out borrow from the Python
 * objects, the array or the caller's scratch.
 */
#include "python_texts.hpp"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace py = pybind11;

namespace morvanel_python {
namespace {

constexpr char kStrIsText[] =
    "a str is text already: input_encoding names the encoding of bytes cells (give str "
    "with the default UTF-8)";

// Appends `code` in UTF-8; false for a surrogate, which has no UTF-8 form.
bool append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // Checked before anything is pushed, so a refused code leaves `out` as it was and the caller
    // can append something in its place.
    if (code >= 0xD800 && code <= 0xDFFF) {
      return false;
    }
    // For example, 0x20AC gives 0xE2, 0x82, 0xAC: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return true;
}

// A str's characters in UTF-8, from its canonical form; false for a str not
// in that form (made by the old API) or with a lone surrogate.
bool str_as_utf8(PyObject* item, std::string& scratch, field_text& out) noexcept {
  if (!PyUnicode_IS_READY(item)) {
    return false;
  }
  const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(item));
  if (PyUnicode_IS_COMPACT_ASCII(item)) {
    // ASCII bytes are already UTF-8, so the range points into the str itself and scratch stays
    // untouched.
    out = {static_cast<const char*>(PyUnicode_DATA(item)), length, false};
    return true;
  }
  const int kind = PyUnicode_KIND(item);
  const void* data = PyUnicode_DATA(item);
  scratch.clear();
  for (std::size_t i = 0; i < length; ++i) {
    // On failure scratch holds a partial text, but `out` has not been set.
    if (!append_utf8(scratch, PyUnicode_READ(kind, data, static_cast<Py_ssize_t>(i)))) {
      return false;
    }
  }
  out = {scratch.data(), scratch.size(), false};
  return true;
}

// pandas' own missing value, pd.NA, once pandas is there to have one.
bool is_pandas_missing(PyObject* item) {
  // Looks only among modules already imported and never imports pandas. The result is a new
  // reference, hence the steal below.
  PyObject* pandas = PyImport_GetModule(py::str("pandas._libs.missing").ptr());
  if (pandas == nullptr) {
    PyErr_Clear();
    return false;
  }
  const py::object missing = py::reinterpret_steal<py::object>(pandas);
  // Compared by identity, since `==` with pd.NA yields pd.NA, which has no truth value.
  return py::hasattr(missing, "NA") && missing.attr("NA").ptr() == item;
}

// Needs the lock, as it runs the cell's repr. An int 7 at index 3 reads "position 3: int 7 is no
// text...".
[[noreturn]] void not_a_text(std::size_t position, PyObject* item) {
  const py::handle cell(item);
  throw py::type_error("position " + std::to_string(position) + ": " +
                       py::str(py::type::handle_of(cell).attr("__name__")).cast<std::string>() +
                       " " + py::repr(cell).cast<std::string>() +
                       " is no text: to_numeric reads str (or bytes), None and NaN as missing");
}

}  // namespace

python_texts::python_texts(py::handle values, bool bytes_only) : bytes_only_(bytes_only) {
  if (PyList_Check(values.ptr()) || PyTuple_Check(values.ptr())) {
    // Borrowed: this is the list's own item array, and no reference is taken to keep the sequence
    // alive.
    objects_ = PySequence_Fast_ITEMS(values.ptr());
    count_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(values.ptr()));
    return;
  }
  if (!py::isinstance<py::array>(values)) {
    throw py::type_error("to_numeric reads a list, a tuple, a NumPy array or a pandas Series");
  }
  const auto array = py::reinterpret_borrow<py::array>(values);
  // Contiguity is what makes i * width_ the offset of cell i; a stepped slice such as a[::2] of a
  // longer array is refused.
  if (array.ndim() != 1 || !(array.flags() & py::array::c_style)) {
    throw py::type_error("to_numeric reads a one-dimensional array, laid out contiguously");
  }
  count_ = static_cast<std::size_t>(array.size());
  width_ = static_cast<std::size_t>(array.itemsize());
  switch (array.dtype().kind()) {
    case 'O':
      objects_ = static_cast<PyObject* const*>(array.data());
      return;
    case 'U':
      // An array of str is refused as a whole here, while a str in a list is refused only when its
      // cell is read.
      if (bytes_only_) {
        throw py::type_error(kStrIsText);
      }
      layout_ = layout::ucs4;
      break;
    case 'S':
      layout_ = layout::bytes;
      break;
    default:
      throw py::type_error("to_numeric reads texts: an array of str, bytes or objects, not of " +
                           py::str(array.dtype()).cast<std::string>());
  }
  cells_ = static_cast<const char*>(array.data());
}

bool python_texts::text(std::size_t i, std::string& scratch, field_text& out) const noexcept {
  switch (layout_) {
    case layout::objects:
      break;
    case layout::bytes: {
      // NumPy's fixed-width cells end at the first NUL of their padding.
      const char* cell = cells_ + i * width_;
      std::size_t size = width_;
      // Strips NULs from the end only: a 5-byte cell "1,5" shrinks from 5 to 3. A cell of NULs
      // becomes an empty text, not a missing one.
      while (size > 0 && cell[size - 1] == '\0') {
        --size;
      }
      out = {cell, size, false};
      return true;
    }
    case layout::ucs4: {
      const char* cell = cells_ + i * width_;
      std::size_t units = width_ / 4;
      std::uint32_t code = 0;
      // The comma operator loads each unit before testing it; memcpy spares any need for
      // alignment. With width_ 20, "1,5" goes from 5 units to 3.
      while (units > 0 && (std::memcpy(&code, cell + (units - 1) * 4, 4), code == 0)) {
        --units;
      }
      scratch.clear();
      for (std::size_t u = 0; u < units; ++u) {
        std::memcpy(&code, cell + u * 4, 4);
        if (!append_utf8(scratch, code)) {
          // No UTF-8 form: the text as the converter refuses it.
          scratch.append("\xED\xA0\x80");
        }
      }
      out = {scratch.data(), scratch.size(), false};
      return true;
    }
  }
  PyObject* item = objects_[i];
  if (PyUnicode_Check(item)) {
    // False sends the str to text_with_lock, which can raise the fitting error.
    return !bytes_only_ && str_as_utf8(item, scratch, out);
  }
  if (item == Py_None) {
    out = {nullptr, 0, true};
    return true;
  }
  if (PyBytes_Check(item)) {
    out = {PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item)), false};
    return true;
  }
  // Any other float falls through to false and ends in not_a_text.
  if (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item))) {
    out = {nullptr, 0, true};
    return true;
  }
  return false;
}

field_text python_texts::text_with_lock(std::size_t i, std::string& scratch) {
  static_cast<void>(scratch);
  PyObject* item = objects_[i];
  if (PyUnicode_Check(item)) {
    if (bytes_only_) {
      throw py::type_error("position " + std::to_string(i) + ": " + kStrIsText);
    }
    Py_ssize_t size = 0;
    // The interpreter keeps this UTF-8 form inside the str, so the pointer lives as long as the
    // str does and scratch is not needed.
    const char* data = PyUnicode_AsUTF8AndSize(item, &size);
    if (data == nullptr) {
      throw py::error_already_set();
    }
    return {data, static_cast<std::size_t>(size), false};
  }
  if (is_pandas_missing(item)) {
    return {nullptr, 0, true};
  }
  not_a_text(i, item);
}

}  // namespace morvanel_python
