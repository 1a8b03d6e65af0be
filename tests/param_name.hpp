// Names a parameterised case after its `name` member, for every suite:
// INSTANTIATE_TEST_SUITE_P(..., ::testing::Values(...), test_names::param_name).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_names {

struct by_name {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

inline constexpr by_name param_name{};

}  // namespace test_names
