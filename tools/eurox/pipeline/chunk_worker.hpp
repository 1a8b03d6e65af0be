// What a reading thread does with one chunk of an input: every line through
// the reader, or, in the CSV mode, every chosen cell of its records, each
// outcome written by the thread's own printer. The same for the thread of
// the command itself, so one thread or many give the same output, messages
// and counts.
#pragma once

#include <memory>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "input/encoding_converter.hpp"
#include "output/outcome_printer.hpp"
#include "pipeline/chunk.hpp"

namespace eurox {

class chunk_worker final : public chunk_reader {
 public:
  // `own_host`, when set, is the host `reader`'s routine lives in; the
  // worker keeps it as long as it reads. `to_utf8` converts from the input's
  // encoding, for the CSV mode's sign cells and messages.
  chunk_worker(std::unique_ptr<module_session> own_host, field_reader reader,
               outcome_printer printer, encoding_converter to_utf8);

  void read(const input_chunk& chunk, chunk_result& result) noexcept override;

 private:
  std::unique_ptr<module_session> own_host_;  // declared first: outlives the routine's users
  field_reader reader_;
  outcome_printer printer_;
  encoding_converter to_utf8_;
};

}  // namespace eurox
