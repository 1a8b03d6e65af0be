// The texts of a Python sequence where they lie, without copying them: a
// list or tuple, or a one-dimensional NumPy array of objects (str, bytes,
// None, NaN or pd.NA), of str (UCS-4 cells, converted into UTF-8) or of bytes
// (taken in the input encoding). A reading thread finds a cell's text
// without the interpreter's lock from the object's own fields, and converts
// a str that is not ASCII from its characters; only what is no text (a
// number, pd.NA) or a str with a lone surrogate is left for the lock. The
// sequence must not change while it is read.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "field_batch.hpp"

namespace morvanel_python {

class python_texts final : public text_source {
 public:
  // `bytes_only`: the input encoding is not UTF-8, and names the encoding of
  // bytes cells; a str, text already, is refused. Throws
  // pybind11::type_error for what holds no texts.
  python_texts(pybind11::handle values, bool bytes_only);

  std::size_t size() const noexcept override { return count_; }
  bool text(std::size_t i, std::string& scratch, field_text& out) const noexcept override;
  // Throws pybind11::type_error for a cell that is no text (naming its
  // position), and what the interpreter raised for a str that has no UTF-8
  // form (a lone surrogate).
  field_text text_with_lock(std::size_t i, std::string& scratch) override;

 private:
  enum class layout { objects, ucs4, bytes };

  layout layout_ = layout::objects;
  PyObject* const* objects_ = nullptr;
  const char* cells_ = nullptr;  // a fixed-width array's
  std::size_t width_ = 0;
  std::size_t count_ = 0;
  bool bytes_only_;
};

}  // namespace morvanel_python
