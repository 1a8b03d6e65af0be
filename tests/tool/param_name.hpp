// Names a parameterised case after its `name` member.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace eurox_test {

template <class Case>
std::string param_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace eurox_test
