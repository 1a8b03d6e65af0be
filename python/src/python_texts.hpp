// The texts of a Python sequence as field_texts, without copying them where
// they can be pointed at: a list or tuple, or a one-dimensional NumPy array
// of objects (str, bytes, None or NaN), of str (its UCS-4 cells converted
// into UTF-8) or of bytes (taken in the input encoding). Needs the
// interpreter's lock; the texts stay valid while `values` lives.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "field_batch.hpp"

namespace morvanel_python {

struct python_texts {
  std::vector<field_text> texts;
  // What the texts of a NumPy str array point into.
  std::string converted;
  // Whether any cell was a str (its text is UTF-8), and any bytes (their
  // text is in the input encoding).
  bool any_str = false;
  bool any_bytes = false;
};

// Throws pybind11::type_error for a cell that is no text (naming its
// position), and what the interpreter raised for a str that has no UTF-8
// form (a lone surrogate).
python_texts texts_of(pybind11::handle values);

}  // namespace morvanel_python
