# Run by CTest (each test program's include file, cmake/Zpchat.cmake): asks
# a test program for its groups (tests/support/core/TestRun.h) and writes
# one CTest entry per group into LIST_FILE. A program that cannot list its
# groups gets one entry that runs the listing again and fails, so that the
# fault shows in CTest's output.
function(zpchat_write_test_groups cmake_command exe program list_file working_dir environment)
  execute_process(
    COMMAND "${cmake_command}" -E env "ASAN_OPTIONS=detect_leaks=0" "${exe}" --zpchat_list_groups
    WORKING_DIRECTORY "${working_dir}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 300)
  set(content "")
  if(NOT rc EQUAL 0)
    string(APPEND content
      "add_test([==[${program}/listing]==] \"${exe}\" --zpchat_list_groups)\n"
      "set_tests_properties([==[${program}/listing]==] PROPERTIES TIMEOUT 300 WORKING_DIRECTORY [==[${working_dir}]==])\n")
    message(WARNING "${program}: listing its tests failed (${rc}): ${errors}")
  else()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      if(line STREQUAL "")
        continue()
      endif()
      string(REPLACE "\t" ";" fields "${line}")
      list(LENGTH fields count)
      if(NOT count EQUAL 3)
        continue()
      endif()
      list(GET fields 0 name)
      list(GET fields 1 filter)
      list(GET fields 2 seconds)
      set(entry "${program}/${name}")
      string(APPEND content
        "add_test([==[${entry}]==] \"${exe}\" [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${entry}]==] PROPERTIES TIMEOUT ${seconds} COST ${seconds}"
        " WORKING_DIRECTORY [==[${working_dir}]==] ENVIRONMENT [==[${environment}]==]"
        " SKIP_RETURN_CODE 77)\n")
    endforeach()
  endif()
  file(WRITE "${list_file}" "${content}")
endfunction()
