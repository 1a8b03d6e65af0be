// Where parts of a host send the service calls they see, when recording is on.
#pragma once

#include "hostsim/instrumentation.hpp"

namespace hostsim {

class call_recorder {
 public:
  virtual bool recording() const noexcept = 0;
  // Keeps the call in the log; when there is no memory for it, counts it lost.
  virtual void record(service_call call) noexcept = 0;
  // A record of another kind that could not be kept for lack of memory.
  virtual void note_record_lost() noexcept = 0;

 protected:
  ~call_recorder() = default;
};

}  // namespace hostsim
