# The target's Python in a cross build, which has no interpreter of its target
# to ask: Debian's python3.11 headers, its python3.11-config and pybind11, from
# the target's packages unpacked in MORVANEL_TARGET_PYTHON_ROOT
# (scripts/aarch64-python-root.sh). The config script names the extension's
# suffix for the target's ABI (.cpython-311-aarch64-linux-gnu.so); pybind11,
# which would ask an interpreter for it, is given it.
set(MORVANEL_TARGET_PYTHON_ROOT "" CACHE PATH
  "The target's Debian Python packages unpacked (scripts/aarch64-python-root.sh)")
set(target_python ${MORVANEL_TARGET_PYTHON_ROOT})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE target_triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
set(python_config ${target_python}/usr/bin/${target_triplet}-python3.11-config)
if(NOT MORVANEL_TARGET_PYTHON_ROOT OR NOT EXISTS ${python_config})
  message(FATAL_ERROR "a cross build's Python package needs the target's Python packages: "
    "MORVANEL_TARGET_PYTHON_ROOT holding ${target_triplet}-python3.11-config "
    "(scripts/aarch64-python-root.sh), or MORVANEL_BUILD_PYTHON=OFF")
endif()
execute_process(COMMAND sh ${python_config} --extension-suffix
  OUTPUT_VARIABLE suffix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT suffix MATCHES "^\\.cpython-311-.+\\.so$")
  message(FATAL_ERROR "${python_config} --extension-suffix said '${suffix}'")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH ${target_python})
set(Python_INCLUDE_DIR ${target_python}/usr/include/python3.11 CACHE PATH "The target's Python headers")
find_package(Python 3.11 EXACT REQUIRED COMPONENTS Development.Module)
# The interpreter that runs the package on the target, under the emulator.
set(Python_EXECUTABLE ${target_python}/usr/bin/python3)
set(PYBIND11_PYTHON_EXECUTABLE_LAST ${Python_EXECUTABLE} CACHE INTERNAL "")
set(PYTHON_IS_DEBUG 0 CACHE INTERNAL "")
set(PYTHON_MODULE_EXTENSION ${suffix} CACHE INTERNAL "")
