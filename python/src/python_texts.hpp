// The texts of a Python sequence, handed to the readers a block at a time
// without copying them where they can be pointed at: a list or tuple, or a
// one-dimensional NumPy array of objects (str, bytes, None or NaN), of str
// (its UCS-4 cells converted into UTF-8) or of bytes (taken in the input
// encoding). Filling a block needs the interpreter's lock; the texts stay
// valid while `values` lives and is not changed.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>

#include "field_batch.hpp"

namespace morvanel_python {

class python_texts {
 public:
  // `bytes_only`: the input encoding is not UTF-8, and names the encoding of
  // bytes cells; a str, text already, is refused. Throws
  // pybind11::type_error for what holds no texts.
  python_texts(pybind11::handle values, bool bytes_only);

  std::size_t size() const noexcept { return count_; }
  // As a block_filler. Throws pybind11::type_error for a cell that is no
  // text (naming its position), and what the interpreter raised for a str
  // that has no UTF-8 form (a lone surrogate).
  void fill(std::size_t first, std::size_t count, text_block& block);

 private:
  enum class layout { objects, ucs4, bytes };

  field_text text_of_object(std::size_t position, PyObject* item);

  layout layout_ = layout::objects;
  PyObject* const* objects_ = nullptr;
  const char* cells_ = nullptr;  // a fixed-width array's
  std::size_t width_ = 0;
  std::size_t count_ = 0;
  bool bytes_only_;
};

}  // namespace morvanel_python
