# Fails when a test's name in ctest's list shows the bytes of an object instead of a name: a
# parameterised GoogleTest suite without a name generator.
# cmake -DBUILD_DIR=... -DCTEST=... -P check_test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status})")
endif()
string(REGEX MATCHALL "[^\n]*byte object[^\n]*" unreadable "${listed}")
if(unreadable)
  list(JOIN unreadable "\n" lines)
  message(FATAL_ERROR "Test names with an object's bytes in them (give the suite a name generator):\n${lines}")
endif()
