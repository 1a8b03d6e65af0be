// Where parts of a host send the service calls they see, when recording is on.
#pragma once

#include "hostsim/instrumentation.hpp"

namespace hostsim {

class call_recorder {
 public:
  virtual bool recording() const noexcept = 0;
  virtual void record(service_call call) = 0;

 protected:
  ~call_recorder() = default;
};

}  // namespace hostsim
