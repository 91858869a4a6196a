# Replays the fuzz targets' saved inputs in the main build (no fuzzing engine
# needed): seeds freshly made by the test builders and every past finding
# under fuzz/regressions/<target>/. Included from the top-level CMakeLists
# when tests are built; the sanitizer build runs the same replays.
set(TAVRINE_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
set(TAVRINE_FUZZ_SEEDS ${PROJECT_BINARY_DIR}/fuzz_seeds)

add_executable(fuzz_make_seeds ${TAVRINE_FUZZ_DIR}/make_seeds.cpp)
target_link_libraries(fuzz_make_seeds PRIVATE tavrine_test_support tavrine_decode)
add_test(NAME fuzz_seeds_generate COMMAND fuzz_make_seeds ${TAVRINE_FUZZ_SEEDS})
set_tests_properties(fuzz_seeds_generate PROPERTIES FIXTURES_SETUP fuzz_seeds)

foreach(target IN ITEMS read_points write_text item_decoder chunk_table parallel_conversion)
  add_executable(fuzz_replay_${target} ${TAVRINE_FUZZ_DIR}/${target}_fuzzer.cpp ${TAVRINE_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(fuzz_replay_${target} PRIVATE tavrine_lasread tavrine_textwrite tavrine_convert)
  set(inputs ${TAVRINE_FUZZ_SEEDS}/${target})
  if(IS_DIRECTORY ${TAVRINE_FUZZ_DIR}/regressions/${target})
    list(APPEND inputs ${TAVRINE_FUZZ_DIR}/regressions/${target})
  endif()
  add_test(NAME fuzz_replay_${target} COMMAND fuzz_replay_${target} ${inputs})
  set_tests_properties(fuzz_replay_${target} PROPERTIES FIXTURES_REQUIRED fuzz_seeds TIMEOUT 600)
endforeach()
