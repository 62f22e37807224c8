# Fuzzers: libFuzzer harnesses over the program's readers of outside input. Clang only, in the
# sanitizer build (ZARN_FUZZ). The code a harness reads through is instrumented for coverage file by
# file (zarn_fuzz_instrument), so the other tests that load the same layers do not pay for it.
#
# zarn_add_fuzzer(<name> SOURCES <files...> [LIBRARIES <targets...>] [ARGS <libFuzzer flags...>]
#                 [SECONDS <n>])
#   builds fuzz_<name> and registers the ctest test fuzz_<name> (label "fuzz"): every input of
#   tests/fuzz/corpus/<name> runs, then ZARN_FUZZ_SECONDS of fuzzing (SECONDS, when given and
#   shorter: a small reader that needs less, so that the fuzz label's time stays in bounds). New
#   inputs go to the build tree, never into the committed corpus; scripts/fuzz.sh keeps them on
#   request.
# zarn_fuzz_instrument(<layer> <files...>): the layer's files (relative to its include root, as
#   include lines name them) get coverage instrumentation.
set(ZARN_FUZZ_SECONDS 60 CACHE STRING "Seconds of fuzzing each fuzz test runs after its corpus")

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.fuzzer-x86_64.a
                OUTPUT_VARIABLE ZARN_FUZZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS ${ZARN_FUZZER_RUNTIME})
  message(FATAL_ERROR "libFuzzer (libclang_rt.fuzzer-x86_64.a) is missing: install libclang-rt-14-dev")
endif()

set(ZARN_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)

function(zarn_fuzz_instrument layer)
  foreach(file IN LISTS ARGN)
    # The layer's precompiled header is made without the instrumentation, which Clang then refuses.
    set_source_files_properties(${ZARN_LAYER_DIR}/${layer}/${file} TARGET_DIRECTORY ${layer}
      PROPERTIES COMPILE_OPTIONS "${ZARN_FUZZ_COVERAGE}" SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

function(zarn_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;LIBRARIES;ARGS" ${ARGN})
  set(seconds ${ZARN_FUZZ_SECONDS})
  if(ARG_SECONDS AND ARG_SECONDS LESS seconds)
    set(seconds ${ARG_SECONDS})
  endif()
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE -Wall -Wextra ${ZARN_FUZZ_COVERAGE})
  # libFuzzer's archive goes on the link line by hand: linked through -fsanitize=fuzzer, the C++
  # library it needs would load before the shared sanitizer runtime, whose allocator must come first.
  target_link_libraries(${target} PRIVATE ${ZARN_FUZZER_RUNTIME} ${ARG_LIBRARIES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  add_test(NAME ${target}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh $<TARGET_FILE:${target}> ${corpus}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}.work -max_total_time=${seconds} ${ARG_ARGS})
  math(EXPR timeout "${seconds} + 240")
  # The longest tests start first, so that they run beside the others rather than after them.
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT ${timeout} COST 1000 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ZARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ASAN_OPTIONS=detect_stack_use_after_return=0:allocator_may_return_null=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
